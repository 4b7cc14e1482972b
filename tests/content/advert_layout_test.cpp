// Every screen that asks for an advert keeps its own buttons clear of it: with the advert drawn
// where that screen asks for it (the real overlay), each active button of the screen is still
// the first thing under its own centre. A control hidden under an advert cannot be pressed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/AdOverlays.h"
#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/GameFeatures.h"
#include "core/LevelManager.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"
#include "screens/EndScreens.h"
#include "screens/MenuChooseLevel.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"
#include "screens/PopupMoreGame.h"
#include "screens/PopupNotEnoughCoin.h"
#include "screens/PopupPause.h"
#include "support/GameDataTest.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

// The names of the screen's active buttons that something else covers.
std::vector<std::string> CoveredButtons(const SceneObject& screen) {
  std::vector<std::string> covered;
  for (Button* b : Engine::Current().FindObjectsOfType<Button>()) {
    if (!IsUnder(&b->Object(), &screen) || !b->Object().ActiveInHierarchy() || !b->interactable) continue;
    std::string hit;
    if (!Reachable(*b, &hit)) covered.push_back(b->Object().Name() + " (under " + hit + ")");
  }
  return covered;
}

struct Case {
  const char* screen;
  std::function<void()> open;
  std::function<SceneObject*()> root;
  // What the screen asks for: a native card (x, y, scale) or a banner at the bottom.
  bool native;
  float x, y, scale;
};

template <typename T>
SceneObject* RootOf() {
  return T::Instance() ? &T::Instance()->Object() : nullptr;
}

class AdvertLayoutTest : public GameDataTest {};

TEST_F(AdvertLayoutTest, EachScreenKeepsItsButtonsClearOfTheAdvertItAsksFor) {
  GameFeatures::SetPacingEnabled(false);  // the free gift, rating and interstitial pacing has tests of its own
  {
    Engine engine;
    HeadlessHost host(engine);
    RegisterContent(engine);
    SetPlayStartLevel(-1);
    engine.LoadScene(kPlaySceneName);
    host.RunFrames(2);
    auto level = [] {
      LevelManager* loader = LevelManager::Instance();
      loader->LoadLevel(loader->levels[12]);
      MenuGamePlay::Show(12);
    };
    const std::vector<Case> cases = {
        {"home", [] { MenuHome::Show(); }, RootOf<MenuHome>, false, 0, 0, 0},
        {"level selection", [] { MenuChooseLevel::Show(); }, RootOf<MenuChooseLevel>, true, 0.5f, 1.0f, 0.8f},
        {"pause", [&] { level(); PopupPause::Show(); }, RootOf<PopupPause>, true, 0.5f, 1.0f, 0.8f},
        {"level complete", [&] { level(); MenuPreEndGame::Show(); }, RootOf<MenuPreEndGame>, true, 0.5f, 0.99f, 0.9f},
        {"end popup", [&] { level(); PopupEndGame::Show(); }, RootOf<PopupEndGame>, false, 0, 0, 0},
        {"not enough coins", [] { PopupNotEnoughCoin::Show(); }, RootOf<PopupNotEnoughCoin>, false, 0, 0, 0},
        {"more games", [] { PopupMoreGame::Show(); }, RootOf<PopupMoreGame>, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.screen);
      c.open();
      host.RunSeconds(1.5f);  // show transitions, stars, coins
      AdOverlays* overlays = AdOverlays::Instance();
      ASSERT_NE(overlays, nullptr);
      if (c.native) {
        NativeCard card;
        card.network = "AdMob";
        card.title = "A native advert";
        card.body = "As tall as they come.";
        card.callToAction = "Install";
        card.x = c.x;
        card.y = c.y;
        card.scale = c.scale;
        overlays->ShowNative(card);
      } else {
        overlays->ShowBanner("ironSource", BannerSpot::Bottom);
      }
      host.RunFrames(1);
      SceneObject* root = c.root();
      ASSERT_NE(root, nullptr);
      EXPECT_EQ(CoveredButtons(*root), std::vector<std::string>{});
      overlays->HideNative();
      overlays->HideBanner("ironSource");
      // Close everything for the next case.
      if (MenuManager* m = MenuManager::Instance())
        for (auto& d : std::vector<Ref<DialogBase>>(m->dialogs))
          if (d) m->CloseDialog(d.Get());
      host.RunSeconds(0.5f);
    }
  }
}

}  // namespace
}  // namespace ws
