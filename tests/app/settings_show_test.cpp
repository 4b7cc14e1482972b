// wellspring settings --show: the records in force from the data folder's cache, decoded with
// the deployment file's key and IV, printed as JSON with the key and IV masked.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/Subcommands.h"
#include "platform/PreferenceStore.h"
#include "remote/SettingsCipher.h"

namespace ws {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the settings subcommand in process against one temporary data folder and checks the JSON it
// prints. The folder moves through three states in order: no cache, a cache encoded with the key
// and IV below, then that same cache read through a deployment file that lacks them. Later steps
// rely on what earlier ones left in the folder, so their order matters.
const std::string kKey = "show-key-0123456789abcdefghijklm";
const std::string kIv = "show-iv-01234567";

// Stdout is captured only around the command, and json::parse throws on anything but one JSON
// document, so a stray line of output fails the test too. A code of -1 means RunSubcommand
// returned no exit code.
json Show(const std::vector<std::string>& args, int* code) {
  testing::internal::CaptureStdout();
  *code = RunSubcommand(args).value_or(-1);
  std::string out = testing::internal::GetCapturedStdout();
  // Searching the raw text before parsing catches the key or IV in any field, not just in the
  // deployment block.
  EXPECT_EQ(out.find(kKey), std::string::npos);
  EXPECT_EQ(out.find(kIv), std::string::npos);
  return json::parse(out);
}

TEST(SettingsShowTest, ShowsTheCachedRecordsWithTheirSourceAndStampOrTheDefaultsAndMasksTheSecrets) {
  std::string made = (fs::temp_directory_path() / "ws_show_XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the path may be copied into dir only after this
  // call.
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  const fs::path dir = made;
  std::ofstream(dir / "remote-settings.json")
      << json{{"url", "http://127.0.0.1:1/s"}, {"hoursInterval", 0}, {"code", kKey}, {"codeiv", kIv},
              {"promotionUrl", "http://127.0.0.1:1/promotions.json"}}.dump();

  int code = 0;
  json empty = Show({"settings", "--show", "--data-dir", dir.string()}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(fs::exists(dir / PreferenceStore::kFileName)) << "showing creates no preference file";
  EXPECT_EQ(empty["cache"]["present"], false);
  EXPECT_EQ(empty["GameSettings"]["from"], "defaults");
  EXPECT_EQ(empty["GameSettings"]["value"]["coin_reward_per_level"], 250);
  EXPECT_EQ(empty["deployment"]["code"], "********");
  EXPECT_EQ(empty["deployment"]["codeiv"], "********");
  EXPECT_EQ(empty["deployment"]["from"], (dir / "remote-settings.json").string());
  EXPECT_EQ(empty["deployment"]["promotionUrl"], "http://127.0.0.1:1/promotions.json");

  // One document covers several shapes: a plain object, an object held as JSON text, and a member
  // of the wrong type. AdNetworkSetting is left out on purpose for the check on absent records.
  const json doc = {{"GameSettings", {{"coin_reward_per_level", 31}, {"cost_hint", -5}}},
                    {"VersionActiveSetting", "{\"version\": \"3.0\", \"bonus_active_time\": 2}"},
                    {"GameCommonSettings", {{"lucky_spin_cost", "not a number"}}}};
  {
    // The inner scope releases the store before the command opens the same folder.
    auto store = PreferenceStore::OpenInDir(dir.string());
    store->SetString("remote_cofig_key", settings_cipher::EncodeServedText(doc.dump(), kKey, kIv).value());
    store->SetInt("remote_config_last_time", 1700000000);
  }
  json shown = Show({"settings", "--show", "--data-dir", dir.string()}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(shown["cache"]["present"], true);
  EXPECT_EQ(shown["cache"]["decoded"], true);
  EXPECT_EQ(shown["cache"]["timeStamp"], 1700000000);
  // Follows from hoursInterval 0 in the deployment file.
  EXPECT_EQ(shown["cache"]["nextFetch"], "at the next start");
  EXPECT_EQ(shown["GameSettings"]["from"], "cache");
  EXPECT_EQ(shown["GameSettings"]["value"]["coin_reward_per_level"], 31);
  EXPECT_EQ(shown["GameSettings"]["value"]["cost_hint"], 0) << "a negative price is clamped as the game reads it";
  EXPECT_EQ(shown["GameSettings"]["value"]["coin_reward_watch_ads"], 500) << "missing members take the defaults";
  EXPECT_EQ(shown["VersionActiveSetting"]["from"], "cache");
  EXPECT_EQ(shown["VersionActiveSetting"]["value"]["bonus_active_time"], 2);
  EXPECT_EQ(shown["GameCommonSettings"]["from"], "defaults");
  EXPECT_TRUE(shown["GameCommonSettings"].contains("why"));
  EXPECT_EQ(shown["AdNetworkSetting"]["why"], "not in the cached document");

  // The wrong key (the built-in defaults, through another deployment file): nothing decodes.
  std::ofstream(dir / "other.json") << json{{"hoursInterval", 24}}.dump();
  // The cached text is unchanged here; only the deployment file differs, and it has no url either,
  // hence the "never" below.
  json wrong = Show({"settings", "--show", "--data-dir", dir.string(), "--settings-config", (dir / "other.json").string()}, &code);
  EXPECT_EQ(wrong["cache"]["decoded"], false);
  EXPECT_EQ(wrong["GameSettings"]["from"], "defaults");
  EXPECT_EQ(wrong["cache"]["nextFetch"], "never: no settings address");
  EXPECT_EQ(wrong["deployment"]["promotionUrl"], "") << "no promotion by default";

  // Both calls are expected to be refused with exit code 2; capturing stderr keeps their messages
  // out of the test log.
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunSubcommand({"settings"}).value_or(-1), 2);
  EXPECT_EQ(RunSubcommand({"settings", "--show", "--headless"}).value_or(-1), 2);
  testing::internal::GetCapturedStderr();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ws
