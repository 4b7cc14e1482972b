// `wellspring --notification-reward TEXT` in real processes of the game on one data folder: the
// reward is paid once, on the first home screen of the start that was given it, and the next
// start pays the welcome bonus instead; a text the generator refuses is logged and pays nothing
// (the welcome popup opens as without one); a text refused at the door stops the start with
// exit code 2 before anything is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/NotificationBridge.h"
#include "platform/PreferenceStore.h"
#include "support/ChildProcess.h"
#include "support/TestServices.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

class NotificationRewardRun : public ::testing::Test {
 protected:
  void SetUp() override { dir = TestDataDir(); }

  // Runs the game binary headless past its first home screen; returns its exit code. Its log
  // goes to `log`, its stderr to stderr.txt.
  int Start(const std::vector<std::string>& extra, const std::string& log) {
    std::vector<std::string> args = {WELLSPRING_GAME_BINARY, "--headless", "--frames", "240", "--seed", "3",
                                     "--data-dir", (dir / "data").string(), "--log", (dir / log).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunChildProcess(std::move(args), (dir / "stderr.txt").string());
  }
  std::string Text(const std::string& name) const {
    std::ifstream in(dir / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int Coins() const {
    return PreferenceStore::OpenReadOnly((dir / "data").string())->GetInt("Currency_Coin", -1);
  }
  fs::path dir;
};

TEST_F(NotificationRewardRun, ACoinRewardIsPaidOnceAndTheNextStartPaysTheWelcomeBonusInstead) {
  ASSERT_EQ(Start({"--notification-reward", "coin-500"}, "first.log"), 0) << Text("stderr.txt");
  const std::string first = Text("first.log");
  EXPECT_NE(first.find("notification: paid the reward \"coin-500\""), std::string::npos) << first;
  EXPECT_EQ(first.find("welcome: "), std::string::npos) << "the welcome popup opened with a reward paid";
  EXPECT_EQ(Coins(), 500);

  ASSERT_EQ(Start({}, "second.log"), 0) << Text("stderr.txt");
  const std::string second = Text("second.log");
  EXPECT_EQ(second.find("paid the reward"), std::string::npos) << "the reward was paid twice";
  EXPECT_NE(second.find("welcome: 2000 coins paid"), std::string::npos) << second;
  EXPECT_EQ(Coins(), 2500);
}

TEST_F(NotificationRewardRun, ARefusedTextPaysNothingAndATextRefusedAtTheDoorStopsTheStart) {
  ASSERT_EQ(Start({"--notification-reward", "coin-99999999999"}, "big.log"), 0) << Text("stderr.txt");
  const std::string big = Text("big.log");
  EXPECT_NE(big.find("Error when handle notification reward: \"coin-99999999999\""), std::string::npos) << big;
  EXPECT_EQ(Coins(), 2000);  // the welcome bonus alone

  EXPECT_EQ(Start({"--notification-reward", "coin-5;touch x"}, "door.log"), 2);
  EXPECT_NE(Text("stderr.txt").find("--notification-reward needs 1 to 64 letters, digits and '-'"), std::string::npos)
      << Text("stderr.txt");
  EXPECT_EQ(Coins(), 2000);
  EXPECT_FALSE(PreferenceStore::OpenReadOnly((dir / "data").string())->HasKey(NotificationBridge::kRewardKey));
}

}  // namespace
}  // namespace ws
