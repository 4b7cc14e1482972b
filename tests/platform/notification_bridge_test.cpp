// The desktop notification bridge on a real store file: the pending reward kept until it is
// read and cleared (and across a restart until then), the texts it accepts at the door, what it
// writes to the log of a hostile text, and a second copy of the game on a read-only view of the
// store, which must neither pay nor take the reward the first copy will pay.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Log.h"
#include "platform/AndroidBridge.h"
#include "platform/NotificationBridge.h"
#include "platform/PreferenceStore.h"
#include "support/TestServices.h"

namespace ws {
namespace {

class NotificationBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestDataDir();
    PreferenceStore::SetCurrent(PreferenceStore::OpenInDir(dir.string()));
    AndroidBridges::Reset();
    InstallNotificationBridge();
    AndroidBridges::SetCurrentActivity(std::make_shared<DesktopActivity>());
  }
  void TearDown() override {
    AndroidBridges::Reset();
    PreferenceStore::SetCurrent(nullptr);
  }
  static std::string Read(AndroidObject& bridge) {
    return std::get<std::string>(bridge.Call("GetRewardData", {AndroidBridges::CurrentActivity()}));
  }
  static void Clear(AndroidObject& bridge) {
    bridge.Call("SetRewardData", {AndroidBridges::CurrentActivity(), std::string()});
  }
  std::filesystem::path dir;
};

TEST_F(NotificationBridgeTest, ARewardWaitsInTheDataFolderUntilItIsReadAndCleared) {
  ASSERT_TRUE(NotificationBridge::SetPendingReward("coin-500"));
  AndroidObjectPtr bridge = AndroidBridges::Create(kNotificationBridgeClass);
  ASSERT_TRUE(bridge);
  // A restart before the game took it: still there.
  PreferenceStore::SetCurrent(PreferenceStore::OpenInDir(dir.string()));
  EXPECT_EQ(Read(*bridge), "coin-500");
  Clear(*bridge);
  EXPECT_EQ(Read(*bridge), "");
  PreferenceStore::SetCurrent(PreferenceStore::OpenInDir(dir.string()));
  EXPECT_EQ(Read(*bridge), "") << "a cleared reward came back after a restart";
}

TEST_F(NotificationBridgeTest, OnlyShortTextsOfLettersDigitsAndDashesAreKept) {
  struct Case {
    std::string text;
    bool kept;
  };
  const Case cases[] = {{"coin-500", true},      {"pipe", true},          {"background", true},
                        {"coin-abc", true},      {"gem-5", true},         {std::string(64, 'a'), true},
                        {"", false},             {std::string(65, 'a'), false}, {"coin 500", false},
                        {"coin-5;rm -rf", false}, {"coin-5\n", false},     {"m\xC3\xBCnze-5", false},
                        {"../coin", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(NotificationBridge::LogExcerpt(c.text));
    PreferenceStore::Current().DeleteKey(NotificationBridge::kRewardKey);
    EXPECT_EQ(NotificationBridge::SetPendingReward(c.text), c.kept);
    EXPECT_EQ(PreferenceStore::Current().HasKey(NotificationBridge::kRewardKey), c.kept);
  }
}

TEST_F(NotificationBridgeTest, AHostileTextIsLoggedCutAndEscaped) {
  const std::string hostile = "\x1b[2J" + std::string(10000, 'x');
  EXPECT_EQ(NotificationBridge::LogExcerpt("coin-5\n\"x\""), "\"coin-5\\x0a\\x22x\\x22\"");
  const std::string excerpt = NotificationBridge::LogExcerpt(hostile);
  EXPECT_EQ(excerpt.find('\x1b'), std::string::npos);
  EXPECT_LT(excerpt.size(), 120u);
  EXPECT_NE(excerpt.find("(10004 bytes)"), std::string::npos) << excerpt;
  LogCapture log;
  EXPECT_FALSE(NotificationBridge::SetPendingReward(hostile));
  for (const LogLine& line : log.Lines()) EXPECT_LT(line.text.size(), 300u);
}

TEST_F(NotificationBridgeTest, ASecondCopyOnAReadOnlyStoreNeitherReadsNorTakesTheReward) {
  ASSERT_TRUE(NotificationBridge::SetPendingReward("coin-500"));
  PreferenceStore::SetCurrent(PreferenceStore::OpenReadOnly(dir.string(), "the game is already running"));
  AndroidObjectPtr bridge = AndroidBridges::Create(kNotificationBridgeClass);
  EXPECT_EQ(Read(*bridge), "");
  Clear(*bridge);
  EXPECT_FALSE(NotificationBridge::SetPendingReward("coin-900"));
  // The copy holding the folder still finds the reward as it was.
  PreferenceStore::SetCurrent(PreferenceStore::OpenInDir(dir.string()));
  EXPECT_EQ(Read(*bridge), "coin-500");
}

}  // namespace
}  // namespace ws
