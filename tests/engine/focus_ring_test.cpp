// The focus ring on a small screen of its own: Tab walks the pressable buttons in reading order
// and skips what is covered, Enter presses through the hit test (so a cover that appears takes
// the press), the arrows go to a board only while the board is uncovered, and a tap queued by
// the keyboard never releases a press the mouse is holding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/FocusRing.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRaycast.h"

namespace ws {
namespace {

// A board stand-in: its cursor is at the screen centre; it counts moves.
class TestBoard : public KeyboardBoard {
 public:
  bool TakesArrows() const override { return RaycastUi(Engine::Current(), {270, 480}) == nullptr; }
  void MoveCursor(int dx, int dy) override { moves += std::abs(dx) + std::abs(dy); }
  std::optional<Vec2> CursorScreenPoint() const override { return Vec2{270, 480}; }
  void ShowCursor(bool on) override { shown = on; }
  int moves = 0;
  bool shown = false;
};

// Three buttons: "a" and "b" side by side near the top, "c" lower down; a grey cover that can
// be switched on over "c" and the screen centre.
struct Screen {
  explicit Screen(Engine& engine) {
    engine.CreateObject("camera")->AddComponent<Camera>();
    SceneObject* canvas = engine.CreateObject("canvas");
    canvas->AddComponent<Canvas>();
    canvas->SetRectStretched();
    Add(canvas, "b", {100, 300});
    Add(canvas, "a", {-100, 310});  // within a row of "b": reading order puts it first
    Add(canvas, "c", {0, -300});
    SceneObject* coverObj = engine.CreateObject("cover");
    coverObj->AddComponent<Canvas>()->sortingOrder = 10;
    coverObj->SetRectStretched();
    SceneObject* shade = coverObj->AddChild("shade");
    shade->SetRectAnchored({0.5f, 0.5f}, {540, 700}, {0, -130});
    shade->AddComponent<Image>()->color = Color{0, 0, 0, 0.5f};
    cover = coverObj;
    cover->SetActive(false);
    SceneObject* ringObj = engine.CreateObject("ring");
    ring = ringObj->AddComponent<FocusRing>();
    board = engine.CreateObject("board")->AddComponent<TestBoard>();
    ring->board = Ref<KeyboardBoard>(board);
  }
  void Add(SceneObject* canvas, const std::string& name, Vec2 at) {
    SceneObject* o = canvas->AddChild(name);
    o->SetRectAnchored({0.5f, 0.5f}, {160, 80}, at);
    o->AddComponent<Image>();
    o->AddComponent<Button>()->AddListener([this, name] { clicks.push_back(name); });
  }
  std::string FocusedName() const { return ring->Focused() ? ring->Focused()->Object().Name() : "none"; }
  FocusRing* ring = nullptr;
  TestBoard* board = nullptr;
  SceneObject* cover = nullptr;
  std::vector<std::string> clicks;
};

void Press(HeadlessHost& host, Key key) {
  host.KeyDown(key);
  host.Step();  // a tap the ring queued is taken in here
}

TEST(FocusRing, TabWalksTheUncoveredButtonsInReadingOrderAndEnterPressesThroughTheHitTest) {
  Engine engine;
  HeadlessHost host(engine);
  Screen s(engine);
  host.RunFrames(2);
  std::vector<std::string> order;
  for (int i = 0; i < 4; ++i) {
    Press(host, Key::NextFocus);
    order.push_back(s.FocusedName());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "a"}));  // wraps round
  Press(host, Key::PreviousFocus);
  EXPECT_EQ(s.FocusedName(), "c");
  Press(host, Key::Activate);
  EXPECT_EQ(s.clicks, std::vector<std::string>{"c"});

  // Covered, "c" drops out of the walk; the ring moves to what can still be pressed.
  s.cover->SetActive(true);
  host.Step();
  EXPECT_EQ(s.FocusedName(), "a");
  Press(host, Key::NextFocus);
  Press(host, Key::NextFocus);
  EXPECT_EQ(s.FocusedName(), "a");
  // Down goes nowhere with nothing pressable below (the board is covered: the arrows are the
  // ring's); a cover that arrives between the focus and the press takes the press.
  Press(host, Key::Down);
  EXPECT_EQ(s.FocusedName(), "a");
  s.cover->SetActive(false);
  host.Step();
  Press(host, Key::NextFocus);
  Press(host, Key::NextFocus);
  EXPECT_EQ(s.FocusedName(), "c");
  s.cover->SetActive(true);
  host.KeyDown(Key::Activate);  // the ring still points at "c" this frame; the tap lands next
  host.Step();
  EXPECT_EQ(s.clicks, std::vector<std::string>{"c"}) << "a key pressed a button under a cover";
}

TEST(FocusRing, TheArrowsAreTheBoardsOnlyWhileNothingCoversIt) {
  Engine engine;
  HeadlessHost host(engine);
  Screen s(engine);
  host.RunFrames(2);
  Press(host, Key::Activate);  // the first press only shows the cursor
  EXPECT_EQ(s.ring->GetMode(), FocusRing::Mode::Board);
  EXPECT_TRUE(s.board->shown);
  EXPECT_EQ(s.board->moves, 0);
  Press(host, Key::Right);
  EXPECT_EQ(s.board->moves, 1);
  Press(host, Key::NextFocus);  // Tab takes the keys to the buttons, an arrow brings them back
  EXPECT_EQ(s.ring->GetMode(), FocusRing::Mode::Ring);
  EXPECT_FALSE(s.board->shown);
  Press(host, Key::Left);
  EXPECT_EQ(s.ring->GetMode(), FocusRing::Mode::Board);
  EXPECT_EQ(s.board->moves, 2);
  // Covered: the ring takes the keys on its own, and the arrows move it, not the cursor.
  s.cover->SetActive(true);
  host.Step();
  EXPECT_EQ(s.ring->GetMode(), FocusRing::Mode::Ring);
  EXPECT_EQ(s.FocusedName(), "a");
  Press(host, Key::Right);
  EXPECT_EQ(s.FocusedName(), "b");
  EXPECT_EQ(s.board->moves, 2);
  // A real press hides the ring, drawn nowhere from then on.
  host.Tap({5, 5});
  EXPECT_EQ(s.ring->GetMode(), FocusRing::Mode::None);
  EXPECT_EQ(engine.FindObject("Ring"), nullptr) << "the ring is still drawn";  // active objects only
}

TEST(FocusRing, AQueuedTapNeverReleasesAPressTheMouseHolds) {
  Engine engine;
  HeadlessHost host(engine);
  Screen s(engine);
  host.RunFrames(2);
  host.Press({170, 170});  // on "a" (x -100, y 310 from the centre)
  engine.GetInput().QueueTap({370, 180});
  host.Step();
  EXPECT_TRUE(engine.GetInput().PointerHeld());
  EXPECT_TRUE(s.clicks.empty());
  host.Release({170, 170});
  EXPECT_EQ(s.clicks, std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace ws
