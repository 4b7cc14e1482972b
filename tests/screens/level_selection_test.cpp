// Level selection: pages of 24, which page opens for the stored progress, which levels are
// playable, page turns by arrows (held arrows repeat) and by swipes, the back way home, and
// pressing a level in the real play scene.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ads/AdManager.h"
#include "ads/BaseAdNetwork.h"
#include "content/Content.h"
#include "content/PlayScene.h"
#include "content/ScreenTemplates.h"
#include "core/LevelData.h"
#include "core/LevelManager.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiRaycast.h"
#include "foundation/GameConstants.h"
#include "foundation/MenuManager.h"
#include "foundation/PlayerPrefManager.h"
#include "foundation/SoundManager.h"
#include "platform/AnalyticsService.h"
#include "platform/PreferenceStore.h"
#include "screens/LevelSelection.h"
#include "screens/MenuChooseLevel.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"
#include "support/GameDataTest.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

// Where a player taps to press this element: the middle of its rect on the screen.
Vec2 ScreenCentre(const SceneObject& o) {
  Rect r = TransformedRectBounds(o, o.LocalRect());
  return CanvasToScreen(Engine::Current(), {r.x + r.w / 2, r.y + r.h / 2});
}

std::vector<UIButtonLevel*> Buttons() { return Engine::Current().FindObjectsOfType<UIButtonLevel>(); }

UIButtonLevel* ButtonFor(int index) {
  for (UIButtonLevel* b : Buttons())
    if (b->levelIndex == index) return b;
  return nullptr;
}

bool Playable(UIButtonLevel* b) { return !b->locked && !b->lockIcon->ActiveSelf(); }

// The stars a level tile shows lit, or -1 when it shows no star row.
int LitStars(UIButtonLevel* b) {
  if (!b->starImages.front()->Object().ActiveSelf()) return -1;
  int lit = 0;
  for (auto& star : b->starImages) lit += star->color == b->starLitColor;
  return lit;
}

int Pages() { return static_cast<int>(Engine::Current().FindObjectsOfType<PanelLevel>().size()); }

class LevelSelectionTest : public GameDataTest {
 protected:

  // A bare scene: a camera, a loader holding `levels` level texts (never loaded here) and a menu
  // manager with the home screens; then the selection screen is opened and its page slides in.
  void OpenSelection(Engine& e, HeadlessHost& host, int levels) {
    RegisterHomeScreens(e);
    e.CreateObject("Camera")->AddComponent<Camera>();
    auto* loader = e.CreateObject("Loader")->AddComponent<LevelManager>();
    for (int i = 0; i < levels; ++i) loader->levels.push_back({std::to_string(i + 1) + ".txt", "level " + std::to_string(i + 1)});
    e.CreateObject("Menus")->AddComponent<MenuManager>()->dialogTemplates = {"MenuHome", "MenuChooseLevel"};
    MenuChooseLevel::Show();
    host.RunSeconds(0.5f);
  }

  static PanelLevelManager* Controller() { return PanelLevelManager::Instance(); }
  static std::string Counter() { return Controller()->labelPage->text; }
  static int StoredPage() { return PlayerPrefManager::Instance().GetSelectedPage(); }
};

TEST(LevelPages, SplitCutsRunsOfThePageSizeWithTheRestLast) {
  struct Case {
    int levels, size;
    size_t pages, last;
  } cases[] = {{350, 24, 15, 14}, {24, 24, 1, 24}, {25, 24, 2, 1}, {1, 24, 1, 1}, {0, 24, 0, 0}, {10, 0, 0, 0}, {10, -3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.levels) + " levels by " + std::to_string(c.size));
    std::vector<int> all(static_cast<size_t>(c.levels));
    for (int i = 0; i < c.levels; ++i) all[static_cast<size_t>(i)] = i;
    auto pages = PanelLevelManager::SplitLevelsToPage(all, c.size);
    ASSERT_EQ(pages.size(), c.pages);
    if (pages.empty()) continue;
    EXPECT_EQ(pages.back().size(), c.last);
    std::vector<int> joined;
    for (auto& p : pages) joined.insert(joined.end(), p.begin(), p.end());
    EXPECT_EQ(joined, all);  // nothing lost, nothing repeated, in order
  }
}

TEST_F(LevelSelectionTest, TheOpeningPageFollowsTheUnlockedLevelOrTheStoredPage) {
  struct Case {
    int levels, unlocked, stored, page;
    const char* counter;
  } cases[] = {
      {350, 0, 7, 0, "1/15"},    // below one page: the first page, whatever was stored
      {350, 23, 3, 0, "1/15"},
      {350, 24, 5, 1, "2/15"},   // a multiple of the page size: the page it opens
      {350, 48, 0, 2, "3/15"},
      {350, 30, 5, 5, "6/15"},   // otherwise the stored page stays
      {350, 30, 99, 14, "15/15"},  // a stored page past the end shows the last page
      {24, 24, 3, 0, "1/1"},     // the page 24 would open does not exist
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.levels) + " levels, unlocked " + std::to_string(c.unlocked) + ", stored " + std::to_string(c.stored));
    PlayerPrefManager::Instance().SetUnlockedLevel(c.unlocked);
    PlayerPrefManager::Instance().SetSelectedPage(c.stored);
    Engine engine;
    HeadlessHost host(engine);
    OpenSelection(engine, host, c.levels);
    ASSERT_NE(Controller(), nullptr);
    EXPECT_EQ(Controller()->CurrentPage(), c.page);
    EXPECT_EQ(StoredPage(), c.page);
    EXPECT_EQ(Counter(), c.counter);
    EXPECT_EQ(Pages(), 1);
    auto buttons = Buttons();
    size_t expected = static_cast<size_t>(std::min(24, c.levels - c.page * 24));
    EXPECT_EQ(buttons.size(), expected);
    EXPECT_NE(ButtonFor(c.page * 24), nullptr);
  }
}

TEST_F(LevelSelectionTest, LevelsUpToTheUnlockedOneArePlayableAndTheRestLocked) {
  for (int unlocked : {0, 5}) {
    SCOPED_TRACE("unlocked " + std::to_string(unlocked));
    PlayerPrefManager::Instance().SetUnlockedLevel(unlocked);
    Engine engine;
    HeadlessHost host(engine);
    OpenSelection(engine, host, 350);
    ASSERT_EQ(Buttons().size(), 24u);
    for (UIButtonLevel* b : Buttons()) {
      SCOPED_TRACE("level index " + std::to_string(b->levelIndex));
      EXPECT_EQ(Playable(b), b->levelIndex <= unlocked);
      // Locked levels keep their number, under the padlock.
      EXPECT_TRUE(b->labelLevel->Object().ActiveSelf());
      EXPECT_EQ(b->labelLevel->text, std::to_string(b->levelIndex + 1));
      EXPECT_EQ(b->levelText.text, "level " + std::to_string(b->levelIndex + 1));
      EXPECT_EQ(b->currentMarker->ActiveSelf(), b->levelIndex == unlocked);
    }
    // A locked button opens nothing: it shakes and comes back to where it was.
    UIButtonLevel* locked = ButtonFor(unlocked + 1);
    const float restX = locked->Object().LocalPosition().x;
    host.Tap(ScreenCentre(locked->Object()));
    host.RunFrames(2);
    EXPECT_TRUE(locked->Shaking());
    EXPECT_NE(locked->Object().LocalPosition().x, restX);
    host.RunSeconds(UIButtonLevel::kShakeSeconds + 0.1f);
    EXPECT_FALSE(locked->Shaking());
    EXPECT_FLOAT_EQ(locked->Object().LocalPosition().x, restX);
    EXPECT_NE(MenuChooseLevel::Instance(), nullptr);
    EXPECT_EQ(PlayerPrefManager::Instance().GetSelectedLevel(), 0);
    EXPECT_FALSE(AnalyticsCapture().Find("play_level").has_value());
  }
}

TEST_F(LevelSelectionTest, ArrowsTurnPagesAndStopAtTheEnds) {
  PlayerPrefManager::Instance().SetUnlockedLevel(30);
  PlayerPrefManager::Instance().SetSelectedPage(13);
  Engine engine;
  HeadlessHost host(engine);
  OpenSelection(engine, host, 350);
  PanelLevelManager* pages = Controller();
  ASSERT_EQ(pages->CurrentPage(), 13);

  host.Tap(ScreenCentre(pages->buttonNext->Object()));
  EXPECT_EQ(pages->CurrentPage(), 14);
  EXPECT_EQ(Counter(), "15/15");
  EXPECT_EQ(Pages(), 2);  // the old page leaves while the new one comes in
  host.RunSeconds(0.5f);
  EXPECT_EQ(Pages(), 1);  // and is gone when it has left
  EXPECT_EQ(Buttons().size(), 14u);

  host.Tap(ScreenCentre(pages->buttonNext->Object()));  // past the last page: nothing
  host.RunSeconds(0.5f);
  EXPECT_EQ(pages->CurrentPage(), 14);
  EXPECT_EQ(StoredPage(), 14);
  EXPECT_EQ(Pages(), 1);

  for (int i = 0; i < 20; ++i) pages->GoPreviousPanel();
  host.RunSeconds(0.5f);
  EXPECT_EQ(pages->CurrentPage(), 0);
  EXPECT_EQ(Counter(), "1/15");
  host.Tap(ScreenCentre(pages->buttonPrevious->Object()));  // before the first page: nothing
  host.RunSeconds(0.5f);
  EXPECT_EQ(pages->CurrentPage(), 0);
  EXPECT_EQ(StoredPage(), 0);
  EXPECT_EQ(Pages(), 1);
  ASSERT_NE(ButtonFor(0), nullptr);
}

TEST_F(LevelSelectionTest, AHeldArrowTurnsAtOnceThenRepeatsOnGameTime) {
  Engine engine;
  HeadlessHost host(engine);
  OpenSelection(engine, host, 350);
  PanelLevelManager* pages = Controller();
  Vec2 next = ScreenCentre(pages->buttonNext->Object());

  host.Press(next);
  EXPECT_EQ(pages->CurrentPage(), 1);  // at once
  host.RunFrames(3);                     // 0.05 s: not yet
  EXPECT_EQ(pages->CurrentPage(), 1);
  host.RunFrames(12);                    // 0.25 s held in all: two more turns
  EXPECT_EQ(pages->CurrentPage(), 3);
  host.Release(next);
  host.RunSeconds(1);
  EXPECT_EQ(pages->CurrentPage(), 3);

  // A new press right after a turn waits for the rest of the interval.
  host.Press(next);
  EXPECT_EQ(pages->CurrentPage(), 4);
  host.Release(next);
  host.Press(next);
  EXPECT_EQ(pages->CurrentPage(), 4);
  host.RunFrames(6);
  EXPECT_EQ(pages->CurrentPage(), 5);
  host.Release(next);

  // Game time stands still while the game is paused: no repeats.
  host.RunSeconds(1);
  engine.SetTimeScale(0);
  host.Press(next);
  int at = pages->CurrentPage();
  host.RunFrames(30);
  EXPECT_EQ(pages->CurrentPage(), at);
  host.Release(next);
  engine.SetTimeScale(1);

  // Sliding off the held arrow ends the hold.
  host.RunSeconds(1);
  host.Press(next);
  at = pages->CurrentPage();
  host.Move({next.x, next.y - 300});
  host.RunSeconds(0.5f);
  EXPECT_EQ(pages->CurrentPage(), at);
  host.Release({next.x, next.y - 300});
}

// An idle window runs no frame between a quick click's press and release: both arrive in one
// frame, and the arrow still turns the page, each way.
TEST_F(LevelSelectionTest, AClickWithinOneFrameTurnsThePage) {
  Engine engine;
  HeadlessHost host(engine);
  OpenSelection(engine, host, 350);
  PanelLevelManager* pages = Controller();
  auto click = [&](ButtonSwitchPage& arrow) {
    Vec2 at = ScreenCentre(arrow.Object());
    engine.GetInput().Queue({InputEvent::Type::PointerDown, at});
    engine.GetInput().Queue({InputEvent::Type::PointerUp, at});
    host.Step();
    host.RunSeconds(1);
  };
  click(*pages->buttonNext);
  EXPECT_EQ(pages->CurrentPage(), 1);
  click(*pages->buttonNext);
  EXPECT_EQ(pages->CurrentPage(), 2);
  click(*pages->buttonPrevious);
  EXPECT_EQ(pages->CurrentPage(), 1);
  EXPECT_EQ(Counter(), "2/15");
}

TEST_F(LevelSelectionTest, QuickSwipesTurnPagesAndDoNotPressTheLevelUnderTheFinger) {
  PlayerPrefManager::Instance().SetUnlockedLevel(100);
  Engine engine;
  HeadlessHost host(engine);
  OpenSelection(engine, host, 350);
  PanelLevelManager* pages = Controller();
  Vec2 on = ScreenCentre(ButtonFor(5)->Object());

  host.Drag(on, {on.x - 200, on.y}, 8);  // left swipe: next page
  EXPECT_EQ(pages->CurrentPage(), 1);
  host.RunSeconds(0.5f);
  Vec2 mid{270, 480};
  host.Drag(mid, {mid.x + 200, mid.y + 30}, 8);  // right: previous
  EXPECT_EQ(pages->CurrentPage(), 0);
  host.RunSeconds(0.5f);
  host.Drag(mid, {mid.x - 200, mid.y}, 40);  // slower than half a second: not a swipe
  EXPECT_EQ(pages->CurrentPage(), 0);
  host.Drag(mid, {mid.x, mid.y - 300}, 8);  // upwards: not a page turn
  EXPECT_EQ(pages->CurrentPage(), 0);
  host.RunFrames(2);
  EXPECT_EQ(PlayerPrefManager::Instance().GetSelectedLevel(), 0);
  EXPECT_NE(MenuChooseLevel::Instance(), nullptr);
}

TEST_F(LevelSelectionTest, WithoutLevelsThereIsNoPageAndNothingFails) {
  PlayerPrefManager::Instance().SetSelectedPage(-4);  // a stored page that was never valid
  Engine engine;
  HeadlessHost host(engine);
  OpenSelection(engine, host, 0);
  PanelLevelManager* pages = Controller();
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->CurrentPage(), -1);
  EXPECT_EQ(Pages(), 0);
  pages->GoNextPanel();
  pages->GoPreviousPanel();
  host.Tap(ScreenCentre(pages->buttonNext->Object()));
  host.Drag({400, 480}, {100, 480}, 8);
  host.RunSeconds(0.5f);
  EXPECT_EQ(Pages(), 0);
  EXPECT_EQ(pages->CurrentPage(), -1);
  Shot(host, "level-select-empty");
}

TEST_F(LevelSelectionTest, HomeButtonAndBackKeyLeadHomeAndTheLevelsButtonLeadsBack) {
  Engine engine;
  HeadlessHost host(engine);
  OpenSelection(engine, host, 50);
  host.Tap(ScreenCentre(MenuChooseLevel::Instance()->buttonHome->Object()));
  host.RunFrames(2);
  EXPECT_EQ(MenuChooseLevel::Instance(), nullptr);
  ASSERT_NE(MenuHome::Instance(), nullptr);
  EXPECT_TRUE(GameConfigs::SplashShowed());  // the first showing of the run

  host.Tap(ScreenCentre(MenuHome::Instance()->buttonLevels->Object()));
  host.RunFrames(2);
  EXPECT_EQ(MenuHome::Instance(), nullptr);
  ASSERT_NE(MenuChooseLevel::Instance(), nullptr);

  // The dialog stack hands the back key to the top layer when another layer is open under it.
  MenuChooseLevel::Hide();
  host.RunFrames(1);
  MenuHome::Show();
  MenuChooseLevel::Show();
  host.RunSeconds(0.5f);
  host.Back();
  host.RunFrames(2);
  EXPECT_EQ(MenuChooseLevel::Instance(), nullptr);
  EXPECT_NE(MenuHome::Instance(), nullptr);
}

// A network that only keeps banners, to see what the screen changes leave on screen.
class BannerNetwork : public BaseAdNetwork {
 public:
  bool up = false;
  int shows = 0;
  bool ShowBanner(int) override {
    up = true;
    ++shows;
    return true;
  }
  void HideBanner() override { up = false; }
};

TEST_F(LevelSelectionTest, HomeReachedAgainKeepsTheBannerItAskedFor) {
  Engine engine;
  HeadlessHost host(engine);
  SceneObject* adsObj = engine.CreateObject("Ads");
  auto* network = adsObj->AddComponent<BannerNetwork>();
  auto* ads = adsObj->AddComponent<AdManager>();
  ads->SetEnabled(false);  // no start-up of the real adapters: only its banner requests are used
  ads->adNetworks = {Ref<BaseAdNetwork>(network)};
  GameConfigs::SetSplashShowed(true);  // home was shown earlier in this run
  OpenSelection(engine, host, 50);
  host.Tap(ScreenCentre(MenuChooseLevel::Instance()->buttonHome->Object()));
  host.RunFrames(2);
  ASSERT_NE(MenuHome::Instance(), nullptr);
  EXPECT_EQ(network->shows, 1);
  EXPECT_TRUE(network->up);  // closing selection must not take down the banner home asked for
  host.Tap(ScreenCentre(MenuHome::Instance()->buttonLevels->Object()));
  host.RunFrames(2);
  EXPECT_FALSE(network->up);  // selection shows no banner
}

// The real game: the play scene opens the home screen; the levels button shows the level page;
// a level press loads that level's file and opens the in-level screen.
class LevelSelectionPlayTest : public LevelSelectionTest {
 protected:
  void StartGame(Engine& e, HeadlessHost& host) {
    RegisterContent(e);
    SetPlayStartLevel(-1);
    e.LoadScene(kPlaySceneName);
    host.RunFrames(3);
    std::string why;
    ASSERT_TRUE(CloseWelcomePopup(host, &why)) << why;
  }
};

TEST_F(LevelSelectionPlayTest, TheLevelsButtonShowsTheLevelPageAndALevelPressLoadsThatLevel) {
  for (int unlocked : {0, 30}) {
    SCOPED_TRACE("unlocked " + std::to_string(unlocked));
    PlayerPrefManager::Instance().SetUnlockedLevel(unlocked);
    PlayerPrefManager::Instance().SetSelectedPage(0);
    Engine engine;
    HeadlessHost host(engine);
    StartGame(engine, host);
    ASSERT_NE(MenuHome::Instance(), nullptr);
    if (unlocked == 0) Shot(host, "home");
    host.Tap(ScreenCentre(MenuHome::Instance()->buttonLevels->Object()));
    host.RunSeconds(0.5f);
    ASSERT_NE(MenuChooseLevel::Instance(), nullptr);
    Shot(host, unlocked == 0 ? "level-select-fresh" : "level-select-page1");
    if (unlocked == 0) {
      host.Drag({450, 500}, {150, 500}, 4);
      host.RunFrames(8);
      Shot(host, "level-select-turning");
      host.RunSeconds(0.5f);
      continue;
    }
    // The next page mixes playable and locked levels (25 to 31 playable).
    host.Tap(ScreenCentre(PanelLevelManager::Instance()->buttonNext->Object()));
    host.RunSeconds(0.5f);
    Shot(host, "level-select-page2-mixed");
    host.Tap(ScreenCentre(PanelLevelManager::Instance()->buttonPrevious->Object()));
    host.RunSeconds(0.5f);
    // Level 5 is on the first page.
    AnalyticsCapture capture;
    UIButtonLevel* five = ButtonFor(4);
    ASSERT_NE(five, nullptr);
    host.Tap(ScreenCentre(five->Object()));
    host.RunFrames(3);
    EXPECT_EQ(PlayerPrefManager::Instance().GetSelectedLevel(), 4);
    auto event = capture.Find("play_level");
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->params.at("level"), AnalyticsValue(5));
    EXPECT_EQ(MenuChooseLevel::Instance(), nullptr);
    EXPECT_NE(MenuGamePlay::Instance(), nullptr);
    LevelManager* loader = LevelManager::Instance();
    ASSERT_NE(loader, nullptr);
    auto parsed = ParseLevel(LevelManager::TextOf(loader->levels[4]));
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(loader->levelData, parsed.value());
    Shot(host, "level5-from-selection");
  }
}

TEST_F(LevelSelectionPlayTest, SolvedLevelsShowTheirBestStarsTheNextIsMarkedAndALockedTapKnocks) {
  const int stored[] = {1, 2, 3, 0};  // level 4 solved before stars were kept
  for (int i = 0; i < 4; ++i)
    if (stored[i]) PreferenceStore::Current().SetInt(PlayerPrefManager::LevelStarsKey(i), stored[i]);
  PlayerPrefManager::Instance().SetUnlockedLevel(4);
  Engine engine;
  HeadlessHost host(engine);
  StartGame(engine, host);
  host.Tap(ScreenCentre(MenuHome::Instance()->buttonLevels->Object()));
  host.RunSeconds(0.5f);
  ASSERT_NE(MenuChooseLevel::Instance(), nullptr);
  Shot(host, "level-page-stars");

  struct Case {
    int index, lit;
    bool current, locked;
  } cases[] = {{0, 1, false, false}, {1, 2, false, false}, {2, 3, false, false},
               {3, 0, false, false},   // solved, no stars kept: the empty row
               {4, -1, true, false},   // the level to play next
               {5, -1, false, true}};  // locked
  for (const Case& c : cases) {
    SCOPED_TRACE("level index " + std::to_string(c.index));
    UIButtonLevel* b = ButtonFor(c.index);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(LitStars(b), c.lit);
    EXPECT_EQ(b->currentMarker->ActiveSelf(), c.current);
    EXPECT_EQ(b->playIcon->ActiveSelf(), c.current);
    EXPECT_EQ(b->locked, c.locked);
    EXPECT_EQ(b->lockIcon->ActiveSelf(), c.locked);
  }

  // The locked tap: the knock, besides the click every button gives; nothing opens.
  SoundManager* sound = SoundManager::Instance();
  ASSERT_NE(sound, nullptr);
  const int knocks = sound->PlayCount(SoundType::sfx_rotate_pipe);
  AnalyticsCapture capture;
  host.Tap(ScreenCentre(ButtonFor(5)->Object()));
  host.RunFrames(4);
  EXPECT_EQ(sound->PlayCount(SoundType::sfx_rotate_pipe), knocks + 1);
  Shot(host, "level-page-locked-shake");
  host.RunSeconds(0.5f);
  EXPECT_NE(MenuChooseLevel::Instance(), nullptr);
  EXPECT_FALSE(capture.Find("play_level").has_value());

  // Three-digit levels on a later page keep their number inside the tile.
  PanelLevelManager::Instance()->CreatePanelLevel(4, true);  // levels 97 to 120
  host.RunSeconds(0.5f);
  ASSERT_NE(ButtonFor(99), nullptr);
  EXPECT_EQ(ButtonFor(99)->labelLevel->text, "100");
  Shot(host, "level-page-three-digits");
}

}  // namespace
}  // namespace ws
