// The analytics service: JSON lines in the data folder, the memory buffer, failures and threads.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/AnalyticsService.h"
#include "support/TestServices.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

// Gives each test a data folder and a fixed clock, so that time texts can be compared exactly. The
// service is static, and the tests choose themselves when to call SetDataDir.
class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestDataDir();
    Clock::SetNowForTests([] { return int64_t{1700000000}; });  // 2023-11-14T22:13:20Z
  }
  // Reads the file in whatever folder dir names at the time of the call. A missing file gives an
  // empty list; a line that is not complete JSON makes parse throw and so fails the test.
  std::vector<nlohmann::json> Lines() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / AnalyticsService::kFileName);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  Engine engine;
  fs::path dir;
};

TEST_F(AnalyticsTest, EventsAppendAsJsonLinesWithUtcTime) {
  AnalyticsService::SetDataDir(dir.string());
  AnalyticsService::LogEvent("play_level", {{"level", 5}});
  AnalyticsService::LogEvent("claim_gift_box");
  std::ifstream in(dir / AnalyticsService::kFileName);
  std::string first;
  std::getline(in, first);
  // Compares the raw text, which also pins the order of the keys and the spacing.
  EXPECT_EQ(first, R"({"name":"play_level","params":{"level":5},"time":"2023-11-14T22:13:20Z"})");
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["name"], "claim_gift_box");
  // An event logged without parameters still carries an empty object, not null or a missing key.
  EXPECT_TRUE(lines[1]["params"].is_object() && lines[1]["params"].empty());
}

TEST_F(AnalyticsTest, ValuesKeepTheirKinds) {
  AnalyticsService::SetDataDir(dir.string());
  // 1 << 40 does not fit in 32 bits, so a narrowed integer would show. 0.5 is exact in float and
  // in double, so the comparison further down needs no tolerance.
  AnalyticsService::LogEvent("kinds", {{"text", "skin_red"}, {"count", 3}, {"big", int64_t{1} << 40},
                                       {"ratio", 0.5f}, {"flag", true}});
  auto params = Lines().at(0)["params"];
  EXPECT_EQ(params["text"], "skin_red");
  EXPECT_TRUE(params["count"].is_number_integer());
  EXPECT_EQ(params["big"], int64_t{1} << 40);
  EXPECT_TRUE(params["ratio"].is_number_float());
  EXPECT_DOUBLE_EQ(params["ratio"].get<double>(), 0.5);
  EXPECT_TRUE(params["flag"].is_boolean());
}

TEST_F(AnalyticsTest, EventsBeforeTheDataFolderIsSetAreWrittenWhenItIs) {
  AnalyticsService::LogEvent("early");
  EXPECT_FALSE(fs::exists(dir / AnalyticsService::kFileName));
  AnalyticsService::SetDataDir((dir / "nested").string());  // created on demand
  // Points the fixture at the new folder too, because Lines() reads from dir.
  dir /= "nested";
  AnalyticsService::LogEvent("late");
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "early");
  EXPECT_EQ(lines[1]["name"], "late");
}

TEST_F(AnalyticsTest, UnwritableFolderIsLoggedOnceAndNeverThrows) {
  // A regular file stands where a parent folder would be needed, so creating the folder fails even
  // for root, which a permission bit would not ensure.
  std::ofstream(dir / "file") << "x";
  AnalyticsService::SetDataDir((dir / "file" / "sub").string());  // a folder under a file
  // Capturing starts after SetDataDir, so the one message counted comes from the three LogEvent
  // calls.
  LogCapture log;
  AnalyticsCapture capture;
  for (int i = 0; i < 3; ++i) AnalyticsService::LogEvent("lost", {{"i", i}});
  EXPECT_EQ(log.Count("analytics: cannot write"), 1);
  EXPECT_EQ(capture.Events().size(), 3u);  // the capture still sees them
}

TEST_F(AnalyticsTest, EventsFromManyThreadsAreWholeLines) {
  AnalyticsService::SetDataDir(dir.string());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      // The thread number is captured by value, because the loop variable changes while the
      // threads run.
      for (int i = 0; i < 100; ++i) AnalyticsService::LogEvent("tick", {{"thread", t}, {"i", i}});
    });
  // All writers must be done before the file is read, and destroying a thread that was not joined
  // would end the process.
  for (auto& t : threads) t.join();
  EXPECT_EQ(Lines().size(), 400u);  // every line parses
}

TEST_F(AnalyticsTest, CaptureRecordsNamesAndValues) {
  // No data folder is set here: the capture gets its events without one, but it has to exist
  // before the event is logged.
  AnalyticsCapture capture;
  AnalyticsService::LogEvent("buy_shop_item_with_coin", {{"item", "pipe_gold"}});
  auto found = capture.Find("buy_shop_item_with_coin");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->params.at("item"), AnalyticsValue("pipe_gold"));
  EXPECT_EQ(found->time, "2023-11-14T22:13:20Z");
  EXPECT_FALSE(capture.Find("other").has_value());
}

}  // namespace
}  // namespace ws
