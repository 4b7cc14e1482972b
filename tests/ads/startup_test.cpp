// The advert options of the command line and where the sandbox behaviour comes from at start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads/AdOverlays.h"
#include "app/AdsStartup.h"
#include "app/CommandLine.h"
#include "engine/Log.h"

namespace ws {
namespace {

// Follows the advert settings from the command line to a running sandbox. The first test parses
// options into values; the second passes an optional file and an optional data folder to
// StartAdSandbox and reads back the banner fill. Fill alone tells which source won, so the sources
// hold different values.
TEST(AdsStartup, CommandLineTakesTheAdvertOptions) {
  auto r = ParseCommandLine({"--ads", "s.json", "--ads-autoplay", "--ads-demo"});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r.value().adsFile, "s.json");
  EXPECT_TRUE(r.value().adsAutoplay);
  EXPECT_TRUE(r.value().adsDemo);
  EXPECT_FALSE(ParseCommandLine({"--ads"}).ok());
  EXPECT_NE(UsageText().find("--ads-demo"), std::string::npos);
}

TEST(AdsStartup, BehaviourFromTheGivenFileTheDataFolderOrTheDefaults) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("ws-ads-startup-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // A run that ended early can leave this folder behind, and its name can repeat, so it is emptied
  // first.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The unnamed stream closes at the end of the statement, so the text is on disk before the
  // sandbox reads it.
  std::ofstream(dir / "ads-sandbox.json") << R"({"networks": {"AdMob": {"banner": {"fill": 0.25}}}})";
  std::ofstream(dir / "broken.json") << R"({"networks": {"AdMob": {"banner": {"fill": 7}}}})";
  struct Case {
    std::optional<std::string> file;
    std::optional<std::string> dataDir;
    double fill;
    bool errorLogged;
  };
  const double defaultFill = SandboxConfig::DefaultFor(AdFormat::Banner).fill;
  const Case cases[] = {
      {std::nullopt, dir.string(), 0.25, false},
      {std::nullopt, std::nullopt, defaultFill, false},
      {(dir / "broken.json").string(), dir.string(), defaultFill, true},  // refused: defaults, not the folder's
      {(dir / "missing.json").string(), std::nullopt, defaultFill, true},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps one case's message from counting for the next.
    LogCapture log;
    auto sandbox = StartAdSandbox(c.file, c.dataDir, 7, true);
    EXPECT_EQ(sandbox->Core().Behaviour("AdMob", AdFormat::Banner).fill, c.fill);
    EXPECT_EQ(log.Contains("using the default behaviour"), c.errorLogged);
    EXPECT_TRUE(AdOverlays::Autoplay());
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ws
