// Swipes and drags of the finger (or the mouse, which the engine turns into one touch).
//
// Each frame the helper reads the engine's current touch and calls the callbacks that are set:
//   - while the touch moves, the drag callbacks for the directions it moved this frame
//     (horizontal first, then vertical; both may fire in one frame);
//   - when it ends, at most one swipe callback: a touch is a swipe when it lasted less than
//     maxSwipeTime and ended more than minSwipeDist pixels from where it began. The axis is the
//     one it travelled further along; the direction is the sign along that axis.
//   - a cancelled touch is no swipe.
// Directions are as the player sees them: Up is towards the top of the screen (screen
// positions themselves run downwards).
//
// The helper is also a drag-taking pointer handler: placed on a screen's root, a drag that
// starts on one of the screen's buttons is handed to it by the engine, so swiping across a
// button turns a page instead of pressing the button.
#pragma once

#include <functional>

#include "engine/Input.h"
#include "engine/ui/Graphics.h"

namespace ws {

class TouchHelper : public PointerHandler {
 public:
  enum class TouchHorizontalType { Right = 0, Left = 1 };
  enum class TouchVerticalType { Up = 0, Down = 1 };
  using OnTouchSwipe = std::function<void(const Touch&)>;
  using OnTouchDrag = std::function<void(const Touch&)>;

  OnTouchSwipe OnTouchSwipeUp, OnTouchSwipeDown, OnTouchSwipeRight, OnTouchSwipeLeft;
  OnTouchDrag OnTouchDragUp, OnTouchDragDown, OnTouchDragLeft, OnTouchDragRight;

  double fingerStartTime = 0;  // game time when the last touch began
  Vec2 fingerStartPos{};       // screen pixels
  bool isSwipe = false;
  static constexpr float minSwipeDist = 50;   // pixels; a swipe must travel further
  static constexpr float maxSwipeTime = 0.5f; // seconds; a swipe must be quicker

  void Update() override;
  // One touch in one frame, at game time `now` (what Update does for the current touch).
  void HandleTouch(const Touch& touch, double now);

  bool HandlesDrag() const override { return true; }

  // Which half of the world, seen through the main camera, the touch is in (x > 0: Right;
  // y > 0: Up). Without a main camera the screen centre divides.
  // Kept from the design; nothing calls it yet.
  static TouchHorizontalType GetTouchHorizontalType(const Touch& touch);
  // Kept from the design; nothing calls it yet.
  static TouchVerticalType GetTouchVerticalType(const Touch& touch);

 private:
  static void Call(const std::function<void(const Touch&)>& f, const Touch& t) {
    if (f) f(t);
  }
};

}  // namespace ws
