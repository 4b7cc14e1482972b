// Reading and writing the settings records, with the checks that keep outside numbers from
// paying the player or breaking a random draw.
#include "remote/SettingsRecords.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "engine/Engine.h"
#include "foundation/HLog.h"
#include "remote/SettingsJson.h"

namespace ws {

namespace {

// Maps the settings records to and from JSON and holds the range of each numeric field. nlohmann
// finds the from_json overloads by argument type when ReadJsonSetting calls get<T>(); they
// overwrite only the members the document supplies, on top of the record's defaults. The to_json
// overloads write the same member names back. Two helpers then use the records: ApplyVersionSwitch
// copies a flag from the version record into the common one, and GetFreeCoin draws a gift amount
// from the configured list.
constexpr double kFloatMax = std::numeric_limits<float>::max();
// Seconds the gift box may stay hidden: up to a year.
constexpr double kMaxGiftBoxSeconds = 365.0 * 24 * 3600;
// Seconds between two ice blocks: up to an hour, far beyond any level.
constexpr double kMaxIceSpawnSeconds = 3600;

}  // namespace

// Limits each half only to what a float can hold; the caller applies the narrower range its field
// needs.
void from_json(const nlohmann::json& j, SettingsFloatPair& r) {
  settings_json::RequireObject(j, "pair");
  settings_json::ReadFloat(j, "pair", "x", r.x, -kFloatMax, kFloatMax);
  settings_json::ReadFloat(j, "pair", "y", r.y, -kFloatMax, kFloatMax);
}

// A wrong type partway through throws with the earlier fields already changed. GetJsonSetting
// reads into a staged copy for this reason, so the record in use is not left half updated; a
// direct caller needs the same care.
void from_json(const nlohmann::json& j, GameSettings& r) {
  using namespace settings_json;
  RequireObject(j, "GameSettings");
  const char* rec = "GameSettings";
  ReadAmount(j, rec, "coin_reward_per_level", r.coin_reward_per_level);
  ReadAmount(j, rec, "coin_reward_watch_ads", r.coin_reward_watch_ads);
  ReadAmount(j, rec, "cost_hint", r.cost_hint);
  ReadAmount(j, rec, "cost_clean", r.cost_clean);
  ReadBool(j, "is_disable_for_release", r.is_disable_for_release);
  ReadBool(j, "is_show_unity_ads_first", r.is_show_unity_ads_first);
  ReadBool(j, "is_disable_all_ads", r.is_disable_all_ads);
  ReadBool(j, "is_enable_promotion_panel", r.is_enable_promotion_panel);
  ReadBool(j, "is_enable_rate_panel", r.is_enable_rate_panel);
  ReadBool(j, "is_enable_ice_block_coin", r.is_enable_ice_block_coin);
  // Periods divide counters (played % period), so they are at least 1; counts at least 0.
  ReadIntAtLeast(j, rec, "times_play_show_ads", r.times_play_show_ads, 1);
  ReadIntAtLeast(j, rec, "times_pause_show_ads", r.times_pause_show_ads, 1);
  ReadIntAtLeast(j, rec, "times_play_show_rate", r.times_play_show_rate, 1);
  ReadIntAtLeast(j, rec, "times_play_show_free_gift", r.times_play_show_free_gift, 1);
  // The exception among the periods: 0 is accepted here.
  ReadIntAtLeast(j, rec, "times_play_start_show_extend_ads", r.times_play_start_show_extend_ads, 0);
  ReadIntAtLeast(j, rec, "times_play_show_ads_extend", r.times_play_show_ads_extend, 1);
  ReadFloat(j, rec, "gift_box_interval", r.gift_box_interval, 0, kMaxGiftBoxSeconds);
  // The scale is 0 to 100, so 0.5 stays 0.5 and is not taken as a half; 150 becomes 100.
  ReadFloat(j, rec, "gift_box_chance_get_item", r.gift_box_chance_get_item, 0, 100);
  ReadAmount(j, rec, "gift_box_free_coin_big", r.gift_box_free_coin_big);
  ReadIntAtLeast(j, rec, "lucky_spin_times_free", r.lucky_spin_times_free, 0);
  ReadAmount(j, rec, "lucky_spin_cost", r.lucky_spin_cost);
  ReadAmountList(j, rec, "coin_ice_packs", r.coin_ice_packs);
  // Missing and null are skipped as the readers do it; at() would throw on a missing member.
  if (j.contains("coin_ice_spawn_interval") && !j.at("coin_ice_spawn_interval").is_null()) {
    SettingsFloatPair pair = r.coin_ice_spawn_interval;  // a member missing from the pair keeps its default
    from_json(j.at("coin_ice_spawn_interval"), pair);
    // Clamped before the order is checked, so the comparison sees the final values. The longer
    // record name makes the log line point at the nested member.
    pair.x = ClampFloat(pair.x, "GameSettings.coin_ice_spawn_interval", "x", 0, kMaxIceSpawnSeconds);
    pair.y = ClampFloat(pair.y, "GameSettings.coin_ice_spawn_interval", "y", 0, kMaxIceSpawnSeconds);
    // Keeps x <= y, the lower and upper end. {"x": 5000, "y": 10} is clamped to 3600 and 10, then
    // stored as 10 and 3600. An x given alone is compared with the default y and may be swapped
    // with it.
    if (pair.y < pair.x) {
      HLog::E("REMOTE CONFIG", "GameSettings.coin_ice_spawn_interval: x " + std::to_string(pair.x) + " is above y " +
                                   std::to_string(pair.y) + "; swapping them");
      std::swap(pair.x, pair.y);
    }
    r.coin_ice_spawn_interval = pair;
  }
  ReadIntAtLeast(j, rec, "coin_ice_max_times", r.coin_ice_max_times, 0);
}

// Some names also occur in GameSettings; each record holds its own value, and the ranges here
// match those there.
void from_json(const nlohmann::json& j, GameCommonSettings& r) {
  using namespace settings_json;
  RequireObject(j, "GameCommonSettings");
  const char* rec = "GameCommonSettings";
  ReadBool(j, "is_disable_for_release", r.is_disable_for_release);
  ReadText(j, "google_analytics_id", r.google_analytics_id);
  ReadFloat(j, rec, "gift_box_interval", r.gift_box_interval, 0, kMaxGiftBoxSeconds);
  ReadFloat(j, rec, "gift_box_chance_get_item", r.gift_box_chance_get_item, 0, 100);
  // Entries below 1 are dropped, so GetFreeCoin never draws a gift of nothing. If none remain, its
  // fixed amount applies.
  ReadAmountList(j, rec, "gift_box_free_coins", r.gift_box_free_coins);
  ReadAmount(j, rec, "lucky_spin_cost", r.lucky_spin_cost);
  ReadIntAtLeast(j, rec, "lucky_spin_times_free", r.lucky_spin_times_free, 0);
  ReadAmount(j, rec, "lucky_spin_coin_small", r.lucky_spin_coin_small);
  ReadAmount(j, rec, "lucky_spin_coin_big", r.lucky_spin_coin_big);
  ReadBool(j, "is_enable_promotion_panel", r.is_enable_promotion_panel);
  ReadText(j, "promotion_data_url", r.promotion_data_url);
  ReadBool(j, "is_show_lucky_spin_after_splash_ads", r.is_show_lucky_spin_after_splash_ads);
  ReadIntAtLeast(j, rec, "times_wait_show_interstitial_popup", r.times_wait_show_interstitial_popup, 1);
}

void from_json(const nlohmann::json& j, VersionActiveSetting& r) {
  using namespace settings_json;
  RequireObject(j, "VersionActiveSetting");
  ReadText(j, "version", r.version);
  // Only saturated to 32 bits: zero and negative values are kept as given.
  ReadInt(j, "VersionActiveSetting", "bonus_active_time", r.bonus_active_time);
  ReadBool(j, "is_disable_all", r.is_disable_all);
}

// The versions must match exactly as text: "1.0" does not match "1.0.0", and an empty setting
// matches nothing. On a match the flag is overwritten either way, so a false also clears a true
// that came with `common`. Call it after the common record is read, because GetJsonSetting
// replaces that record whole and would undo the switch. True means the version matched, not that
// the flag changed.
bool ApplyVersionSwitch(const VersionActiveSetting& setting, const std::string& applicationVersion,
                        GameCommonSettings& common) {
  if (setting.version.empty() || setting.version != applicationVersion) return false;
  common.is_disable_for_release = setting.is_disable_all;
  return true;
}

// Each call draws anew, so a caller that shows the amount and then pays it must keep the first
// result.
int GameCommonSettings::GetFreeCoin() const {
  if (gift_box_free_coins.empty()) return 500;
  // Without a current engine there is no random source and the first entry is used. For three
  // entries the call is Range(0, 3); the indexing below relies on the upper bound being left out.
  int at = Engine::HasCurrent() ? Engine::Current().Rng().Range(0, static_cast<int>(gift_box_free_coins.size())) : 0;
  return gift_box_free_coins[static_cast<size_t>(at)];
}

// A braced list of string-and-value pairs becomes an object, the form from_json requires.
void to_json(nlohmann::ordered_json& j, const SettingsFloatPair& r) { j = {{"x", r.x}, {"y", r.y}}; }

// ordered_json keeps insertion order, so the statements below set the order of the text. Each name
// must equal the one in from_json: a differing name would read back as a missing member and
// silently give the default.
void to_json(nlohmann::ordered_json& j, const GameSettings& r) {
  j = nlohmann::ordered_json::object();
  j["coin_reward_per_level"] = r.coin_reward_per_level;
  j["coin_reward_watch_ads"] = r.coin_reward_watch_ads;
  j["cost_hint"] = r.cost_hint;
  j["cost_clean"] = r.cost_clean;
  j["is_disable_for_release"] = r.is_disable_for_release;
  j["is_show_unity_ads_first"] = r.is_show_unity_ads_first;
  j["is_disable_all_ads"] = r.is_disable_all_ads;
  j["is_enable_promotion_panel"] = r.is_enable_promotion_panel;
  j["is_enable_rate_panel"] = r.is_enable_rate_panel;
  j["is_enable_ice_block_coin"] = r.is_enable_ice_block_coin;
  j["times_play_show_ads"] = r.times_play_show_ads;
  j["times_pause_show_ads"] = r.times_pause_show_ads;
  j["times_play_show_rate"] = r.times_play_show_rate;
  j["times_play_show_free_gift"] = r.times_play_show_free_gift;
  j["times_play_start_show_extend_ads"] = r.times_play_start_show_extend_ads;
  j["times_play_show_ads_extend"] = r.times_play_show_ads_extend;
  // Floats are widened to double, so 0.1f prints as 0.10000000149011612 and reads back as the same
  // float.
  j["gift_box_interval"] = r.gift_box_interval;
  j["gift_box_chance_get_item"] = r.gift_box_chance_get_item;
  j["gift_box_free_coin_big"] = r.gift_box_free_coin_big;
  j["lucky_spin_times_free"] = r.lucky_spin_times_free;
  j["lucky_spin_cost"] = r.lucky_spin_cost;
  // An empty list is written as [] and reads back as empty, not as the default list.
  j["coin_ice_packs"] = r.coin_ice_packs;
  j["coin_ice_spawn_interval"] = r.coin_ice_spawn_interval;
  j["coin_ice_max_times"] = r.coin_ice_max_times;
}

// Starts from a fresh object, so whatever `j` held before is dropped. A new field needs a line
// here and one in from_json.
void to_json(nlohmann::ordered_json& j, const GameCommonSettings& r) {
  j = nlohmann::ordered_json::object();
  j["is_disable_for_release"] = r.is_disable_for_release;
  j["google_analytics_id"] = r.google_analytics_id;
  j["gift_box_interval"] = r.gift_box_interval;
  j["gift_box_chance_get_item"] = r.gift_box_chance_get_item;
  j["gift_box_free_coins"] = r.gift_box_free_coins;
  j["lucky_spin_cost"] = r.lucky_spin_cost;
  j["lucky_spin_times_free"] = r.lucky_spin_times_free;
  j["lucky_spin_coin_small"] = r.lucky_spin_coin_small;
  j["lucky_spin_coin_big"] = r.lucky_spin_coin_big;
  j["is_enable_promotion_panel"] = r.is_enable_promotion_panel;
  j["promotion_data_url"] = r.promotion_data_url;
  j["is_show_lucky_spin_after_splash_ads"] = r.is_show_lucky_spin_after_splash_ads;
  j["times_wait_show_interstitial_popup"] = r.times_wait_show_interstitial_popup;
}

void to_json(nlohmann::ordered_json& j, const VersionActiveSetting& r) {
  j = nlohmann::ordered_json::object();
  j["version"] = r.version;
  j["bonus_active_time"] = r.bonus_active_time;
  j["is_disable_all"] = r.is_disable_all;
}

}  // namespace ws
