// The settings records: defaults, member names, the range checks on outside numbers, and the
// GetJsonSetting step with its log lines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "remote/AdNetworkSetting.h"
#include "remote/SettingsDocument.h"
#include "remote/SettingsRecords.h"

namespace ws {
namespace {

using nlohmann::json;

TEST(SettingsRecords, MissingMembersTakeTheRecordDefaultsNotThePreviousValues) {
  GameSettings record;
  // These stale values must not survive the read. The document names only coin_reward_per_level,
  // so cost_hint has to go from 7 to its default of 500 and the list from two entries to none.
  record.cost_hint = 7;
  record.coin_ice_packs = {1, 2};
  json doc = {{"GameSettings", {{"coin_reward_per_level", 40}}}};
  ASSERT_TRUE(GetJsonSetting(doc, "GameSettings", record));
  EXPECT_EQ(record.coin_reward_per_level, 40);
  EXPECT_EQ(record.cost_hint, 500);
  EXPECT_TRUE(record.coin_ice_packs.empty());
  EXPECT_FLOAT_EQ(record.coin_ice_spawn_interval.x, 5);
  EXPECT_FLOAT_EQ(record.coin_ice_spawn_interval.y, 6);
  // Every record written and read back is the same record, members named as the fields.
  nlohmann::ordered_json written = GameSettings{};
  // An ordered_json keeps the order in which members were written, so this also pins which field
  // is written first; a plain json would sort the names.
  EXPECT_EQ(written.begin().key(), "coin_reward_per_level");
  // The count goes up with each field added to the record, so a field left out of the written form
  // is noticed here.
  EXPECT_EQ(written.size(), 24u);
  // The trip goes through a plain json, which sorts its members, so equality shows that reading
  // goes by name and that writing restores the order.
  EXPECT_EQ(nlohmann::ordered_json(json(written).get<GameSettings>()), written);
  nlohmann::ordered_json common = GameCommonSettings{};
  EXPECT_EQ(common.size(), 13u);
  EXPECT_EQ(common["gift_box_interval"], 45.0);
}

TEST(SettingsRecords, OutsideNumbersBecomeTheNearestEndOfTheirRangeWithAReason) {
  struct Case {
    json member;
    // A pointer to member lets one loop check a different field in each row.
    int GameSettings::*field;
    int expected;
    // Part of the expected log line, without the record's name in front. Null means that the log
    // isn't checked for that row, not that it must be empty.
    const char* logged;
  };
  // A number outside 32 bits is limited in two steps. 99999999999 first becomes 2147483647, which
  // is what the log line reports, and is then lowered to the coin ceiling of 100000. In the same
  // way -1e12 becomes -2147483648 and then 0.
  const Case cases[] = {
      {{{"coin_reward_per_level", -5}}, &GameSettings::coin_reward_per_level, 0, "coin_reward_per_level: -5 is a negative amount; using 0"},
      {{{"cost_hint", -1}}, &GameSettings::cost_hint, 0, "cost_hint: -1 is a negative amount"},
      {{{"lucky_spin_cost", -1000}}, &GameSettings::lucky_spin_cost, 0, "lucky_spin_cost: -1000"},
      {{{"coin_reward_watch_ads", 2147483647}}, &GameSettings::coin_reward_watch_ads, 100000, "coin_reward_watch_ads: 2147483647 is above the ceiling of 100000 coins; using 100000"},
      {{{"coin_reward_watch_ads", 99999999999LL}}, &GameSettings::coin_reward_watch_ads, 100000, "coin_reward_watch_ads: 99999999999 is outside the 32-bit range; using 2147483647"},
      {{{"gift_box_free_coin_big", 18446744073709551615ULL}}, &GameSettings::gift_box_free_coin_big, 100000, "gift_box_free_coin_big: 18446744073709551615 is outside"},
      {{{"coin_reward_per_level", -1e12}}, &GameSettings::coin_reward_per_level, 0, "coin_reward_per_level: -1000000000000.0 is outside the 32-bit range; using -2147483648"},
      {{{"coin_reward_per_level", 100000}}, &GameSettings::coin_reward_per_level, 100000, nullptr},  // the ceiling itself
      {{{"times_play_show_ads", -3}}, &GameSettings::times_play_show_ads, 1, "times_play_show_ads: -3 is below 1; using 1"},
      {{{"times_pause_show_ads", 0}}, &GameSettings::times_pause_show_ads, 1, "times_pause_show_ads: 0 is below 1"},
      {{{"times_play_show_ads_extend", 0}}, &GameSettings::times_play_show_ads_extend, 1, "times_play_show_ads_extend: 0"},
      {{{"times_play_start_show_extend_ads", 0}}, &GameSettings::times_play_start_show_extend_ads, 0, nullptr},  // a count: 0 is fine
      {{{"coin_ice_max_times", -2}}, &GameSettings::coin_ice_max_times, 0, "coin_ice_max_times: -2 is below 0"},
  };
  for (const Case& c : cases) {
    // A new capture for each row, so a line logged by an earlier row can't satisfy this one.
    LogCapture log;
    GameSettings record;
    // Returns true although the number was out of range: a corrected number doesn't fail the
    // record.
    ASSERT_TRUE(GetJsonSetting(json{{"GameSettings", c.member}}, "GameSettings", record)) << c.member;
    EXPECT_EQ(record.*(c.field), c.expected) << c.member;
    if (c.logged) {
      EXPECT_TRUE(log.Contains(std::string("[REMOTE CONFIG] GameSettings.") + c.logged)) << c.member;
    }
  }
}

TEST(SettingsRecords, FloatsStayFiniteAndInRange) {
  struct Case {
    json member;
    float GameSettings::*field;
    float expected;
    const char* logged;
  };
  // 1e39 is finite as a double but above the largest float, about 3.4e38. The logged text still
  // shows 1e+39, so the range check sees the number before it is narrowed; narrowed first, it
  // would no longer be a finite number to report.
  const Case cases[] = {
      {{{"gift_box_interval", 1e39}}, &GameSettings::gift_box_interval, 31536000, "gift_box_interval: 1e+39 is outside 0.0..31536000.0; using 31536000.0"},
      {{{"gift_box_interval", -1e39}}, &GameSettings::gift_box_interval, 0, "gift_box_interval: -1e+39 is outside"},
      {{{"gift_box_interval", -4}}, &GameSettings::gift_box_interval, 0, "gift_box_interval: -4.0 is outside"},
      {{{"gift_box_chance_get_item", 250}}, &GameSettings::gift_box_chance_get_item, 100, "gift_box_chance_get_item: 250.0 is outside 0.0..100.0"},
      {{{"gift_box_chance_get_item", 12.5}}, &GameSettings::gift_box_chance_get_item, 12.5f, nullptr},
  };
  for (const Case& c : cases) {
    LogCapture log;
    GameSettings record;
    ASSERT_TRUE(GetJsonSetting(json{{"GameSettings", c.member}}, "GameSettings", record)) << c.member;
    EXPECT_FLOAT_EQ(record.*(c.field), c.expected) << c.member;
    if (c.logged) {
      EXPECT_TRUE(log.Contains(std::string("[REMOTE CONFIG] GameSettings.") + c.logged)) << c.member;
    }
  }
  // The spawn interval: each end kept to 0..3600 s, then put in order.
  LogCapture log;
  GameSettings record;
  // Both ends are within 0..3600 here, so the swap is the only change: 9 and 2 become 2 and 9.
  ASSERT_TRUE(GetJsonSetting(json{{"GameSettings", {{"coin_ice_spawn_interval", {{"x", 9}, {"y", 2}}}}}}, "GameSettings", record));
  EXPECT_FLOAT_EQ(record.coin_ice_spawn_interval.x, 2);
  EXPECT_FLOAT_EQ(record.coin_ice_spawn_interval.y, 9);
  EXPECT_TRUE(log.Contains("coin_ice_spawn_interval: x 9.000000 is above y 2.000000; swapping them"));
  // Each end is limited by itself, -1 to 0 and 1e39 to 3600. The results are already in order, so
  // nothing is swapped.
  ASSERT_TRUE(GetJsonSetting(json{{"GameSettings", {{"coin_ice_spawn_interval", {{"x", -1}, {"y", 1e39}}}}}}, "GameSettings", record));
  EXPECT_FLOAT_EQ(record.coin_ice_spawn_interval.x, 0);
  EXPECT_FLOAT_EQ(record.coin_ice_spawn_interval.y, 3600);
  GameCommonSettings common;
  // The common record has a gift_box_interval of its own, held to the same upper end.
  ASSERT_TRUE(GetJsonSetting(json{{"GameCommonSettings", {{"gift_box_interval", 1e39}}}}, "GameCommonSettings", common));
  EXPECT_FLOAT_EQ(common.gift_box_interval, 31536000);
}

TEST(SettingsRecords, CoinListsLeaveOutEntriesOfNoCoinsSoTheBiggestPackIsNeverZero) {
  struct Case {
    json packs;
    std::vector<int> expected;
    int biggest;  // the last entry, as the ice blocks read it; 250 when none
  };
  // An entry of zero or less is dropped, while one above the ceiling stays at the ceiling: {10,
  // 5000000} becomes {10, 100000}. The remaining entries keep their order, which matters because
  // the reader takes the last one.
  const Case cases[] = {
      {{50, -20}, {50}, 50},
      {{100, 0}, {100}, 100},
      {{-1, -2}, {}, 250},
      {{10, 5000000}, {10, 100000}, 100000},
  };
  for (const Case& c : cases) {
    GameSettings record;
    ASSERT_TRUE(GetJsonSetting(json{{"GameSettings", {{"coin_ice_packs", c.packs}}}}, "GameSettings", record)) << c.packs;
    EXPECT_EQ(record.coin_ice_packs, c.expected) << c.packs;
    // The 250 stands in this expression, not in the record, so an empty list has to stay empty. If
    // the 0 in {100, 0} were kept, back() would give a biggest pack of 0.
    EXPECT_EQ(record.coin_ice_packs.empty() ? 250 : record.coin_ice_packs.back(), c.biggest) << c.packs;
  }
  LogCapture log;
  GameCommonSettings common;
  ASSERT_TRUE(GetJsonSetting(json{{"GameCommonSettings", {{"gift_box_free_coins", {-1, 3}}, {"lucky_spin_coin_big", -9}}}},
                             "GameCommonSettings", common));
  EXPECT_EQ(common.gift_box_free_coins, (std::vector<int>{3}));
  // A single amount can't be left out as a list entry can, so -9 becomes 0.
  EXPECT_EQ(common.lucky_spin_coin_big, 0);
  EXPECT_TRUE(log.Contains("GameCommonSettings.gift_box_free_coins: -1 is not a coin amount; left out"));
}

TEST(SettingsRecords, DeeplyNestedTextIsRefusedBeforeATreeIsBuilt) {
  // Deeper than the limit: refused as the document and as a record's JSON text; never copied.
  const int depth = 100000;
  // The brackets are balanced, so depth is the only thing wrong with this text.
  const std::string deep = std::string(depth, '[') + std::string(depth, ']');
  auto doc = ParseSettingsDocument("{\"GameSettings\": " + deep + "}");
  ASSERT_FALSE(doc.ok());
  EXPECT_EQ(doc.error(), "document is nested deeper than 64 levels");
  LogCapture log;
  GameSettings record;
  record.cost_hint = 77;
  // Here the nested text is a string value inside a shallow document, so it is the parse of the
  // member's own text that has to apply the limit.
  EXPECT_FALSE(GetJsonSetting(json{{"GameSettings", deep}}, "GameSettings", record));
  EXPECT_EQ(record.cost_hint, 77);
  EXPECT_TRUE(log.Contains("nested deeper than 64 levels"));
  // At the limit a document still parses.
  const std::string atLimit = "{\"a\": " + std::string(63, '[') + std::string(63, ']') + "}";
  // The enclosing object counts as a level: 63 arrays inside it make 64, which is accepted, and
  // the 64 arrays on the next line make 65, which is not.
  EXPECT_TRUE(ParseSettingsDocument(atLimit).ok());
  EXPECT_FALSE(ParseSettingsDocument("{\"a\": " + std::string(64, '[') + std::string(64, ']') + "}").ok());
}

TEST(SettingsRecords, GetJsonSettingLogsEachWayAMemberCanFailAndKeepsTheRecord) {
  struct Case {
    json doc;
    const char* logged;
  };
  // An absent member, an empty string and a JSON null each have their own log line. The type rows
  // show that nothing is coerced: the text "cheap" isn't a number, and 1 doesn't pass for true.
  const Case cases[] = {
      {json::object(), "[REMOTE CONFIG] Key not found: GameSettings"},
      {{{"GameSettings", ""}}, "[REMOTE CONFIG] Value of key is null: GameSettings"},
      {{{"GameSettings", nullptr}}, "[REMOTE CONFIG] Data of key is null: GameSettings"},
      {{{"GameSettings", "{not json"}}, "[REMOTE CONFIG] Get setting fail with error: \n"},
      {{{"GameSettings", {{"cost_hint", "cheap"}}}}, "cost_hint must be a number, not string"},
      {{{"GameSettings", {{"is_enable_rate_panel", 1}}}}, "is_enable_rate_panel must be true or false"},
      {{{"GameSettings", json::array({1})}}, "GameSettings must be a JSON object"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    GameSettings record;
    // 77 is neither the default (500) nor a value in any row, so the check below catches a record
    // reset to defaults as well as one partly filled in.
    record.cost_hint = 77;
    EXPECT_FALSE(GetJsonSetting(c.doc, "GameSettings", record)) << c.doc;
    EXPECT_EQ(record.cost_hint, 77) << c.doc;
    EXPECT_TRUE(log.Contains(c.logged)) << c.doc;
  }
}

TEST(SettingsRecords, AMemberMayHoldTheRecordAsJsonTextAndGameVersionMustBeJsonText) {
  // A member may hold its record as an object or as a string of JSON text. GameVersion is parsed
  // as JSON text too, and a bare 1.0.5 isn't valid JSON.
  json doc = {{"GameSettings", R"({"cost_hint": 120})"}, {"GameVersion", "1.0.5"}};
  GameSettings record;
  ASSERT_TRUE(GetJsonSetting(doc, "GameSettings", record));
  EXPECT_EQ(record.cost_hint, 120);
  LogCapture log;
  std::string version = "kept";
  EXPECT_FALSE(GetJsonSetting(doc, "GameVersion", version));
  EXPECT_EQ(version, "kept");
  EXPECT_TRUE(log.Contains("Get setting fail with error: "));
  // With the inner quotes the member's text is a JSON string, and the version comes out without
  // them.
  EXPECT_TRUE(GetJsonSetting(json{{"GameVersion", "\"1.0.5\""}}, "GameVersion", version));
  EXPECT_EQ(version, "1.0.5");
}

TEST(SettingsRecords, AdNetworkSettingReadsItsNativeGroupsInStoredOrder) {
  // The document stores enum values as numbers: 3 is IronSource, 1 is Admob, and 1 is Top for the
  // banner anchor. Renumbering an enumerator would change what documents already in use mean.
  json doc = {{"AdNetworkSetting",
               {{"prioritys", {3, 1}},
                {"bannerAnchor", 1},
                {"googleAdData", {{"appId", "app"}}},
                {"AdmobNatives", {{"keys", {"home", "end"}}, {"values", {"u1", "u2"}}}}}}};
  AdNetworkSetting s;
  ASSERT_TRUE(GetJsonSetting(doc, "AdNetworkSetting", s));
  // The list is a ranking, so 3 has to stay ahead of 1 and not be sorted.
  EXPECT_EQ(s.prioritys, (std::vector<AdNetwork>{AdNetwork::IronSource, AdNetwork::Admob}));
  EXPECT_EQ(s.bannerAnchor, BannerAnchor::Top);
  EXPECT_EQ(s.googleAdData.appId, "app");
  // Has to stop the test on failure, because the next lines dereference begin() and the result of
  // Find.
  ASSERT_EQ(s.AdmobNatives.size(), 2u);
  // The two arrays are paired by position, home with u1 and end with u2. Sorting by key would put
  // "end" first, so "home" shows that the stored order was kept.
  EXPECT_EQ(s.AdmobNatives.begin()->first, "home");
  EXPECT_EQ(*s.AdmobNatives.Find("end"), "u2");
  EXPECT_TRUE(s.FacebookNatives.empty());
}

}  // namespace
}  // namespace ws
