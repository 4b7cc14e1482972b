// Keyboard play without a pointer: a focus ring over the buttons of whatever is on top, and the
// arrow keys handed to a board cursor while the board is uncovered. Neither calls the control it
// points at: Enter (or Space) queues a tap at the control's centre, or at the cursor's cell, so
// the press goes through the engine's one hit test and a popup or advert over that point takes
// it, as it would take a finger.
//
// Who gets the keys:
//   - Tab / Shift+Tab always cycle the pressable buttons and toggles (UiQueries' PressableNow:
//     uncovered at their centre, in reading order, wrapping), and show the ring.
//   - Arrows go to the board cursor while the board takes them (KeyboardBoard::TakesArrows:
//     nothing covers the board at the cursor); otherwise they move the ring to the nearest
//     control in that direction.
//   - Enter / Space press what has the keys: the ring's control, or the tile under the cursor.
//     Shift+Space is the cursor's secondary press (the tile turns the other way); it presses
//     no control.
//     With neither shown, the first press only shows one (the cursor when the board is open,
//     else the ring on the first control, or the one marked focusFirst), so a stray key changes nothing.
//   - When the ring's control goes away (its popup closed) the keys return to the board if it is
//     open, else the ring moves to the first control of what is now on top. When something
//     covers the board while the cursor has the keys (a popup, the level-complete screen), the
//     ring takes them on the first control of that layer (its focusFirst one if marked).
//   - A real pointer press hides both: the player has gone back to the mouse or the finger.
#pragma once

#include <optional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace ws {

class PointerHandler;
class SceneObject;

// A surface under the screens that a cursor moves over (the board): the game implements it.
class KeyboardBoard : public Component {
 public:
  // Whether the arrows belong to the board now: it is in play and nothing covers its cursor.
  virtual bool TakesArrows() const = 0;
  // dx: right is positive; dy: down is positive.
  virtual void MoveCursor(int dx, int dy) = 0;
  // Where a tap for the cursor's cell lands (logical screen pixels), if there is a cell.
  virtual std::optional<Vec2> CursorScreenPoint() const = 0;
  virtual void ShowCursor(bool shown) = 0;
};

class FocusRing : public Component {
 public:
  // Above the advert overlay (30000), so the ring shows on an advert's close button.
  static constexpr int kSortingOrder = 30010;
  enum class Mode { None, Ring, Board };

  Ref<KeyboardBoard> board;  // scene-configured; none: the arrows always move the ring

  void Awake() override;
  void Update() override;

  Mode GetMode() const { return mode_; }
  // The control the ring is on, or nullptr.
  PointerHandler* Focused() const { return focused_.Get(); }

 private:
  void Focus(PointerHandler* handler);
  void Place();
  void SetMode(Mode mode);
  Mode mode_ = Mode::None;
  Ref<PointerHandler> focused_;
  Ref<SceneObject> ring_;
  bool tapQueued_ = false;  // the pointer press of the next frame is our own
};

}  // namespace ws
