// The chat head on home, dragged with the pointer as a player's finger would: it rests at an
// edge, follows a drag, glides to the nearer side when let go (x = 0 goes left), stays inside
// the canvas vertically, is not taken for a tap when a drag ends on it, and opens the wheel when
// tapped. The resting rule itself is checked on a table, with buttons larger than the canvas.
#include <gtest/gtest.h>

#include <memory>

#include "content/Content.h"
#include "content/ScreenTemplates.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/UiRaycast.h"
#include "screens/MenuHome.h"
#include "screens/MenuLuckyWheel.h"
#include "screens/UIChatHead.h"
#include "support/GameDataTest.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

TEST(ChatHeadRuleTest, RestsOnTheNearerSideAndInsideTheCanvasOrAtTheCentreWhenItCannotFit) {
  struct Case {
    Vec3 from;
    Vec2 button, canvas;
    Vec3 rest;
  };
  const Case cases[] = {
      {{0, 0, 3}, {100, 100}, {1080, 1920}, {-490, 0, 3}},       // x = 0 goes left; z is kept
      {{1, 200, 0}, {100, 100}, {1080, 1920}, {490, 200, 0}},    // right of the middle
      {{-300, 0, 0}, {100, 100}, {1080, 1920}, {-490, 0, 0}},
      {{-50, 5000, 0}, {100, 100}, {1080, 1920}, {-490, 910, 0}},   // above the top: inside
      {{50, -5000, 0}, {100, 100}, {1080, 1920}, {490, -910, 0}},   // below the bottom
      {{200, 300, 0}, {1200, 100}, {1080, 1920}, {0, 300, 0}},      // wider than the canvas
      {{200, 300, 0}, {100, 2000}, {1080, 1920}, {490, 0, 0}},      // taller
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " button " << c.button.x << "x" << c.button.y);
    EXPECT_EQ(UIChatHead::EndPositionFor(c.from, c.button, c.canvas), c.rest);
  }
}

class ChatHeadTest : public GameDataTest {
 protected:
  void TearDown() override {
    host.reset();
    engine.reset();
  }
  void StartToHome(HeadlessOptions window) {
    engine = std::make_unique<Engine>();
    host = std::make_unique<HeadlessHost>(*engine, window);
    RegisterContent(*engine);
    engine->LoadScene(FirstSceneName());
    ASSERT_TRUE(RunUntil(*host, [] { return Showing<MenuHome>(); }, 5)) << "the home screen never opened";
    std::string why;
    ASSERT_TRUE(CloseWelcomePopup(*host, &why)) << why;
    host->RunSeconds(0.5f);
    SceneObject* o = MenuHome::Instance()->Object().FindDescendant("ChatHead");
    ASSERT_NE(o, nullptr);
    head = o->GetComponent<UIChatHead>();
    ASSERT_NE(head, nullptr);
  }
  // Presses on the badge, drags to `to` in a few frames, holds still for `hold` seconds, lets go
  // and waits for the glide to end.
  void DragTo(Vec2 to, float hold = 0.4f) {
    const Vec2 from = ScreenPointOf(head->Object());
    host->Press(from);
    for (int i = 1; i <= 6; ++i) host->Move(from + (to - from) * (static_cast<float>(i) / 6));
    EXPECT_FALSE(head->cacheButton->interactable) << "a button being dragged must not take the release as a tap";
    host->RunSeconds(hold);
    host->Release(to);
    host->RunSeconds(0.4f);
  }
  Vec3 Position() const { return head->Object().LocalPosition(); }

  std::unique_ptr<Engine> engine;
  std::unique_ptr<HeadlessHost> host;
  UIChatHead* head = nullptr;
};

TEST_F(ChatHeadTest, ReleasedAtTheMiddleOfAWideCanvasItGlidesToTheLeftEdgeAndAboveTheTopItStaysInside) {
  ASSERT_NO_FATAL_FAILURE(StartToHome({1080, 1920}));
  EXPECT_EQ(head->canvasBounds, (Vec2{1080, 1920}));
  EXPECT_EQ(head->uiSize, (Vec2{kChatHeadSize, kChatHeadSize}));
  EXPECT_FLOAT_EQ(Position().x, -490);  // at rest on the left edge since it started
  Shot(*host, "chat-head-left");

  DragTo({540, 700});  // the canvas's middle column: x = 0
  EXPECT_FLOAT_EQ(Position().x, -490);
  EXPECT_FLOAT_EQ(Position().y, 960 - 700);
  EXPECT_TRUE(head->cacheButton->interactable);
  EXPECT_FALSE(Showing<MenuLuckyWheel>()) << "a drag ending on the button opened the wheel";

  DragTo({900, -300});  // right, above the top edge of the window
  EXPECT_FLOAT_EQ(Position().x, 490);
  EXPECT_FLOAT_EQ(Position().y, 960 - 50);
  Shot(*host, "chat-head-right");
  EXPECT_FALSE(Showing<MenuLuckyWheel>());
}

TEST_F(ChatHeadTest, ATapOpensTheWheelAndTheGlideRunsWhileTheGameIsPaused) {
  ASSERT_NO_FATAL_FAILURE(StartToHome({540, 960}));
  engine->SetTimeScale(0);  // paused: the glides run on unscaled time all the same
  DragTo({400, 300});
  EXPECT_FLOAT_EQ(Position().x, 220);
  engine->SetTimeScale(1);
  host->Tap(ScreenPointOf(head->Object()));
  host->RunSeconds(0.4f);
  EXPECT_TRUE(Showing<MenuLuckyWheel>());
}

}  // namespace
}  // namespace ws
