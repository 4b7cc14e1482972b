// The focus ring and the sharing of the keys between it and the board cursor.
#include "engine/ui/FocusRing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiQueries.h"

namespace ws {
namespace {

constexpr float kPad = 6;          // logical pixels between a control's edge and the ring
constexpr float kInner = 4, kOuter = 2;  // the bright band and the dark edge around it
constexpr Color kRingBright = Color::Rgb(0xffd23f);
constexpr Color kRingDark = Color::Rgb(0x10202c);

int IndexOf(const std::vector<Pressable>& list, const PointerHandler* h) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].handler == h) return static_cast<int>(i);
  return -1;
}

// The nearest control from `from` in the direction (dx, dy), within 45 degrees of it (so Down
// on a row with nothing below stays put rather than stepping sideways): distance along it, with
// sideways distance counted twice, so the control straight across wins over a nearer one off to
// a side.
const Pressable* Nearest(const std::vector<Pressable>& list, Vec2 from, int dx, int dy) {
  const Pressable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (const Pressable& p : list) {
    Vec2 v = p.point - from;
    float along = dx ? v.x * static_cast<float>(dx) : v.y * static_cast<float>(dy);
    float side = std::fabs(dx ? v.y : v.x);
    if (along <= 1 || along < side) continue;
    float score = along + 2 * side;
    if (score < bestScore) bestScore = score, best = &p;
  }
  return best;
}

// Four bars just outside the parent's rect: `offset` outside its edges, `width` thick.
void AddFrame(SceneObject* parent, const char* name, float offset, float width, Color color) {
  SceneObject* frame = parent->AddChild(name);
  frame->SetRectStretched(-offset, -offset, -offset, -offset);
  struct Bar {
    Vec2 anchorMin, anchorMax, pivot, size;
  };
  // Each bar lies along one side of the frame, inside it: left, right, bottom, top.
  const Bar bars[] = {{{0, 0}, {0, 1}, {0, 0.5f}, {width, 0}},
                      {{1, 0}, {1, 1}, {1, 0.5f}, {width, 0}},
                      {{0, 0}, {1, 0}, {0.5f, 0}, {0, width}},
                      {{0, 1}, {1, 1}, {0.5f, 1}, {0, width}}};
  for (const Bar& b : bars) {
    SceneObject* bar = frame->AddChild("Bar");
    RectLayout& r = bar->Rect();
    r.anchorMin = b.anchorMin;
    r.anchorMax = b.anchorMax;
    r.pivot = b.pivot;
    r.sizeDelta = b.size;
    bar->SetLocalPosition({0, 0, 0});
    auto* image = bar->AddComponent<Image>();
    image->color = color;
    image->raycastTarget = false;  // the ring never takes a press itself
  }
}

// Where the ring lands when a layer comes up: its main action if it names one, else its first
// control in reading order.
PointerHandler* Landing(const std::vector<Pressable>& list) {
  for (const Pressable& p : list)
    if (p.handler->focusFirst) return p.handler;
  return list.front().handler;
}

}  // namespace

void FocusRing::Awake() {
  auto* canvas = Object().AddComponent<Canvas>();
  canvas->sortingOrder = kSortingOrder;
  canvas->overrideSorting = true;
  Object().SetRectStretched();
  SceneObject* ring = Object().AddChild("Ring");
  ring->SetRectAnchored({0.5f, 0.5f}, {10, 10});
  AddFrame(ring, "Edge", kInner + 2 * kOuter, kInner + 2 * kOuter, kRingDark);
  AddFrame(ring, "Band", kInner + kOuter, kInner, kRingBright);
  ring->SetActive(false);
  ring_ = Ref<SceneObject>(ring);
}

void FocusRing::SetMode(Mode mode) {
  if (mode_ == mode) return;
  mode_ = mode;
  if (board) board->ShowCursor(mode == Mode::Board);
  Place();  // at once: an unused ring stops updating, so it must not stay drawn
}

void FocusRing::Focus(PointerHandler* handler) {
  if (focused_.Is(handler)) return;
  focused_ = Ref<PointerHandler>(handler);
  Engine::Current().MarkDirty();
}

void FocusRing::Update() {
  Engine& engine = Engine::Current();
  const Input& in = engine.GetInput();
  // A press we did not queue ourselves is the mouse or a finger.
  if (in.PointerDown() && !tapQueued_) SetMode(Mode::None);
  tapQueued_ = false;
  const bool tab = in.KeyPressed(Key::NextFocus), backTab = in.KeyPressed(Key::PreviousFocus);
  const int dx = in.KeyPressed(Key::Right) - in.KeyPressed(Key::Left);
  const int dy = in.KeyPressed(Key::Down) - in.KeyPressed(Key::Up);
  const bool activate = in.KeyPressed(Key::Activate);
  const bool turnBack = in.KeyPressed(Key::TurnBack);  // Shift+Space: the board's other-way press
  const bool anyKey = tab || backTab || dx || dy || activate || turnBack;
  if (!anyKey && mode_ == Mode::None) return;  // unused: costs nothing per frame

  const bool boardOpen = board && board->IsActiveAndEnabled() && board->TakesArrows();
  const std::vector<Pressable> controls = PressableNow(engine);
  const int at = IndexOf(controls, focused_.Get());
  auto tapAt = [&](Vec2 point) {
    engine.GetInput().QueueTap(point);
    tapQueued_ = true;
  };

  if (tab || backTab) {
    SetMode(Mode::Ring);
    if (!controls.empty()) {
      int n = static_cast<int>(controls.size());
      int next = at < 0 ? (tab ? 0 : n - 1) : (at + (tab ? 1 : n - 1)) % n;
      Focus(controls[static_cast<size_t>(next)].handler);
    }
  } else if (dx || dy) {
    if (boardOpen) {
      SetMode(Mode::Board);
      board->MoveCursor(dx, dy);
    } else {
      SetMode(Mode::Ring);
      if (at < 0 && !controls.empty()) Focus(Landing(controls));
      else if (at >= 0)
        if (const Pressable* p = Nearest(controls, controls[static_cast<size_t>(at)].point, dx, dx ? 0 : dy))
          Focus(p->handler);
    }
  } else if (turnBack) {
    if (mode_ == Mode::Board && boardOpen) {
      if (std::optional<Vec2> p = board->CursorScreenPoint()) {
        engine.GetInput().QueueSecondaryTap(*p);
        tapQueued_ = true;
      }
    } else if (boardOpen) {
      SetMode(Mode::Board);  // as Space: the first press only shows the cursor
    }
  } else if (activate) {
    if (mode_ == Mode::Ring && at >= 0) {
      tapAt(controls[static_cast<size_t>(at)].point);
    } else if (mode_ == Mode::Board && boardOpen) {
      if (std::optional<Vec2> p = board->CursorScreenPoint()) tapAt(*p);
    } else if (boardOpen) {
      SetMode(Mode::Board);  // the first press only shows the cursor
    } else if (!controls.empty()) {
      SetMode(Mode::Ring);
      Focus(Landing(controls));
    }
  }

  // What covers or uncovers the board moves the keys between the cursor and the ring.
  const int now = IndexOf(controls, focused_.Get());
  if (mode_ == Mode::Ring && now < 0) {
    if (boardOpen) SetMode(Mode::Board);
    else if (!controls.empty()) Focus(Landing(controls));
    else focused_.Reset();
  } else if (mode_ == Mode::Board && !boardOpen) {
    SetMode(Mode::Ring);
    if (!controls.empty()) Focus(Landing(controls));
  }
  Place();
}

void FocusRing::Place() {
  if (!ring_) return;
  PointerHandler* h = focused_.Get();
  bool shown = mode_ == Mode::Ring && h;
  if (ring_->ActiveSelf() != shown) {
    ring_->SetActive(shown);
    Engine::Current().MarkDirty();
  }
  if (!shown) return;
  Rect r = ScreenRectOf(h->Object());
  Vec2 screen = Engine::Current().ScreenSize();
  Vec2 size{r.w + 2 * kPad, r.h + 2 * kPad};
  Vec2 centre{r.x + r.w / 2 - screen.x / 2, screen.y / 2 - (r.y + r.h / 2)};
  ring_->SetRectAnchored({0.5f, 0.5f}, size, centre);
  Engine::Current().MarkDirty();
}

}  // namespace ws
