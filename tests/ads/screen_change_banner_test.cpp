// Leaving a level keeps the advert the next screen asks for: every dialog takes the adverts down
// when it closes, so a screen change that opened the new screen before closing the old ones would
// leave the new screen without its advert. The real game from its first scene, by taps, with the
// sandbox networks filling at once: pause -> Levels (native card), end card -> Home and Escape
// (banner), Next after the last level -> home (banner).
#include "AdsFixture.h"

#include "content/AutoPlayer.h"
#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/GameFeatures.h"
#include "core/LevelManager.h"
#include "engine/host/HeadlessHost.h"
#include "foundation/CurrencySystem.h"
#include "foundation/GameConstants.h"
#include "foundation/PlayerPrefManager.h"
#include "screens/EndScreens.h"
#include "screens/LevelSelection.h"
#include "screens/MenuChooseLevel.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"
#include "screens/PopupPause.h"
#include "screens/PopupReceiveCoinCongrat.h"
#include "support/ScreenDriver.h"

namespace ws::adstest {
namespace {

class ScreenChangeAdvertTest : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    RemoteAdValues remote;  // one native placement per network, as the game's settings have
    remote.AdmobNatives.Set("default", "ws-admob-native-0001");
    remote.FacebookNatives.Set("default", "ws-fb-native-0001");
    SetRemoteAdValuesStandIn(remote);
    GameConfigs::SetSplashShowed(true);  // home was shown earlier in the run: it asks for a banner
  }

  // Frames with the sandbox's SDK work done between them, as its thread would.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      scheduler->RunAll();
      host.Step();
    }
  }
  template <typename F>
  bool RunUntil(F done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) {
      scheduler->RunAll();
      host.Step();
    }
    return done();
  }
  void Tap(const std::string& text) {
    std::string why;
    ASSERT_TRUE(TapButton(host, text, &why)) << why;
  }

  // The game as `--level N` starts it: the first scene, then the play scene on that level.
  void StartOnLevel(int index) {
    RegisterContent(engine);
    SetPlayStartLevel(index);
    engine.LoadScene(FirstSceneName());
    ASSERT_TRUE(RunUntil([] { return Showing<MenuGamePlay>(); }, 3)) << "the level never opened";
    Run(1.8f);  // the intro
  }
  // Solves the board by taps and goes on to the end card, whose banner comes after 0.25 s.
  void SolveToTheEndCard() {
    SolveByTaps(host);
    ASSERT_TRUE(RunUntil([] { return Showing<MenuPreEndGame>(); }, 6)) << "no level-complete screen";
    Run(1.5f);
    Tap("Next");
    ASSERT_TRUE(RunUntil([] { return Showing<PopupEndGame>(); }, 2)) << "no end card";
    Run(0.5f);
    ASSERT_TRUE(BannerUp()) << "the end card asks for a banner";
  }
  void PlayFromHome() {
    Tap("PLAY");
    ASSERT_TRUE(RunUntil([] { return Showing<MenuGamePlay>(); }, 2));
    Run(1.8f);
  }
  bool BannerUp() const { return !presenter.banners.empty(); }
  // Home is up, the old screens have gone, and so has the board.
  void ExpectHomeWithItsBanner() {
    ASSERT_TRUE(RunUntil([] { return Showing<MenuHome>() && !PopupEndGame::Instance(); }, 2)) << "home never opened";
    Run(0.5f);
    EXPECT_FALSE(Showing<MenuGamePlay>());
    EXPECT_TRUE(BannerUp()) << "closing the old screens took down the banner home asked for";
  }

  HeadlessHost host{engine};
};

TEST_F(ScreenChangeAdvertTest, LeavingALevelKeepsTheAdvertTheNextScreenAsksFor) {
  GameFeatures::SetPacingEnabled(false);  // the free gift, rating and interstitial pacing has tests of its own
  ASSERT_NO_FATAL_FAILURE(StartOnLevel(0));
  {
    SCOPED_TRACE("pause, then Levels");
    host.Tap(ScreenPointOf(MenuGamePlay::Instance()->buttonPause->Object()));
    ASSERT_TRUE(RunUntil([] { return Showing<PopupPause>(); }, 1));
    Run(0.5f);
    ASSERT_TRUE(presenter.nativeVisible) << "the pause asks for a native advert";
    Tap("Levels");
    ASSERT_TRUE(RunUntil([] { return Showing<MenuChooseLevel>() && !PopupPause::Instance(); }, 2));
    Run(0.5f);
    EXPECT_FALSE(Showing<MenuGamePlay>());
    EXPECT_TRUE(presenter.nativeVisible) << "closing the pause took down the level pages' native advert";
    EXPECT_TRUE(LevelManager::Instance()->allPipes.empty());
  }
  {
    SCOPED_TRACE("end card, then Home");
    Tap("1");
    ASSERT_TRUE(RunUntil([] { return Showing<MenuGamePlay>(); }, 2));
    Run(1.8f);
    ASSERT_NO_FATAL_FAILURE(SolveToTheEndCard());
    Tap("Home");
    ASSERT_NO_FATAL_FAILURE(ExpectHomeWithItsBanner());
    EXPECT_TRUE(LevelManager::Instance()->allPipes.empty());  // Home cleans the board
  }
  {
    SCOPED_TRACE("end card, then Escape");
    ASSERT_NO_FATAL_FAILURE(PlayFromHome());
    ASSERT_NO_FATAL_FAILURE(SolveToTheEndCard());
    host.Back();
    ASSERT_NO_FATAL_FAILURE(ExpectHomeWithItsBanner());
  }
  {
    SCOPED_TRACE("Next after the last level");
    const int last = static_cast<int>(LevelManager::Instance()->levels.size()) - 1;
    PlayerPrefManager::Instance().SetUnlockedLevel(last);  // PLAY opens the newest level: the last
    ASSERT_NO_FATAL_FAILURE(PlayFromHome());
    ASSERT_EQ(PlayerPrefManager::Instance().GetSelectedLevel(), last);
    ASSERT_NO_FATAL_FAILURE(SolveToTheEndCard());
    Tap("Next level");
    ASSERT_NO_FATAL_FAILURE(ExpectHomeWithItsBanner());
    EXPECT_EQ(PlayerPrefManager::Instance().GetSelectedLevel(), 0);
  }
}

// --level N goes through the first scene, so the advert managers exist and the double-coin offer
// pays; and it counts level N as reached, so winning it unlocks N + 1 on the level pages.
TEST_F(ScreenChangeAdvertTest, ALevelOpenedAtStartHasItsAdvertsAndWinningItUnlocksTheNext) {
  PlayerPrefManager::Instance().SetUnlockedLevel(0);
  ASSERT_NO_FATAL_FAILURE(StartOnLevel(19));
  ASSERT_NE(AdManager::Instance(), nullptr);
  EXPECT_EQ(PlayerPrefManager::Instance().GetSelectedLevel(), 19);
  EXPECT_EQ(PlayerPrefManager::Instance().GetUnlockedLevel(), 19);

  const int before = CurrencySystem::GetCurrency(CurrencyType::Currency_Coin);
  MenuGamePlay::Instance()->panelDoubleCoin->Show(250);  // as a broken ice block does
  Run(0.6f);
  Tap("\xC3\x97" "2");
  RunUntil([&] { return !presenter.open.empty(); }, 1);
  ASSERT_EQ(presenter.open.size(), 1u) << "the offer showed no rewarded advert";
  presenter.Close(AdOutcome::Finished);
  Run(0.6f);
  EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), before + 250);
  ASSERT_TRUE(Showing<PopupReceiveCoinCongrat>()) << "the doubled coins were not announced";
  Tap("Claim");  // the announcement covers the board until it is claimed
  ASSERT_TRUE(RunUntil([] { return !Showing<PopupReceiveCoinCongrat>(); }, 1));

  ASSERT_NO_FATAL_FAILURE(SolveToTheEndCard());
  EXPECT_EQ(PlayerPrefManager::Instance().GetUnlockedLevel(), 20);
  Tap("Home");
  ASSERT_TRUE(RunUntil([] { return Showing<MenuHome>(); }, 2));
  Tap("Levels");
  ASSERT_TRUE(RunUntil([] { return Showing<MenuChooseLevel>(); }, 2));
  Run(0.6f);
  // Locked levels keep their (pressable, shaking) buttons: ask the level buttons themselves.
  auto locked = [](int number) {
    for (UIButtonLevel* b : Engine::Current().FindObjectsOfType<UIButtonLevel>())
      if (b->levelIndex == number - 1) return b->locked;
    return true;
  };
  EXPECT_FALSE(locked(21)) << "level 21 is still locked";
  EXPECT_TRUE(locked(22));
}

// Progress is only raised: a level below the player's newest opens without locking anything.
TEST_F(ScreenChangeAdvertTest, ALevelOpenedAtStartNeverLowersTheProgress) {
  PlayerPrefManager::Instance().SetUnlockedLevel(40);
  ASSERT_NO_FATAL_FAILURE(StartOnLevel(4));
  EXPECT_EQ(PlayerPrefManager::Instance().GetSelectedLevel(), 4);
  EXPECT_EQ(PlayerPrefManager::Instance().GetUnlockedLevel(), 40);
}

}  // namespace
}  // namespace ws
