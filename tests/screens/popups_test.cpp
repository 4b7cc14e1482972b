// The small shared pieces of the screens: the tab bar, the rating prompt with its panel and rate
// buttons, the more-games popup and its button, the not-enough-coins popup. Buttons are pressed
// with taps where they are drawn. With WELLSPRING_SHOTS=DIR set, each popup is left there as a
// picture over a real level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/PlayScene.h"
#include "content/ScreenTemplates.h"
#include "core/BlockerIceCoin.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRaycast.h"
#include "foundation/EventManager.h"
#include "foundation/GenericDelegate.h"
#include "foundation/MenuManager.h"
#include "foundation/PlayStates.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/AnalyticsService.h"
#include "platform/PreferenceStore.h"
#include "platform/UrlOpener.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/PopupMoreGame.h"
#include "screens/PopupNotEnoughCoin.h"
#include "screens/PopupRate.h"
#include "screens/Tabs.h"
#include "support/GameDataTest.h"

namespace ws {
namespace {

// Long enough for any popup's show or hide transition.
constexpr float kTransitions = 0.3f;

// Builds its scene by hand instead of loading one: a camera, the remote settings and a menu
// manager that knows three popups by template name. Tests then open popups with their static Show
// and press what is drawn.
class PopupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shared state is reset before the components below are added; clearing the listeners later
    // would also drop whatever those components had registered.
    EventManager::Instance().RemoveAllListeners();
    PreferenceStore::SetCurrent(PreferenceStore::InMemory());
    RegisterPopups(engine);
    engine.CreateObject("Main Camera")->AddComponent<Camera>();
    settings = engine.CreateObject("RemoteSettings")->AddComponent<RemoteSettingsManager>();
    engine.CreateObject("Menus")->AddComponent<MenuManager>()->dialogTemplates = {"PopupRate", "PopupNotEnoughCoin",
                                                                                 "PopupMoreGame"};
  }
  // Runs while the engine member is still alive, so the shared event manager is emptied before the
  // scene's objects are destroyed.
  void TearDown() override { EventManager::Instance().RemoveAllListeners(); }

  // Taps the middle of a canvas element where it is drawn, then lets a popup's show or hide
  // transition finish.
  void TapOn(const SceneObject* o) {
    // A failed ASSERT returns from this helper alone; the calling test carries on with its next
    // line.
    ASSERT_NE(o, nullptr);
    Rect r = TransformedRectBounds(*o, o->LocalRect());
    host.Tap(CanvasToScreen(engine, {r.x + r.w / 2, r.y + r.h / 2}));
    host.RunSeconds(kTransitions);
  }
  // Names in the order they were recorded since the fixture was built. The list keeps growing
  // through a test, so a caller that wants one step's events remembers the size beforehand and
  // compares the tail.
  std::vector<std::string> EventNames() const {
    std::vector<std::string> names;
    for (const AnalyticsEvent& e : analytics.Events()) names.push_back(e.name);
    return names;
  }

  // Declaration order matters: the host is constructed from the engine, so the engine must come
  // first, and it is then also destroyed after the host.
  Engine engine;
  HeadlessHost host{engine};
  AnalyticsCapture analytics;
  RemoteSettingsManager* settings = nullptr;
};

// ---- Tabs ----

class CountingPage : public UITabChild {
 public:
  // Counts tell a needless second OnShow or OnHide from none at all; the page's active flag would
  // look the same in both cases.
  int shown = 0, hidden = 0;
  void OnShow() override { ++shown; }
  void OnHide() override { ++hidden; }
};

// A canvas with one button and one page per tab, all under a single root. The pointers are
// borrowed: after Attach the engine owns the objects, so a TabBar must not be used once its engine
// is gone.
struct TabBar {
  UITabParent* parent = nullptr;
  std::vector<UITabButton*> buttons;
  std::vector<CountingPage*> pages;
  // Different sizes, so that the sprite comparison in ExpectLooks can tell the two looks apart.
  Sprite off = Sprites::Solid({10, 10}), on = Sprites::Solid({20, 20});

  explicit TabBar(Engine& e, int count) {
    // Built detached so that the buttons, pages and their links are complete before the tree joins
    // the engine at Attach.
    auto root = e.CreateDetached("Tabs");
    root->AddComponent<Canvas>();
    for (int i = 0; i < count; ++i) {
      SceneObject* b = root->AddChild("Button" + std::to_string(i));
      // For three tabs the centres are at x = -150, 0 and 150. With a width of 100 that leaves
      // gaps of 50, so a tap on one centre cannot land on a neighbour.
      b->SetRectAnchored({0.5f, 0.5f}, {100, 60}, {-150.0f + 150.0f * static_cast<float>(i), 300});
      b->AddComponent<Image>();
      b->AddComponent<Button>();
      auto* tab = b->AddComponent<UITabButton>();
      tab->iconOff = off;
      tab->iconOn = on;
      SceneObject* page = root->AddChild("Page" + std::to_string(i));
      pages.push_back(page->AddComponent<CountingPage>());
      tab->tab = Ref<UITabChild>(pages.back());
      buttons.push_back(tab);
    }
    parent = root->AddComponent<UITabParent>();
    // The order of this list is the index that ShowTab takes, and it matches the order of pages
    // that ActivePage reports.
    for (auto* b : buttons) parent->tabButtons.push_back(Ref<UITabButton>(b));
    e.Attach(std::move(root));
  }
  // Returns -1 when no page is active. A second active page fails the test through EXPECT, which
  // unlike ASSERT is allowed in a function that returns a value; the last active index is then
  // returned.
  int ActivePage() const {
    int active = -1;
    for (size_t i = 0; i < pages.size(); ++i)
      if (pages[i]->Object().ActiveSelf()) {
        EXPECT_EQ(active, -1) << "two pages showing";
        active = static_cast<int>(i);
      }
    return active;
  }
  // Every button shows the look of its state: full size and "on" when selected, else smaller and "off".
  void ExpectLooks(int selected) const {
    for (size_t i = 0; i < buttons.size(); ++i) {
      // Passing -1 matches no index, so it asks for every button to look unselected.
      bool sel = static_cast<int>(i) == selected;
      EXPECT_FLOAT_EQ(buttons[i]->Object().LocalScale().x, sel ? 1.0f : 0.95f) << "button " << i;
      EXPECT_EQ(buttons[i]->image->sprite, sel ? on : off) << "button " << i;
    }
  }
};

TEST_F(PopupsTest, TabsShowOnePageAtATimeByIndexModuloTheCount) {
  TabBar bar(engine, 3);
  host.RunFrames(1);
  EXPECT_EQ(bar.ActivePage(), -1) << "none right after creation";
  bar.ExpectLooks(-1);
  // Out-of-range indices wrap both ways: 5 gives 5 - 3 = 2, and -4 gives -4 + 6 = 2. A bare %
  // would not do for negatives, since -4 % 3 is -1 in C++.
  const std::pair<int, int> cases[] = {{0, 0}, {5, 2}, {4, 1}, {3, 0}, {-1, 2}, {-4, 2}};
  for (auto [asked, shown] : cases) {
    SCOPED_TRACE("ShowTab(" + std::to_string(asked) + ")");
    // The cases share one bar, so each step also checks that the page left open by the step before
    // has been closed.
    bar.parent->ShowTab(asked);
    host.RunFrames(1);
    EXPECT_EQ(bar.ActivePage(), shown);
    bar.ExpectLooks(shown);
  }
}

TEST_F(PopupsTest, TappingTheSelectedTabAgainChangesNothingAndTheLookChangesWhilePaused) {
  TabBar bar(engine, 3);
  host.RunFrames(2);  // the buttons have started
  // With game time stopped, a look that was animated on game time would never reach its final
  // scale.
  engine.SetTimeScale(0);
  TapOn(&bar.buttons[1]->Object());
  host.RunFrames(1);
  EXPECT_EQ(bar.ActivePage(), 1);
  bar.ExpectLooks(1);
  // Taken after the first tap has switched pages, so the second tap on the same tab must add
  // nothing to either count.
  int shown = bar.pages[1]->shown, hidden = bar.pages[0]->hidden;
  TapOn(&bar.buttons[1]->Object());
  host.RunFrames(1);
  EXPECT_EQ(bar.pages[1]->shown, shown);
  EXPECT_EQ(bar.pages[0]->hidden, hidden);
  bar.ExpectLooks(1);
  TapOn(&bar.buttons[2]->Object());
  host.RunFrames(1);
  EXPECT_EQ(bar.ActivePage(), 2);
  bar.ExpectLooks(2);
}

// ---- Rating ----

TEST_F(PopupsTest, RatePanelAsksOnlyPlayersWhoHaveNotRatedWhileTheSettingIsOn) {
  struct Case {
    bool panelOn, rated, asks;
  };
  // The full truth table: the prompt asks just when the panel is on and the player has not rated.
  const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("panel ") + (c.panelOn ? "on" : "off") + ", rated " + (c.rated ? "yes" : "no"));
    // Both inputs must be set before Show, because the panel's state is checked below without
    // running a frame.
    settings->GameSettings.is_enable_rate_panel = c.panelOn;
    PreferenceStore::Current().SetInt(PlayerPrefManager::kRatedKey, c.rated ? 1 : 0);
    PopupRate::Show();
    auto* panel = PopupRate::Instance()->Object().GetComponentInChildren<PanelRate>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->panelRate->ActiveSelf(), c.asks);
    EXPECT_EQ(panel->decorate->ActiveSelf(), !c.asks);
    PopupRate::Hide();
    // Lets the hide finish before the next case opens the prompt again.
    host.RunSeconds(kTransitions);
  }
}

TEST_F(PopupsTest, RateButtonOpensTheStorePageReportsThePressAndRemembersOnlyWhenItSaves) {
  struct Case {
    bool saves;
    std::vector<std::string> events;
  };
  // The press is reported as normal in both cases; the highlight event is added when the button
  // saves the rating. Both names end in the button's eventName, "end".
  const Case cases[] = {
      {false, {"click_button_rate_normal_end"}},
      {true, {"click_button_rate_normal_end", "click_button_rate_highlight_end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saves ? "saves" : "does not save");
    PreferenceStore::Current().SetInt(PlayerPrefManager::kRatedKey, 0);
    UrlOpener::ClearRecorded();
    // Taken before Show, so an event sent by merely opening the prompt would also fail the
    // comparison below.
    size_t eventsBefore = EventNames().size();
    PopupRate::Show();
    auto* button = PopupRate::Instance()->Object().GetComponentInChildren<ButtonRate>();
    ASSERT_NE(button, nullptr);
    button->isSaveRated = c.saves;
    button->eventName = "end";
    host.RunFrames(1);
    TapOn(&button->Object());
    auto names = EventNames();
    EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<long>(eventsBefore), names.end()), c.events);
    auto opened = UrlOpener::Recorded();
    // ASSERT rather than EXPECT, because the next line reads the first element.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].back(), "market://details?id=com.wellspring.game");
    EXPECT_EQ(PlayerPrefManager::IsRated(), c.saves);
    EXPECT_EQ(PopupRate::Instance(), nullptr) << "the press closes the prompt";
  }
}

TEST_F(PopupsTest, RateButtonIsHiddenForReleaseAndLaterClosesThePrompt) {
  settings->GameSettings.is_disable_for_release = true;
  PopupRate::Show();
  host.RunFrames(1);
  // The argument true makes the search include inactive objects; the button is expected to be
  // switched off and would otherwise not be found.
  auto* button = PopupRate::Instance()->Object().GetComponentInChildren<ButtonRate>(true);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->Object().ActiveSelf());
  TapOn(&PopupRate::Instance()->buttonCancel->Object());
  EXPECT_EQ(PopupRate::Instance(), nullptr);
  EXPECT_TRUE(UrlOpener::Recorded().empty());
}

// ---- More games and coins ----

TEST_F(PopupsTest, MoreGamesButtonFollowsTheSettingsAndOpensThePopupWhichItsCloseButtonHides) {
  struct Case {
    bool disabledForRelease, promotion, shown;
  };
  // The button shows just when the release switch is off and the promotion is on.
  const Case cases[] = {{false, true, true}, {true, true, false}, {false, false, false}, {true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("release ") + (c.disabledForRelease ? "off" : "on") + ", promotion " +
                 (c.promotion ? "on" : "off"));
    settings->GameSettings.is_disable_for_release = c.disabledForRelease;
    settings->GameSettings.is_enable_promotion_panel = c.promotion;
    // A new button is built for each case after the settings are written, so it starts up with
    // that case's values.
    auto obj = engine.CreateDetached("MoreGames");
    obj->AddComponent<Canvas>();
    SceneObject* b = obj->AddChild("Button");
    b->SetRectAnchored({0.5f, 0.5f}, {160, 80}, {0, -300});
    b->AddComponent<Image>();
    b->AddComponent<ButtonMoreGames>();  // no button yet: it adds one
    SceneObject* root = engine.Attach(std::move(obj));
    host.RunFrames(2);
    EXPECT_EQ(b->ActiveSelf(), c.shown);
    if (c.shown) {
      TapOn(b);
      ASSERT_NE(PopupMoreGame::Instance(), nullptr);
      TapOn(&PopupMoreGame::Instance()->buttonClose->Object());
      EXPECT_EQ(PopupMoreGame::Instance(), nullptr);
    }
    // Removed at once, so that the next case's button, placed at the same spot, does not share it
    // with this one.
    engine.DestroyNow(root);
  }
}

TEST_F(PopupsTest, NotEnoughCoinsOpensOverEverythingOpenAndItsButtonClosesIt) {
  PopupRate::Show();
  PopupNotEnoughCoin::Show();
  ASSERT_NE(PopupNotEnoughCoin::Instance(), nullptr);
  // The popup opened later must have the higher order, even though no frame ran between the two
  // Show calls.
  EXPECT_GT(MenuManager::OrderOf(PopupNotEnoughCoin::Instance()), MenuManager::OrderOf(PopupRate::Instance()));
  host.RunFrames(1);
  TapOn(&PopupNotEnoughCoin::Instance()->buttonCancel->Object());
  EXPECT_EQ(PopupNotEnoughCoin::Instance(), nullptr);
  // Closing the top popup must leave the one beneath it open.
  EXPECT_NE(PopupRate::Instance(), nullptr);
}

// ---- Pictures ----

TEST(PopupPictures, EachPopupAndAnIceBlockOverARealLevel) {
  if (!std::getenv("WELLSPRING_SHOTS")) GTEST_SKIP() << "set WELLSPRING_SHOTS=DIR to take the pictures";
  EventManager::Instance().RemoveAllListeners();
  // This test does not use the fixture, so it clears the shared state itself, including the
  // play-state event that a real level uses.
  GenericDelegate<ThePieState::PIESTATE>::TheEvent().Clear();
  PreferenceStore::SetCurrent(PreferenceStore::InMemory());
  {
    // The inner scope destroys the host and the engine before the last clearing of listeners.
    Engine engine;
    HeadlessHost host(engine);
    // A fixed seed keeps random choices the same from run to run, so pictures can be compared.
    engine.Rng().Seed(99);
    RegisterContent(engine);
    SetPlayStartLevel(12);
    engine.LoadScene(kPlaySceneName);
    host.RunFrames(30);
    Shot(host, "ice-block");
    auto blocks = engine.FindObjectsOfType<BlockerIceCoin>();
    ASSERT_EQ(blocks.size(), 1u);
    // Copied before the taps, because the position is still needed for later taps and the block
    // may be gone after the last one.
    Vec2 at = blocks.front()->Object().Position().xy();
    // Three taps for the cracked picture; the fourth, below, is the one for the broken picture.
    for (int tap = 0; tap < 3; ++tap) {
      host.TapWorld(at);
      host.RunFrames(14);
    }
    Shot(host, "ice-block-cracked");
    host.TapWorld(at);
    host.RunFrames(10);
    Shot(host, "ice-block-broken");
    host.RunSeconds(2);

    PopupRate::Show();
    host.RunSeconds(kTransitions);
    Shot(host, "popup-rate");
    // Set while the prompt is still open, so it is hidden and shown again to get the picture for a
    // player who has rated.
    PreferenceStore::Current().SetInt(PlayerPrefManager::kRatedKey, 1);
    PopupRate::Hide();
    host.RunSeconds(kTransitions);
    PopupRate::Show();
    host.RunSeconds(kTransitions);
    Shot(host, "popup-rate-rated");
    PopupRate::Hide();
    // Shown without waiting for the rating prompt to go; the single wait below covers both the
    // hide and the show.
    PopupMoreGame::Show();
    host.RunSeconds(kTransitions);
    Shot(host, "popup-more-games");
    PopupMoreGame::Hide();
    PopupNotEnoughCoin::Show();
    host.RunSeconds(kTransitions);
    Shot(host, "popup-not-enough-coins");
  }
  EventManager::Instance().RemoveAllListeners();
}

}  // namespace
}  // namespace ws
