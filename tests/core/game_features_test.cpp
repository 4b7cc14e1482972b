// The pacing of the play scene's interruptions, in the real game from its first scene: a real
// store file, the sandbox networks filling at once, wins and pauses made by taps. Interstitial
// requests are counted where they reach the screen (the sandbox presenter), which every request
// does here since every interstitial is loaded again at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdsFixture.h"
#include "content/AutoPlayer.h"
#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/GameFeatures.h"
#include "engine/host/HeadlessHost.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/UrlOpener.h"
#include "remote/RemoteSettingsManager.h"
#include "remote/RemoteSettingsSetup.h"
#include "screens/EndScreens.h"
#include "screens/MenuGamePlay.h"
#include "screens/PopupFreeGift.h"
#include "screens/PopupPause.h"
#include "screens/PopupRate.h"
#include "support/ScreenDriver.h"
#include "support/TestServices.h"

namespace ws::adstest {
namespace {

class PacingTest : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    PreferenceStore::OpenCurrent(TestDataDir().string());  // a real file, as the game's
  }

  // The remote settings the game runs with (no address: the built-in values, which a test may
  // change before the level opens).
  GameSettings& Settings() {
    if (!RemoteSettingsManager::Instance()) {
      InstallRemoteSettings(engine, TestDataDir().string(), {});
      engine.Step(1 / 60.0f);
    }
    return RemoteSettingsManager::Instance()->GameSettings;
  }

  // One frame with the SDKs' work done, as their thread would; an interstitial that reached the
  // screen is counted and closed at once.
  void Step() {
    scheduler->RunAll();
    host.Step();
    while (!presenter.open.empty()) {
      if (presenter.open.front().ad.format == AdFormat::Interstitial) ++interstitials;
      presenter.Close(AdOutcome::Finished);
    }
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) Step();
  }
  template <typename F>
  bool RunUntil(F done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Step();
    return done();
  }
  void Tap(const std::string& text) {
    std::string why;
    ASSERT_TRUE(TapButton(host, text, &why)) << why;
  }

  // The game as `--level 1` starts it: the first scene, then the play scene.
  void StartOnFirstLevel() {
    RegisterContent(engine);
    SetPlayStartLevel(0);
    engine.LoadScene(FirstSceneName());
    ASSERT_TRUE(RunUntil([] { return Showing<MenuGamePlay>(); }, 3)) << "the level never opened";
    Run(1.8f);  // the intro
  }
  // The free-gift popup, if it is up, is declined.
  void DeclineFreeGift() {
    if (!Showing<PopupFreeGift>()) return;
    Run(0.4f);
    Tap("No thanks");
    ASSERT_TRUE(RunUntil([] { return !PopupFreeGift::Instance(); }, 2));
  }
  // Wins the level by taps; returns with the level-complete screen up (game over raised).
  void Win() {
    SolveByTaps(host);
    ASSERT_TRUE(RunUntil([] { return Showing<MenuPreEndGame>(); }, 6)) << "no level-complete screen";
    Run(1.5f);
  }
  void GoToNextLevel() {
    if (Showing<PopupRate>()) {
      Tap("Later");
      ASSERT_TRUE(RunUntil([] { return !PopupRate::Instance(); }, 2));
    }
    Tap("Next");
    ASSERT_TRUE(RunUntil([] { return Showing<PopupEndGame>(); }, 2)) << "no end card";
    Run(0.5f);
    Tap("Next level");
    ASSERT_TRUE(RunUntil([] { return Showing<MenuGamePlay>() && !PopupEndGame::Instance(); }, 2));
    Run(0.7f);  // the free gift's half second, and the level's intro
    ASSERT_NO_FATAL_FAILURE(DeclineFreeGift());
    Run(1.2f);
  }
  void Pause() {
    host.Tap(ScreenPointOf(MenuGamePlay::Instance()->buttonPause->Object()));
    ASSERT_TRUE(RunUntil([] { return Showing<PopupPause>(); }, 1)) << "no pause popup";
    Run(0.4f);
  }
  void Resume() {
    Tap("Resume");
    ASSERT_TRUE(RunUntil([] { return !PopupPause::Instance(); }, 1));
    Run(0.3f);
  }

  HeadlessHost host{engine};
  int interstitials = 0;
};

struct WinCase {
  int playedBefore;               // "played_times" in the store before this visit
  std::vector<int> afterEachWin;  // interstitials requested so far, after each win
};

void PrintTo(const WinCase& c, std::ostream* out) { *out << "played_times " << c.playedBefore; }

class PacingWinsTest : public PacingTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(PacingWinsTest, WinsRequestTheEndInterstitialByThePlayedCount) {
  const WinCase& c = GetParam();
  PreferenceStore::Current().SetInt(PlayerPrefManager::kPlayedTimesKey, c.playedBefore);
  ASSERT_NO_FATAL_FAILURE(StartOnFirstLevel());
  for (size_t win = 0; win < c.afterEachWin.size(); ++win) {
    SCOPED_TRACE("win " + std::to_string(win + 1));
    ASSERT_NO_FATAL_FAILURE(Win());
    EXPECT_EQ(interstitials, c.afterEachWin[win]);
    EXPECT_FALSE(PopupRate::Instance()) << "the rating prompt comes after the fifth win";
    if (win + 1 < c.afterEachWin.size()) {
      ASSERT_NO_FATAL_FAILURE(GoToNextLevel());
    }
  }
  // Every level start was counted in the store.
  EXPECT_EQ(PlayerPrefManager::GetPlayedTimes(), c.playedBefore + static_cast<int>(c.afterEachWin.size()));
}

INSTANTIATE_TEST_SUITE_P(PlayedCounts, PacingWinsTest,
                         ::testing::Values(WinCase{0, {0, 1, 1}},    // a fresh store: every second win
                                           WinCase{15, {1, 2, 3}},   // 15 levels started: every win
                                           WinCase{13, {0, 1, 2}}),  // the second start makes 15
                         [](const auto& param) { return "played" + std::to_string(param.param.playedBefore); });

TEST_F(PacingTest, EveryThirdPauseRequestsAnInterstitial) {
  Settings().times_pause_show_ads = 3;
  ASSERT_NO_FATAL_FAILURE(StartOnFirstLevel());
  std::vector<int> afterEachPause;
  for (int pause = 1; pause <= 7; ++pause) {
    ASSERT_NO_FATAL_FAILURE(Pause());
    afterEachPause.push_back(interstitials);
    ASSERT_NO_FATAL_FAILURE(Resume());
  }
  EXPECT_EQ(afterEachPause, (std::vector<int>{0, 0, 1, 1, 1, 2, 2}));
}

struct SwitchCase {
  const char* name;
  bool disabled, rated;
  bool wantGift, wantRate;
  int wantEndInterstitials;
};

void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }

class PacingSwitchTest : public PacingTest, public ::testing::WithParamInterface<SwitchCase> {};

// is_disable_for_release stops the free gift, the rating prompt and the end interstitial, not
// the pause interstitial; a player who has rated is not prompted either. Every period is 1 here.
TEST_P(PacingSwitchTest, TheReleaseSwitchAndARatingStopTheirInterruptions) {
  const SwitchCase& c = GetParam();
  if (c.rated) PlayerPrefManager::SetRated();
  GameSettings& s = Settings();
  s.is_disable_for_release = c.disabled;
  s.times_play_show_free_gift = 1;
  s.times_play_show_rate = 1;
  s.times_play_show_ads = 1;
  s.times_pause_show_ads = 1;
  ASSERT_NO_FATAL_FAILURE(StartOnFirstLevel());
  EXPECT_EQ(Showing<PopupFreeGift>(), c.wantGift) << "the free gift after the first start";
  ASSERT_NO_FATAL_FAILURE(DeclineFreeGift());
  ASSERT_NO_FATAL_FAILURE(Pause());
  EXPECT_EQ(interstitials, 1) << "the pause interstitial is requested either way";
  ASSERT_NO_FATAL_FAILURE(Resume());
  ASSERT_NO_FATAL_FAILURE(Win());
  EXPECT_EQ(interstitials, 1 + c.wantEndInterstitials);
  EXPECT_EQ(Showing<PopupRate>(), c.wantRate);
}

INSTANTIATE_TEST_SUITE_P(Switches, PacingSwitchTest,
                         ::testing::Values(SwitchCase{"SwitchOff", false, false, true, true, 1},
                                           SwitchCase{"SwitchOn", true, false, false, false, 0},
                                           SwitchCase{"Rated", false, true, true, false, 1}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(PacingTest, TheFreeGiftOpensHalfASecondAfterEveryThirdLevelStartOfAVisit) {
  struct Starts {
    int n = 0;
    void On(const OnGameStart&) { ++n; }
  } starts;
  ASSERT_NO_FATAL_FAILURE(StartOnFirstLevel());
  EventManager::Instance().AddListener<OnGameStart>({&starts, &Starts::On});
  std::vector<int> giftFramesAfterStart;  // per restart: frames from the start to the popup, or -1
  for (int restart = 0; restart < 5; ++restart) {
    ASSERT_NO_FATAL_FAILURE(Pause());
    const int before = starts.n;
    Tap("Restart");
    ASSERT_TRUE(RunUntil([&] { return starts.n > before; }, 2)) << "the restart started no level";
    int frames = 0;
    while (frames < 60 && !PopupFreeGift::Instance()) {
      Step();
      ++frames;
    }
    giftFramesAfterStart.push_back(PopupFreeGift::Instance() ? frames : -1);
    ASSERT_NO_FATAL_FAILURE(DeclineFreeGift());
    Run(1.5f);
  }
  // Starts 2..6 of the visit: the third and the sixth open the popup, 30 frames (0.5 s) later.
  EXPECT_EQ(giftFramesAfterStart, (std::vector<int>{-1, 30, -1, -1, 30}));
}

// Game time runs on under the pause popup: a free gift falling due while it is up waits for it
// to close instead of opening over it.
TEST_F(PacingTest, AFreeGiftDueUnderThePausePopupOpensWhenItCloses) {
  ASSERT_NO_FATAL_FAILURE(StartOnFirstLevel());
  for (int restart = 0; restart < 2; ++restart) {  // starts 2 and 3 of the visit
    host.Tap(ScreenPointOf(MenuGamePlay::Instance()->buttonPause->Object()));
    ASSERT_TRUE(RunUntil([] { return Showing<PopupPause>(); }, 1));
    Tap("Restart");
    ASSERT_TRUE(RunUntil([] { return !PopupPause::Instance(); }, 2));
    if (restart == 0) Run(1.5f);
  }
  // Start 3: pause at once, before its half second is over.
  host.Tap(ScreenPointOf(MenuGamePlay::Instance()->buttonPause->Object()));
  ASSERT_TRUE(RunUntil([] { return Showing<PopupPause>(); }, 1));
  Run(1.5f);
  EXPECT_FALSE(PopupFreeGift::Instance()) << "the free gift opened over the pause popup";
  ASSERT_NO_FATAL_FAILURE(Resume());
  EXPECT_TRUE(RunUntil([] { return Showing<PopupFreeGift>(); }, 1)) << "the free gift never opened";
}

TEST_F(PacingTest, GoToStoreOpensThisAppsStorePageThroughTheUrlOpener) {
  UrlOpener::ClearRecorded();
  EXPECT_TRUE(GameFeatures::GoToStore());
  ASSERT_EQ(UrlOpener::Recorded().size(), 1u);
  EXPECT_EQ(UrlOpener::Recorded()[0].back(), "market://details?id=com.wellspring.game");
}

}  // namespace
}  // namespace ws::adstest
