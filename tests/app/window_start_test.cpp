// A window start of the real game binary (SDL's dummy video driver) on a new data folder and
// then on the same folder again: the first run's store is created while the window shows its
// first frame, so nothing may read or write the store before it is installed. A read before it
// would find no store and use one in memory, and whatever was written there would be gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/PreferenceStore.h"
#include "support/ChildProcess.h"
#include "support/TestServices.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

class WindowStart : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestDataDir();
    // Half a second of the window, then closed as a player closes it.
    std::ofstream(dir / "quit.replay") << "30 quit\n";
  }

  // One window run of the game; returns its exit code, its log in `log`.
  int Start(const std::string& log) {
    std::vector<std::string> args = {WELLSPRING_GAME_BINARY, "--seed", "3", "--data-dir", (dir / "data").string(),
                                     "--replay", (dir / "quit.replay").string(), "--log", (dir / log).string()};
    return RunChildProcess(std::move(args));
  }

  std::string Text(const std::string& name) const {
    std::ifstream in(dir / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir;
};

TEST_F(WindowStart, AFirstRunsStoreIsTheOneItsStartWritesAndTheNextStartReadsIt) {
  fs::create_directories(dir / "data");
  ASSERT_EQ(Start("first.log"), 0) << Text("first.log");
  const std::string first = Text("first.log");
  if (first.find("window: first frame drawn") == std::string::npos)
    GTEST_SKIP() << "no window on this machine: " << first;
  EXPECT_NE(first.find("preferences: created"), std::string::npos) << first;
  EXPECT_EQ(first.find("no store was opened"), std::string::npos) << "the store was read before it was installed";
  // The first scene's managers grant the free pipes the frame after the first one.
  const std::string file = (dir / "data").string();
  EXPECT_TRUE(PreferenceStore::OpenReadOnly(file)->HasKey("pipe_bought_keys")) << first;

  ASSERT_EQ(Start("second.log"), 0) << Text("second.log");
  const std::string second = Text("second.log");
  EXPECT_NE(second.find("preferences: opened"), std::string::npos) << second;
  EXPECT_EQ(second.find("no store was opened"), std::string::npos);
  EXPECT_EQ(second.find("Unlock item"), std::string::npos) << "the free items were granted again: " << second;
}

}  // namespace
}  // namespace ws
