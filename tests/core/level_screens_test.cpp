// The screens around a level in the real play scene: the in-level screen's labels, intro and
// paid cleaner, the double-coin offer, the pre-end screen's payment and progress, the end
// popup's next / replay / home, the pause popup's restart and home, and the end screenshot.
#include <gtest/gtest.h>

#include <string>

#include "ads/AdManager.h"
#include "ads/BaseAdNetwork.h"
#include "content/AdsContent.h"
#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/GameFeatures.h"
#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "foundation/CurrencySystem.h"
#include "foundation/EventManager.h"
#include "foundation/GenericDelegate.h"
#include "foundation/PlayStates.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"
#include "screens/EndScreens.h"
#include "screens/MenuChooseLevel.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"
#include "screens/PopupNotEnoughCoin.h"
#include "screens/PopupPause.h"

namespace ws {
namespace {

using PieStates = GenericDelegate<ThePieState::PIESTATE>;
using MenuStates = GenericDelegate<MenuGamePlayState::MENU_STATE>;

// Counts what the screens announce. Play registers it by address with the two global senders, and
// TearDown takes it off them before the fixture's members are destroyed.
struct Heard {
  int clears = 0, gameOvers = 0;
  // The comparison adds 1 for CLEAR and 0 for every other pie state, so the count rises only when
  // the cleaner's signal goes out.
  void OnPie(ThePieState::PIESTATE s) { clears += s == ThePieState::PIESTATE::CLEAR; }
  void OnOver(const OnGameOver&) { ++gameOvers; }
};

// A rewarded-advert network that keeps the callback for the test to answer.
class HeldRewardNetwork : public BaseAdNetwork {
 public:
  // Empty until an advert is asked for. A test moves the callback out before calling it, so
  // finding it filled again proves that a new request was made.
  RewardCallback pending;
  // Returning true reports the advert as started without giving an outcome; the reward stays
  // undecided until the test calls the kept callback with true or false.
  bool ShowReward(RewardCallback onComplete) override {
    pending = std::move(onComplete);
    return true;
  }
};

// Bare stand-ins for the screens other parts of the game draw, so that opening them can be seen.
template <typename T>
void RegisterBareScreen(Engine& e, const char* name) {
  e.RegisterTemplate(name, [](SceneObject& root) {
    root.AddComponent<Canvas>();
    root.AddComponent<T>();
  }, std::type_index(typeid(T)));
}

// Runs the real play scene on a headless host. The event manager, the two state delegates and the
// preference store are reached through statics and outlive a test, so SetUp resets them, while
// engine, host and counters are new for each test.
class LevelScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventManager::Instance().RemoveAllListeners();
    PieStates::TheEvent().Clear();
    MenuStates::TheEvent().Clear();
    // A fresh store in memory, so coins, unlocked levels and the selected page written by one test
    // are not seen by the next.
    PreferenceStore::SetCurrent(PreferenceStore::InMemory());
    // A fixed seed makes what is drawn from the engine's generator repeat from run to run.
    engine.Rng().Seed(7);
    RegisterContent(engine);
    RegisterBareScreen<PopupNotEnoughCoin>(engine, "PopupNotEnoughCoin");
    RegisterBareScreen<MenuHome>(engine, "MenuHome");
    RegisterBareScreen<MenuChooseLevel>(engine, "MenuChooseLevel");
  }
  void TearDown() override {
    EventManager::Instance().RemoveAllListeners();
    PieStates::TheEvent().Clear();
    MenuStates::TheEvent().Clear();
  }

  // The play scene on a 0-based level index, its tiles scrambled and the intro running.
  void Play(int index) {
    // The start level has to be set before the scene is loaded, because LoadScene is given only
    // the scene's name.
    SetPlayStartLevel(index);
    engine.LoadScene(kPlaySceneName);
    host.RunFrames(2);
    // The counters are attached after the load and its two frames, so signals raised while the
    // scene starts are not counted and both counts begin at zero.
    PieStates::TheEvent().Add({&heard, &Heard::OnPie});
    EventManager::Instance().AddListener<OnGameOver>({&heard, &Heard::OnOver});
    ASSERT_NE(MenuGamePlay::Instance(), nullptr);
  }
  static int Coins() { return CurrencySystem::GetCurrency(CurrencyType::Currency_Coin); }
  // Currency is changed only by adding, so the difference is added, which may be negative: going
  // from 350 coins to 100 adds -250.
  static void SetCoins(int n) { CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, n - Coins()); }
  static PlayerPrefManager& Prefs() { return PlayerPrefManager::Instance(); }
  static int LevelCount() { return static_cast<int>(LevelManager::Instance()->levels.size()); }
  // Turns a position measured from the centre with y upwards into a tap point measured from the
  // top-left with y downwards, on a 540 by 960 screen. A button at (100, 200) is tapped at (370,
  // 280), and one at the centre at (270, 480).
  Vec2 ScreenCentreOf(Button* b) {  // where a player taps a button
    Vec2 p = b->Object().Position().xy();
    return {p.x + 270, 480 - p.y};
  }
  // Goes through the host's input rather than calling the handler, so a locked button is tested
  // too. The frame gives the tap time to be handled.
  void TapCleaner() {
    host.Tap(ScreenCentreOf(MenuGamePlay::Instance()->buttonHint.Get()));
    host.RunFrames(1);
  }

  // The order of these members matters: the host is built on the engine and, since destruction
  // runs backwards, goes before it.
  Engine engine;
  HeadlessHost host{engine};
  Heard heard;
};

// Each case sets its own selected and unlocked level, starts from 100 coins and expects the 250
// reward. With 24 levels to a page, unlocking index 24 gives page 24 / 24 = 1, while index 5 stays
// on page 0. The replay case follows one that left the page at 1, so its 0 is not a leftover.
TEST_F(LevelScreensTest, ThePreEndScreenPaysEverySolvedLevelAndUnlocksOnlyFromTheFrontier) {
  struct Case {
    int selected, unlocked;
    int wantUnlocked, wantPage;
  } cases[] = {
      {4, 4, 5, 0},    // the newest level
      {23, 23, 24, 1}, // the last of the first page: the page turns
      {2, 7, 7, 0},    // replaying an older level: paid again, nothing unlocked
  };
  Play(0);
  for (const Case& c : cases) {
    SCOPED_TRACE("selected " + std::to_string(c.selected) + " unlocked " + std::to_string(c.unlocked));
    Prefs().SetSelectedLevel(c.selected);
    Prefs().SetUnlockedLevel(c.unlocked);
    SetCoins(100);
    // The count runs on across the cases, so each one checks for exactly one more game-over than
    // before.
    int overs = heard.gameOvers;
    MenuPreEndGame::Show();
    EXPECT_EQ(Prefs().GetUnlockedLevel(), c.wantUnlocked);
    EXPECT_EQ(Prefs().GetSelectedPage(), c.wantPage);
    EXPECT_EQ(Coins(), 350);
    EXPECT_EQ(heard.gameOvers, overs + 1);
    ASSERT_NE(MenuPreEndGame::Instance(), nullptr);
    EXPECT_EQ(MenuPreEndGame::Instance()->labelCoin->text, "250");
    MenuPreEndGame::Hide();
    host.RunFrames(1);
  }
}

TEST_F(LevelScreensTest, TheLevelLabelAndTheIntroCountFromOneAndTheIntroGoesAway) {
  Play(0);
  MenuGamePlay* m = MenuGamePlay::Instance();
  EXPECT_EQ(m->labelLevel->text, "LV.1");
  Label* emblemLabel = m->avatarReady->GetComponentInChildren<Label>(true);
  ASSERT_NE(emblemLabel, nullptr);
  EXPECT_EQ(emblemLabel->text, "Level-1");
  EXPECT_TRUE(m->panelReady->Object().ActiveSelf());
  host.RunSeconds(1.8f);
  EXPECT_FALSE(m->panelReady->Object().ActiveSelf());

  // Index 11 reads as level 12. The same screen is reused, so the pointers taken above are still
  // the ones to check.
  MenuGamePlay::Show(11);
  EXPECT_EQ(m->labelLevel->text, "LV.12");
  EXPECT_EQ(emblemLabel->text, "Level-12");
  EXPECT_TRUE(m->panelReady->Object().ActiveSelf());
  // Being active is not enough: the panel must also be back at full opacity, whatever the finished
  // intro left it at.
  EXPECT_FLOAT_EQ(m->panelReady->Alpha(), 1);
}

TEST_F(LevelScreensTest, TheCleanerChargesOncePerLevelAndShowsItsPriceGrouped) {
  Play(2);  // level 3 has spare tiles off its path
  MenuGamePlay* m = MenuGamePlay::Instance();
  EXPECT_EQ(m->labelHintCost->text, "500");
  SetCoins(1500);
  TapCleaner();
  EXPECT_EQ(Coins(), 1000);
  EXPECT_EQ(heard.clears, 1);
  EXPECT_FALSE(m->buttonHint->interactable);
  // A direct call bypasses the button's interactable flag, so the method itself has to remember
  // that the cleaner was used.
  m->CleanDecoyPipes();  // even called directly, the second use in this level does nothing
  TapCleaner();
  EXPECT_EQ(Coins(), 1000);
  EXPECT_EQ(heard.clears, 1);

  MenuGamePlay::Show(2);  // the level is shown again: the cleaner is back
  LevelManager::Instance()->LoadLevel(LevelManager::Instance()->levels[2]);
  EXPECT_TRUE(m->buttonHint->interactable);
  TapCleaner();
  // A second charge of 500 in the same test, 1000 down to 500, shows that the limit is per level
  // and not per session.
  EXPECT_EQ(Coins(), 500);
  EXPECT_EQ(heard.clears, 2);
}

TEST_F(LevelScreensTest, TheCleanerWithTooFewCoinsChangesNothingAndOpensTheNotEnoughCoinsPopup) {
  Play(2);
  LogCapture log;
  // One coin below the price of 500, the largest amount that must still be refused.
  SetCoins(499);
  size_t tiles = LevelManager::Instance()->allPipes.size();
  TapCleaner();
  EXPECT_EQ(Coins(), 499);
  EXPECT_EQ(heard.clears, 0);
  EXPECT_NE(PopupNotEnoughCoin::Instance(), nullptr);
  EXPECT_TRUE(log.Contains("Not enough coin"));
  EXPECT_TRUE(MenuGamePlay::Instance()->buttonHint->interactable);  // may be tried again
  // A few frames pass before the tiles are counted, so a removal that comes late would be noticed
  // too.
  host.RunFrames(5);
  EXPECT_EQ(LevelManager::Instance()->allPipes.size(), tiles);
}

TEST_F(LevelScreensTest, TheCleanerChargesNothingFromTheWinUntilTheNextLevelStarts) {
  Play(2);
  SetCoins(2000);
  // The win is triggered directly, without turning tiles. From here both ways to the cleaner, the
  // tap and the direct call, must leave the 2000 coins alone.
  LevelMN::Instance()->CompleteGame();  // the path is closed; the water begins to fill
  host.RunFrames(2);
  TapCleaner();
  MenuGamePlay::Instance()->CleanDecoyPipes();
  host.RunSeconds(1.0f);  // still filling
  MenuGamePlay::Instance()->CleanDecoyPipes();
  EXPECT_EQ(Coins(), 2000);
  EXPECT_EQ(heard.clears, 0);
  EXPECT_FALSE(MenuGamePlay::Instance()->buttonPause->interactable);
  // And it looks locked: faded like the greyed cleaner; a tap on it opens nothing.
  FadeGroup* pauseLook = MenuGamePlay::Instance()->buttonPause->Object().GetComponent<FadeGroup>();
  ASSERT_NE(pauseLook, nullptr);
  EXPECT_LT(pauseLook->Alpha(), 0.5f);
  host.Tap(ScreenCentreOf(MenuGamePlay::Instance()->buttonPause.Get()));
  host.RunFrames(2);
  EXPECT_EQ(PopupPause::Instance(), nullptr);

  // Replay from the end popup: the new level's cleaner works again.
  PopupEndGame::Show();
  PopupEndGame::Instance()->Replay();
  host.RunFrames(2);
  TapCleaner();
  // 2000 less one charge of 500, which also confirms that none of the earlier attempts was paid
  // for.
  EXPECT_EQ(Coins(), 1500);
  EXPECT_EQ(heard.clears, 1);
  EXPECT_TRUE(MenuGamePlay::Instance()->buttonPause->interactable);
  EXPECT_FLOAT_EQ(pauseLook->Alpha(), 1);
}

TEST_F(LevelScreensTest, DoubleCoinsArePaidOnlyWhenTheAdvertReportsTheReward) {
  CreateAdManagers(engine, DefaultAdSettings());
  Play(0);
  auto* network = engine.CreateObject("HeldReward")->AddComponent<HeldRewardNetwork>();
  ASSERT_NE(AdManager::Instance(), nullptr);
  // The held network becomes the only one in the list, so no other can answer the request.
  AdManager::Instance()->adNetworks = {Ref<BaseAdNetwork>(network)};
  PanelDoubleBlockCoin* panel = MenuGamePlay::Instance()->panelDoubleCoin.Get();
  SetCoins(0);
  panel->Show(1250);
  host.RunSeconds(0.6f);
  EXPECT_EQ(panel->labelCoin->text, "+1,250");
  EXPECT_FLOAT_EQ(panel->Object().LocalPosition().y, panel->posOpenY);

  panel->buttonDoubleCoin->Click();
  ASSERT_TRUE(network->pending);
  // The exchange empties the slot before the callback runs, so the check after the next click
  // cannot pass on this old request.
  std::exchange(network->pending, nullptr)(false);  // skipped or failed
  host.RunSeconds(0.6f);
  EXPECT_EQ(Coins(), 0);
  // Without a reward the panel stays open, which lets the player ask for the advert again.
  EXPECT_FLOAT_EQ(panel->Object().LocalPosition().y, panel->posOpenY);

  panel->buttonDoubleCoin->Click();
  ASSERT_TRUE(network->pending);
  std::exchange(network->pending, nullptr)(true);
  host.RunSeconds(0.6f);
  EXPECT_EQ(Coins(), 1250);
  EXPECT_FLOAT_EQ(panel->Object().LocalPosition().y, panel->posCloseY);
}

TEST_F(LevelScreensTest, NextAfterTheLastLevelGoesHomeAndStartsOverWithoutCleaningTheBoard) {
  Play(0);
  int last = LevelCount() - 1;
  // With at least two levels the last index is not 0, so the selected level of 0 expected below
  // must come from starting over.
  ASSERT_GE(last, 1);
  MenuGamePlay::Show(last);
  Prefs().SetSelectedLevel(last);
  Prefs().SetUnlockedLevel(last);
  MenuPreEndGame::Show();
  // Winning at the frontier unlocks last + 1, an index past the end of the list; NextLevel must
  // bring it back to last.
  EXPECT_EQ(Prefs().GetUnlockedLevel(), last + 1);
  MenuPreEndGame::Instance()->OnClickNext();
  host.RunFrames(1);
  ASSERT_NE(PopupEndGame::Instance(), nullptr);
  EXPECT_EQ(MenuPreEndGame::Instance(), nullptr);
  PopupEndGame::Instance()->NextLevel();
  host.RunFrames(1);
  EXPECT_EQ(Prefs().GetUnlockedLevel(), last);
  EXPECT_EQ(Prefs().GetSelectedPage(), last / 24);
  EXPECT_EQ(Prefs().GetSelectedLevel(), 0);
  EXPECT_NE(MenuHome::Instance(), nullptr);
  EXPECT_EQ(MenuGamePlay::Instance(), nullptr);
  EXPECT_EQ(PopupEndGame::Instance(), nullptr);
  EXPECT_FALSE(LevelManager::Instance()->allPipes.empty());  // the board stays
}

TEST_F(LevelScreensTest, NextLevelLoadsTheFollowingLevelAndHomeCleansTheBoard) {
  Play(2);
  PopupEndGame::Show();
  PopupEndGame::Instance()->NextLevel();
  host.RunFrames(2);
  EXPECT_EQ(Prefs().GetSelectedLevel(), 3);
  EXPECT_EQ(MenuGamePlay::Instance()->labelLevel->text, "LV.4");
  ASSERT_NE(LevelManager::Instance()->allPipes.size(), 0u);
  EXPECT_EQ(PopupEndGame::Instance(), nullptr);

  PopupEndGame::Show();
  PopupEndGame::Instance()->BackToHome();
  host.RunFrames(1);
  EXPECT_TRUE(LevelManager::Instance()->allPipes.empty());
  EXPECT_NE(MenuHome::Instance(), nullptr);
  EXPECT_EQ(MenuGamePlay::Instance(), nullptr);
  EXPECT_EQ(PopupEndGame::Instance(), nullptr);
}

TEST_F(LevelScreensTest, PauseRestartShowsTheLevelAfreshAndHomeCleansTheBoard) {
  Play(2);
  SetCoins(600);
  // The cleaner is used up first, so finding it usable after the restart proves that the restart
  // reset it.
  TapCleaner();
  ASSERT_FALSE(MenuGamePlay::Instance()->buttonHint->interactable);
  PopupPause::Show();
  host.RunFrames(1);
  PopupPause::Instance()->RestartLevel();
  host.RunSeconds(0.3f);  // the popup's hide transition
  EXPECT_EQ(PopupPause::Instance(), nullptr);
  EXPECT_TRUE(MenuGamePlay::Instance()->buttonHint->interactable);
  EXPECT_TRUE(MenuGamePlay::Instance()->panelReady->Object().ActiveSelf());  // the intro again
  EXPECT_EQ(MenuGamePlay::Instance()->labelLevel->text, "LV.3");

  PopupPause::Show();
  host.RunFrames(1);
  PopupPause::Instance()->BackToHome();
  host.RunSeconds(0.3f);
  EXPECT_TRUE(LevelManager::Instance()->allPipes.empty());
  // Home from the pause popup leads to the level choice, whereas home from the end popup leads to
  // the home screen.
  EXPECT_NE(MenuChooseLevel::Instance(), nullptr);
  EXPECT_EQ(MenuGamePlay::Instance(), nullptr);
  EXPECT_EQ(PopupPause::Instance(), nullptr);
}

TEST_F(LevelScreensTest, TheEndPopupShowsTheFrameCapturedWhenThePreEndScreenOpened) {
  Play(0);
  host.RunSeconds(2);  // the intro is gone
  MenuPreEndGame::Show();
  host.RunFrames(1);
  GameFeatures* features = GameFeatures::Instance();
  ASSERT_NE(features, nullptr);
  Sprite first = features->screenShotTexture;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->pixelSize, (Vec2{540, 960}));
  MenuPreEndGame::Instance()->OnClickNext();
  host.RunFrames(1);
  ASSERT_NE(PopupEndGame::Instance(), nullptr);
  // The popup must show the very sprite that was captured earlier, not a new picture of the same
  // size.
  EXPECT_EQ(PopupEndGame::Instance()->uiImageScreenShot->sprite, first);

  MenuPreEndGame::Show();  // the next won level replaces the picture
  host.RunFrames(1);
  EXPECT_NE(features->screenShotTexture, first);
  ASSERT_NE(features->screenShotTexture, nullptr);
}

}  // namespace
}  // namespace ws
