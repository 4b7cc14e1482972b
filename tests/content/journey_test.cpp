// A new player's journey through the real game, by taps on the screen only: the first scene and
// its loading panel, home, the level page, three levels solved through the pre-end screen and the
// end popup, then a fresh start on the same data folder that finds the progress. A second journey
// uses the paid cleaner, pauses and resumes, and breaks the first coin ice block (level 4).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <string>

#include "content/AutoPlayer.h"
#include "content/Content.h"
#include "core/BlockerIceCoin.h"
#include "core/GameFeatures.h"
#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "foundation/CurrencySystem.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/EndScreens.h"
#include "screens/MenuChooseLevel.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"
#include "screens/PopupPause.h"
#include "support/GameDataTest.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

class JourneyTest : public GameDataTest {
 protected:
  // The game from its first scene to the home screen.
  void StartToHome(Engine& engine, HeadlessHost& host) {
    engine.Rng().Seed(7);
    RegisterContent(engine);
    engine.LoadScene(FirstSceneName());
    host.RunSeconds(0.5f);
    ASSERT_FALSE(Showing<MenuHome>());  // still loading
    ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuHome>(); }, 5)) << "the home screen never opened";
    std::string why;
    ASSERT_TRUE(CloseWelcomePopup(host, &why)) << why;
  }

  void Tap(HeadlessHost& host, const std::string& text) {
    std::string why;
    ASSERT_TRUE(TapButton(host, text, &why)) << why;
  }

  // Solves the level on the board by taps and goes through the end screens to the next level.
  void SolveAndGoNext(HeadlessHost& host, int levelNumber) {
    SCOPED_TRACE("level " + std::to_string(levelNumber));
    ASSERT_TRUE(Showing<MenuGamePlay>());
    SolveByTaps(host);
    ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuPreEndGame>(); }, 6)) << "no pre-end screen";
    host.RunSeconds(1.5f);  // stars and coins
    Tap(host, "Next");
    ASSERT_TRUE(RunUntil(host, [] { return Showing<PopupEndGame>(); }, 2)) << "no end popup";
    host.RunSeconds(0.5f);
    Tap(host, "Next level");
    ASSERT_TRUE(RunUntil(host, [] { return !Showing<PopupEndGame>(); }, 2));
    host.RunSeconds(0.5f);
  }

};

TEST_F(JourneyTest, ANewPlayerLoadsPicksLevelOneSolvesThreeLevelsAndFindsTheProgressAfterARestart) {
  GameFeatures::SetPacingEnabled(false);  // the free gift, rating and interstitial pacing has tests of its own
  const int reward = RemoteSettingsManager::Settings().coin_reward_per_level;
  const int welcome = 2000;  // the welcome popup of the first run, closed by StartToHome
  {
    Engine engine;
    HeadlessHost host(engine);
    StartToHome(engine, host);
    EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), welcome);
    Shot(host, "journey-home");
    // Nothing moves on home once it has settled: the game asks for no frames at all (the window
    // then sleeps). The music is made on a worker meanwhile, so this may take real time.
    host.RunSeconds(1);
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (engine.WantsFrames() && std::chrono::steady_clock::now() < giveUp) {
      host.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(engine.WantsFrames()) << "something keeps animating on an unchanging home screen";
    Tap(host, "Levels");
    ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuChooseLevel>(); }, 2));
    host.RunSeconds(0.6f);
    Shot(host, "journey-levels-fresh");
    Tap(host, "2");  // locked: its number shows, and a tap opens nothing
    host.RunFrames(2);
    EXPECT_TRUE(Showing<MenuChooseLevel>());
    Tap(host, "1");
    ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuGamePlay>(); }, 2));
    EXPECT_FALSE(Showing<MenuChooseLevel>());
    for (int n = 1; n <= 3; ++n) {
      ASSERT_NO_FATAL_FAILURE(SolveAndGoNext(host, n));
      EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), welcome + reward * n);
      EXPECT_EQ(PlayerPrefManager::Instance().GetUnlockedLevel(), n);
      EXPECT_EQ(PlayerPrefManager::Instance().GetSelectedLevel(), n);
    }
    EXPECT_EQ(PlayerPrefManager::Instance().GetSelectedPage(), 0);
    EXPECT_TRUE(Showing<MenuGamePlay>());
  }
  // A new run on the same data folder: the progress is there and level 4 can be played.
  PreferenceStore::OpenCurrent(dir.string());
  EXPECT_EQ(PlayerPrefManager::Instance().GetUnlockedLevel(), 3);
  EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), welcome + reward * 3);
  Engine engine;
  HeadlessHost host(engine);
  StartToHome(engine, host);
  Tap(host, "Levels");
  ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuChooseLevel>(); }, 2));
  host.RunSeconds(0.6f);
  Shot(host, "journey-levels-after-three");
  Tap(host, "5");  // still locked
  host.RunFrames(2);
  EXPECT_TRUE(Showing<MenuChooseLevel>());
  Tap(host, "4");
  ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuGamePlay>(); }, 2));
  EXPECT_EQ(PlayerPrefManager::Instance().GetSelectedLevel(), 3);
}

// The coin ice block on the board now, if any.
BlockerIceCoin* IceBlock() {
  auto blocks = Engine::Current().FindObjectsOfType<BlockerIceCoin>();
  return blocks.empty() ? nullptr : blocks.front();
}

TEST_F(JourneyTest, APlayerBreaksAnIceBlockPausesAndResumesAndPaysForTheCleaner) {
  GameFeatures::SetPacingEnabled(false);  // the free gift, rating and interstitial pacing has tests of its own
  const GameSettings& settings = RemoteSettingsManager::Settings();
  Engine engine;
  HeadlessHost host(engine);
  StartToHome(engine, host);
  Tap(host, "Levels");
  ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuChooseLevel>(); }, 2));
  host.RunSeconds(0.6f);
  Tap(host, "1");
  ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuGamePlay>(); }, 2));

  // Level 1 teaches the tiles: no ice, though it has empty cells.
  host.RunSeconds(1);
  EXPECT_EQ(IceBlock(), nullptr);

  // Pause: the board takes no taps until Resume.
  ASSERT_TRUE(MenuGamePlay::Instance()->buttonPause);
  host.Tap(ScreenPointOf(MenuGamePlay::Instance()->buttonPause->Object()));
  ASSERT_TRUE(RunUntil(host, [] { return Showing<PopupPause>(); }, 1));
  Shot(host, "journey-paused");
  Tap(host, "Resume");
  ASSERT_TRUE(RunUntil(host, [] { return !Showing<PopupPause>(); }, 1));
  ASSERT_NO_FATAL_FAILURE(SolveAndGoNext(host, 1));
  const int afterOne = 2000 + settings.coin_reward_per_level;  // the welcome coins and level 1's
  EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), afterOne);

  // Level 2 has nothing off its path: the cleaner is greyed and a tap on it takes nothing.
  EXPECT_EQ(FindButton("Clean"), nullptr);
  host.Tap(ScreenPointOf(MenuGamePlay::Instance()->buttonHint->Object()));
  host.RunFrames(30);
  EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), afterOne);
  ASSERT_NO_FATAL_FAILURE(SolveAndGoNext(host, 2));
  // Level 3 has spare tiles: the cleaner charges once.
  const int afterTwo = CurrencySystem::GetCurrency(CurrencyType::Currency_Coin);
  ASSERT_GE(afterTwo, settings.cost_hint);
  Tap(host, "Clean");
  host.RunFrames(30);
  EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), afterTwo - settings.cost_hint);
  EXPECT_EQ(FindButton("Clean"), nullptr);  // once a level
  ASSERT_NO_FATAL_FAILURE(SolveAndGoNext(host, 3));
  EXPECT_EQ(PlayerPrefManager::Instance().GetUnlockedLevel(), 3);
  const int afterThree = afterTwo - settings.cost_hint + settings.coin_reward_per_level;
  EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), afterThree);

  // Level 4 brings the first ice block at once, with its caption. Four taps break it.
  ASSERT_TRUE(RunUntil(host, [] { return IceBlock() != nullptr; }, 1)) << "no ice block";
  host.RunSeconds(0.3f);  // it has popped in
  Shot(host, "journey-first-ice");
  int iceCoins = IceBlock()->coin;
  EXPECT_EQ(iceCoins, RemoteSettingsManager::Instance() ? RemoteSettingsManager::Instance()->GetBigestCoin() : 250);
  Vec2 at = IceBlock()->Object().Position().xy();
  for (int tap = 0; tap < 4; ++tap) {
    ASSERT_NE(IceBlock(), nullptr) << "broke after " << tap << " taps";
    host.TapWorld(at);
    host.RunFrames(15);
  }
  EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), afterThree + iceCoins);
  host.RunSeconds(0.6f);  // the double-coin offer slides in
  Shot(host, "journey-double-coin");
  EXPECT_EQ(MenuGamePlay::Instance()->panelDoubleCoin->bonusCoin, iceCoins);
  Tap(host, "\xC3\x97");  // no thanks
  host.RunSeconds(0.6f);
  ASSERT_NO_FATAL_FAILURE(SolveAndGoNext(host, 4));
  EXPECT_EQ(PlayerPrefManager::Instance().GetUnlockedLevel(), 4);
}

}  // namespace
}  // namespace ws
