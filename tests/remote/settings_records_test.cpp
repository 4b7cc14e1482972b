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
  EXPECT_EQ(written.begin().key(), "coin_reward_per_level");
  EXPECT_EQ(written.size(), 24u);
  EXPECT_EQ(nlohmann::ordered_json(json(written).get<GameSettings>()), written);
  nlohmann::ordered_json common = GameCommonSettings{};
  EXPECT_EQ(common.size(), 13u);
  EXPECT_EQ(common["gift_box_interval"], 45.0);
}

TEST(SettingsRecords, OutsideAmountsAreClampedWithAReasonAndPairsOrdered) {
  struct Case {
    json member;
    int GameSettings::*field;
    int expected;
    const char* logged;
  };
  const Case cases[] = {
      {{{"coin_reward_per_level", -5}}, &GameSettings::coin_reward_per_level, 0, "coin_reward_per_level: -5 is a negative amount; using 0"},
      {{{"cost_hint", -1}}, &GameSettings::cost_hint, 0, "cost_hint: -1 is a negative amount"},
      {{{"lucky_spin_cost", -1000}}, &GameSettings::lucky_spin_cost, 0, "lucky_spin_cost: -1000"},
      {{{"coin_reward_watch_ads", 99999999999LL}}, &GameSettings::coin_reward_watch_ads, 2147483647, "coin_reward_watch_ads: 99999999999 is outside the 32-bit range; using 2147483647"},
      {{{"gift_box_free_coin_big", 18446744073709551615ULL}}, &GameSettings::gift_box_free_coin_big, 2147483647, "gift_box_free_coin_big: 18446744073709551615 is outside"},
      {{{"coin_reward_per_level", -1e12}}, &GameSettings::coin_reward_per_level, 0, "coin_reward_per_level: -1000000000000.0 is outside the 32-bit range; using -2147483648"},
      {{{"times_play_show_ads", -3}}, &GameSettings::times_play_show_ads, -3, nullptr},  // a count, kept as written
  };
  for (const Case& c : cases) {
    LogCapture log;
    GameSettings record;
    ASSERT_TRUE(GetJsonSetting(json{{"GameSettings", c.member}}, "GameSettings", record)) << c.member;
    EXPECT_EQ(record.*(c.field), c.expected) << c.member;
    if (c.logged) {
      EXPECT_TRUE(log.Contains(std::string("[REMOTE CONFIG] GameSettings.") + c.logged)) << c.member;
    }
  }
  LogCapture log;
  GameSettings record;
  json doc = {{"GameSettings", {{"coin_ice_packs", {50, -20}}, {"coin_ice_spawn_interval", {{"x", 9}, {"y", 2}}}}}};
  ASSERT_TRUE(GetJsonSetting(doc, "GameSettings", record));
  EXPECT_EQ(record.coin_ice_packs, (std::vector<int>{50, 0}));
  EXPECT_FLOAT_EQ(record.coin_ice_spawn_interval.x, 2);
  EXPECT_FLOAT_EQ(record.coin_ice_spawn_interval.y, 9);
  EXPECT_TRUE(log.Contains("coin_ice_spawn_interval: x 9.000000 is above y 2.000000; swapping them"));
  GameCommonSettings common;
  ASSERT_TRUE(GetJsonSetting(json{{"GameCommonSettings", {{"gift_box_free_coins", {-1, 3}}, {"lucky_spin_coin_big", -9}}}},
                             "GameCommonSettings", common));
  EXPECT_EQ(common.gift_box_free_coins, (std::vector<int>{0, 3}));
  EXPECT_EQ(common.lucky_spin_coin_big, 0);
}

TEST(SettingsRecords, GetJsonSettingLogsEachWayAMemberCanFailAndKeepsTheRecord) {
  struct Case {
    json doc;
    const char* logged;
  };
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
    record.cost_hint = 77;
    EXPECT_FALSE(GetJsonSetting(c.doc, "GameSettings", record)) << c.doc;
    EXPECT_EQ(record.cost_hint, 77) << c.doc;
    EXPECT_TRUE(log.Contains(c.logged)) << c.doc;
  }
}

TEST(SettingsRecords, AMemberMayHoldTheRecordAsJsonTextAndGameVersionMustBeJsonText) {
  json doc = {{"GameSettings", R"({"cost_hint": 120})"}, {"GameVersion", "1.0.5"}};
  GameSettings record;
  ASSERT_TRUE(GetJsonSetting(doc, "GameSettings", record));
  EXPECT_EQ(record.cost_hint, 120);
  LogCapture log;
  std::string version = "kept";
  EXPECT_FALSE(GetJsonSetting(doc, "GameVersion", version));
  EXPECT_EQ(version, "kept");
  EXPECT_TRUE(log.Contains("Get setting fail with error: "));
  EXPECT_TRUE(GetJsonSetting(json{{"GameVersion", "\"1.0.5\""}}, "GameVersion", version));
  EXPECT_EQ(version, "1.0.5");
}

TEST(SettingsRecords, AdNetworkSettingReadsItsNativeGroupsInStoredOrder) {
  json doc = {{"AdNetworkSetting",
               {{"prioritys", {3, 1}},
                {"bannerAnchor", 1},
                {"googleAdData", {{"appId", "app"}}},
                {"AdmobNatives", {{"keys", {"home", "end"}}, {"values", {"u1", "u2"}}}}}}};
  AdNetworkSetting s;
  ASSERT_TRUE(GetJsonSetting(doc, "AdNetworkSetting", s));
  EXPECT_EQ(s.prioritys, (std::vector<AdNetwork>{AdNetwork::IronSource, AdNetwork::Admob}));
  EXPECT_EQ(s.bannerAnchor, BannerAnchor::Top);
  EXPECT_EQ(s.googleAdData.appId, "app");
  ASSERT_EQ(s.AdmobNatives.size(), 2u);
  EXPECT_EQ(s.AdmobNatives.begin()->first, "home");
  EXPECT_EQ(*s.AdmobNatives.Find("end"), "u2");
  EXPECT_TRUE(s.FacebookNatives.empty());
}

}  // namespace
}  // namespace ws
