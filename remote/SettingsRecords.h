// The tunable records of the game: coin rewards, prices, advert pacing, gift and wheel numbers,
// panel switches. Each record ships with the defaults below and is replaced whole by a record
// read from the settings document (members missing from the document take these defaults, not
// the previous values). JSON member names equal the field names; fields are in document order.
//
// Reading a record from JSON checks what the game relies on, because the document is outside
// input. A value outside its field's range becomes the nearest end of the range, and every
// adjustment is logged under "[REMOTE CONFIG]" with the field and the reason:
//   - an integer outside the 32-bit range is saturated (it would otherwise wrap);
//   - a coin amount (reward, price, cost, spin coins) is kept to 0..kMaxCoinAmount (100000): a
//     negative price would pay the player on withdrawal, and one typo must not pay billions;
//   - in a coin list (coin_ice_packs, gift_box_free_coins) an entry below 1 is left out and one
//     above the ceiling clamped, so the biggest pack is never 0;
//   - a period (times_play_show_ads, times_pause_show_ads, times_play_show_rate,
//     times_play_show_free_gift, times_play_show_ads_extend, times_wait_show_interstitial_popup)
//     is at least 1, since it divides a counter; a count (times_play_start_show_extend_ads,
//     lucky_spin_times_free, coin_ice_max_times) at least 0;
//   - floats stay finite: gift_box_interval 0..31536000 s (a year), gift_box_chance_get_item
//     0..100 %, each end of coin_ice_spawn_interval 0..3600 s (then put in order when y < x).
// A member of the wrong JSON type, or a record that is not a JSON object, fails the whole
// record with an exception (nlohmann::json::exception or std::invalid_argument); the caller
// keeps the previous record.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ws {

// A pair of floats stored as {"x": .., "y": ..}.
struct SettingsFloatPair {
  float x = 0;
  float y = 0;
};

struct GameSettings {
  int coin_reward_per_level = 250;
  int coin_reward_watch_ads = 500;
  int cost_hint = 500;
  int cost_clean = 300;
  bool is_disable_for_release = false;
  bool is_show_unity_ads_first = false;
  bool is_disable_all_ads = false;
  bool is_enable_promotion_panel = true;
  bool is_enable_rate_panel = true;
  bool is_enable_ice_block_coin = true;
  int times_play_show_ads = 2;
  int times_pause_show_ads = 3;
  int times_play_show_rate = 5;
  int times_play_show_free_gift = 3;
  int times_play_start_show_extend_ads = 15;
  int times_play_show_ads_extend = 1;
  float gift_box_interval = 60;
  float gift_box_chance_get_item = 90;
  int gift_box_free_coin_big = 1000;
  int lucky_spin_times_free = 10;
  int lucky_spin_cost = 1000;
  std::vector<int> coin_ice_packs;  // empty: none configured
  SettingsFloatPair coin_ice_spawn_interval{5, 6};
  int coin_ice_max_times = 3;
};

struct GameCommonSettings {
  bool is_disable_for_release = false;
  std::string google_analytics_id;
  float gift_box_interval = 45;
  float gift_box_chance_get_item = 80;
  std::vector<int> gift_box_free_coins;  // empty: none configured
  int lucky_spin_cost = 1000;
  int lucky_spin_times_free = 5;
  int lucky_spin_coin_small = 250;
  int lucky_spin_coin_big = 3000;
  bool is_enable_promotion_panel = true;
  std::string promotion_data_url;
  bool is_show_lucky_spin_after_splash_ads = true;
  int times_wait_show_interstitial_popup = 3;

  // A uniformly chosen element of gift_box_free_coins (from the engine's random numbers); 500
  // when the list is empty.
  // Kept from the design; nothing calls it yet.
  int GetFreeCoin() const;
};

struct VersionActiveSetting {
  std::string version;        // the application version the activation applies to
  int bonus_active_time = 0;  // handed to the host bridge's "SetActiveTime"
  bool is_disable_all = false;
};

// The version rule of every load: when `setting.version` is not empty and equals
// `applicationVersion` (exact text), its is_disable_all becomes common.is_disable_for_release,
// the advert switch. Returns whether the rule applied.
bool ApplyVersionSwitch(const VersionActiveSetting& setting, const std::string& applicationVersion,
                        GameCommonSettings& common);

// Reading (with the checks above) and writing, for nlohmann::json.
void from_json(const nlohmann::json& j, SettingsFloatPair& r);
void from_json(const nlohmann::json& j, GameSettings& r);
void from_json(const nlohmann::json& j, GameCommonSettings& r);
void from_json(const nlohmann::json& j, VersionActiveSetting& r);
void to_json(nlohmann::ordered_json& j, const SettingsFloatPair& r);
void to_json(nlohmann::ordered_json& j, const GameSettings& r);
void to_json(nlohmann::ordered_json& j, const GameCommonSettings& r);
void to_json(nlohmann::ordered_json& j, const VersionActiveSetting& r);

}  // namespace ws
