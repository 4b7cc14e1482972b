// A floating round button that the player can drag about its canvas: it follows the finger and,
// let go, glides to the nearer of the left and right edges, its vertical place kept inside the
// canvas. On home it carries the lucky wheel's button.
//
// The chat head is the element that moves (its own rect, anchored at the canvas centre); the
// button it carries is a child, since the engine hands a press to one pointer handler per
// object: a press on the button is a tap, and once the finger travels past the drag threshold
// the press passes up to the chat head, the button's tap is cancelled, and the button is made
// non-interactable until the drag ends, so letting go is never taken as a tap.
//
// Glides ease out (quintic) on unscaled time, so they run while the game is paused: 0.3 s
// toward the finger on every drag event, 0.2 s to the resting place after a release (and once
// when it starts).
//
// Resting place from local (x, y, z), with E the canvas's half size and e the button's:
//   x -> E.x - e.x when x > 0, else -(E.x - e.x)    (x = 0 goes left)
//   y -> clamped to [e.y - E.y, E.y - e.y]
// A button wider (or taller) than its canvas has no such range: it rests at the centre on that
// axis instead of being pushed past the far edge.
#pragma once

#include <optional>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/Graphics.h"

namespace ws {

class UIChatHead : public PointerHandler {
 public:
  static constexpr float kFollowSeconds = 0.3f;
  static constexpr float kRestSeconds = 0.2f;
  static constexpr int kCanvasSearchDepth = 10;

  Ref<Canvas> parentCanvas;  // found at start unless set
  Vec2 uiSize{};             // the button's rect size times its local scale
  Vec2 canvasBounds{};       // the canvas rect's size
  Ref<Button> cacheButton;   // the carried button (own or first child's), or none
  // Where it first rests: its centre this far above the canvas's bottom edge, which is known
  // only once it starts (a tall window's canvas is taller); unset, at the height it was given.
  std::optional<float> firstRestAboveBottom;

  void Start() override;
  bool HandlesDrag() const override { return true; }
  void OnPointerDrag(Vec2 screen, Vec2 delta) override;
  void OnPointerRelease(Vec2 screen, bool inside) override;

  Vec3 GetEndPosition() const;
  void SetActiveButton(bool enable);
  // The resting place of a button at `position` (see the rule above).
  static Vec3 EndPositionFor(Vec3 position, Vec2 buttonSize, Vec2 canvasSize);

 private:
  void GlideTo(Vec3 target, float seconds);
  void StopGlide();
  bool dragging_ = false;
};

}  // namespace ws
