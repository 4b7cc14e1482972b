// Custom events leave the game through the tracker and reach the analytics log.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/EventManager.h"
#include "platform/AnalyticsService.h"
#include "remote/CustomEventTracker.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

// Fires events through CustomEventTracker and reads back what the analytics service wrote. SetUp()
// points the service at a new temporary directory, TriggerEvent() makes it write a line of JSON
// there, and OnlyLine() parses that line for the checks. The directory has to be set before the
// first event, and TearDown() deletes it.
class CustomEventTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventManager::Instance().RemoveAllListeners();
    std::string made = (fs::temp_directory_path() / "ws_tracker_XXXXXX").string();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    dir = made;
    AnalyticsService::SetDataDir(dir.string());
  }
  void TearDown() override {
    fs::remove_all(dir);
  }
  // A second line is a failure, but the first is still returned. With no file the line stays empty
  // and the parser throws, which fails the test as well.
  nlohmann::json OnlyLine() const {
    std::ifstream in(dir / AnalyticsService::kFileName);
    std::string line, extra;
    std::getline(in, line);
    EXPECT_FALSE(std::getline(in, extra)) << "more than one event";
    return nlohmann::json::parse(line);
  }
  Engine engine;
  fs::path dir;
};

TEST_F(CustomEventTrackerTest, PlayLevelCarriesTheLevelNumberCountedFromOne) {
  int levelIndex = 4;
  CustomEventTracker::Instance().TriggerEvent("play_level", {{"level", levelIndex + 1}});
  auto line = OnlyLine();
  EXPECT_EQ(line["name"], "play_level");
  // The whole object is compared, so an extra parameter would fail too.
  EXPECT_EQ(line["params"], nlohmann::json({{"level", 5}}));
}

TEST_F(CustomEventTrackerTest, RateButtonWithAnEmptyEventNameSendsThePrefixAlone) {
  std::string buttonEventName;
  LogCapture log;
  CustomEventTracker::Instance().TriggerEvent("click_button_rate_normal_" + buttonEventName);
  auto line = OnlyLine();
  EXPECT_EQ(line["name"], "click_button_rate_normal_");
  EXPECT_TRUE(line["params"].empty());
  EXPECT_TRUE(log.Lines().empty());  // the diagnostic line goes to a helper that writes nothing
}

}  // namespace
}  // namespace ws
