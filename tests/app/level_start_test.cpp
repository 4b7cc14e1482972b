// `--level N` runs the game as any start does (the first scene and its advert managers, then the
// level at once) and counts level N as reached in the stored progress; a number past the last
// level opens the last one and says so.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Game.h"
#include "content/PlayScene.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"
#include "support/TestServices.h"

namespace ws {
namespace {

class LevelStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestDataDir();
  }
  int Run(const std::string& level) {
    std::vector<std::string> args{"--headless", "--frames", "20", "--seed", "1", "--level", level, "--data-dir", dir.string(),
                                  "--log", (dir / "run.log").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunGame(args);
  }
  std::string LogText() const {
    std::ifstream in(dir / "run.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int Stored(const char* key) const {
    auto store = PreferenceStore::OpenReadOnly(dir.string());
    return store->GetInt(key, -1);
  }
  std::filesystem::path dir;
  std::vector<std::string> extra;  // more options for the run
};

TEST_F(LevelStartTest, StartsThroughTheFirstSceneAndCountsTheLevelAsReached) {
  ASSERT_EQ(Run("20"), 0);
  EXPECT_NE(LogText().find("[AdManager]"), std::string::npos) << "the advert managers never started";
  EXPECT_EQ(Stored(PlayerPrefManager::kSelectedLevelKey), 19);
  EXPECT_EQ(Stored(PlayerPrefManager::kUnlockedLevelKey), 19);
}

// The shipped set fills every number the option takes, so this runs on the shipped assets with
// a level folder of the first 40 levels (links to the real files).
TEST_F(LevelStartTest, ALevelPastTheLastOpensTheLastAndSaysSo) {
  namespace fs = std::filesystem;
  const fs::path assets = dir / "assets", shipped = WELLSPRING_DEFAULT_ASSET_DIR;
  fs::create_directories(assets / "Levels");
  for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
    if (entry.path().filename() != "Levels") fs::create_symlink(entry.path(), assets / entry.path().filename());
  for (int n = 1; n <= 40; ++n) fs::create_symlink(shipped / "Levels" / (std::to_string(n) + ".txt"), assets / "Levels" / (std::to_string(n) + ".txt"));
  extra = {"--assets", assets.string()};
  ASSERT_EQ(Run("999"), 0);
  std::string log = LogText();
  EXPECT_NE(log.find("there is no level 999"), std::string::npos) << log;
  const int opened = Stored(PlayerPrefManager::kSelectedLevelKey);
  EXPECT_GT(opened, 0);
  EXPECT_EQ(opened, 39);
  EXPECT_EQ(Stored(PlayerPrefManager::kUnlockedLevelKey), opened);
}

}  // namespace
}  // namespace ws
