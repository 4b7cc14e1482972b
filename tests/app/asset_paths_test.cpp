// Where the game reads its assets and its shipped default files from: the command line, the
// environment, an install beside the program, the source tree; and an installed copy of the
// game binary finding its share/wellspring with no option at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ads/AdOverlays.h"
#include "app/AdsStartup.h"
#include "app/AssetPaths.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "remote/RemoteDeployment.h"
#include "remote/RemoteSettingsSetup.h"
#include "support/TestServices.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AssetPaths, TheFirstPlaceGivenOrHoldingTheAssetsWins) {
  const fs::path root = TestDataDir();
  const std::string full = (root / "full").string(), partial = (root / "partial").string(),
                    other = (root / "other").string(), missing = (root / "missing").string();
  for (const std::string& d : {full, other}) {
    fs::create_directories(fs::path(d) / "Levels");
    fs::create_directories(fs::path(d) / "art");
  }
  fs::create_directories(fs::path(partial) / "Levels");  // no art: not an asset folder
  struct Case {
    const char* what;
    AssetPlaces places;
    std::string found;     // empty: an error
    std::string fragment;  // in the error
  };
  const Case cases[] = {
      {"the option wins, and is taken as given", {partial, full, full, full}, partial, ""},
      {"a missing option is an error, not a fall-through", {missing, full, full, full}, "", "--assets " + missing},
      {"then the environment", {std::nullopt, partial, full, full}, partial, ""},
      {"a missing environment folder is an error",
       {std::nullopt, missing, full, full},
       "",
       "WELLSPRING_ASSETS=" + missing},
      {"then the install beside the program", {std::nullopt, std::nullopt, other, full}, other, ""},
      {"an install without the assets yields to the source tree",
       {std::nullopt, std::nullopt, partial, full},
       full,
       ""},
      {"no readable program path: the source tree", {std::nullopt, std::nullopt, std::nullopt, full}, full, ""},
      {"nothing holds them: every place is named", {std::nullopt, std::nullopt, partial, missing}, "", partial},
      {"... the source tree too", {std::nullopt, std::nullopt, partial, missing}, "", missing},
      {"... and what to do", {std::nullopt, std::nullopt, partial, ""}, "", "--assets DIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result<std::string> r = FindAssetDir(c.places);
    if (c.found.empty()) {
      ASSERT_FALSE(r.ok()) << r.value();
      EXPECT_NE(r.error().find(c.fragment), std::string::npos) << r.error();
    } else {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(r.value(), c.found);
    }
  }
}

// The package ships the two default files in the asset folder; the player's copies in the data
// folder come first, and a game without either keeps the built-in values.
TEST(AssetPaths, ShippedDefaultsComeAfterTheDataFolder) {
  const fs::path root = TestDataDir(), assets = root / "assets", data = root / "data", bare = root / "bare";
  for (const fs::path& d : {assets, data, bare}) fs::create_directories(d);
  std::ofstream(assets / "remote-settings.json") << R"({"hoursInterval": 7})";
  std::ofstream(assets / "ads-sandbox.json") << R"({"networks": {"AdMob": {"banner": {"fill": 0.5}}}})";
  std::ofstream(data / "remote-settings.json") << R"({"hoursInterval": 3})";
  std::ofstream(data / "ads-sandbox.json") << R"({"networks": {"AdMob": {"banner": {"fill": 0.25}}}})";
  const double defaultFill = SandboxConfig::DefaultFor(AdFormat::Banner).fill;
  struct Case {
    fs::path assetDir;
    std::optional<std::string> dataDir;
    int hours;
    double fill;
  };
  const Case cases[] = {
      {assets, data.string(), 3, 0.25},
      {assets, bare.string(), 7, 0.5},
      {assets, std::nullopt, 7, 0.5},
      {bare, bare.string(), RemoteDeployment{}.hoursInterval, defaultFill},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assetDir.string() + " " + c.dataDir.value_or("-"));
    Services::Current().SetAssetDir(c.assetDir.string());
    EXPECT_EQ(ResolveRemoteDeployment(c.dataDir, {}).hoursInterval, c.hours);
    auto sandbox = StartAdSandbox(std::nullopt, c.dataDir, 7, false);
    EXPECT_EQ(sandbox->Core().Behaviour("AdMob", AdFormat::Banner).fill, c.fill);
  }
}

// What the package installs as the deployment default must load, and must name no address and
// carry no key: an operator provides those.
TEST(AssetPaths, TheShippedDeploymentLoadsWithoutAddressOrKey) {
  const fs::path packaging = fs::path(WELLSPRING_DEFAULT_ASSET_DIR) / ".." / "packaging";
  Result<RemoteDeployment> d = LoadRemoteDeployment((packaging / "remote-settings.json").string());
  ASSERT_TRUE(d.ok()) << d.error();
  EXPECT_EQ(d.value().url, "");
  EXPECT_EQ(d.value().code, RemoteDeployment{}.code);
  EXPECT_EQ(d.value().codeiv, RemoteDeployment{}.codeiv);
  EXPECT_TRUE(LoadSandboxConfigFile((packaging / "ads-sandbox.json").string()).ok());
}

// The built game as installed: bin/wellspring beside share/wellspring, no option, no variable.
TEST(AssetPaths, AnInstalledProgramFindsItsShareFolder) {
  const fs::path root = TestDataDir(), bin = root / "usr" / "bin", share = root / "usr" / "share";
  fs::create_directories(bin);
  fs::create_directories(share);
  std::error_code ec;
  fs::create_hard_link(WELLSPRING_GAME_BINARY, bin / "wellspring", ec);  // /proc/self/exe names the link
  if (ec) fs::copy_file(WELLSPRING_GAME_BINARY, bin / "wellspring");
  fs::create_directory_symlink(WELLSPRING_DEFAULT_ASSET_DIR, share / "wellspring");
  const std::string program = (bin / "wellspring").string(), log = (root / "game.log").string(),
                    dataDir = (root / "data").string();
  pid_t child = fork();
  if (child == 0) {
    unsetenv("WELLSPRING_ASSETS");
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execl(program.c_str(), program.c_str(), "--headless", "--frames", "2", "--data-dir", dataDir.c_str(), "--log",
          log.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << Read(log);
  EXPECT_NE(Read(log).find("assets: " + (share / "wellspring").string()), std::string::npos) << Read(log);
}

}  // namespace
}  // namespace ws
