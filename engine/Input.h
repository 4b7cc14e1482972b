// Input: platform events become pointer presses, drags and releases (the mouse acts as one
// touch), touches with phases, mouse buttons and keys. Hosts and tests queue events; the engine
// folds them into this frame's state at step 1 and dispatches the pointer at step 3:
// user-interface elements first (topmost canvas and drawing order), then world colliders.
//
// Positions are in screen units: the logical canvas space (origin top-left, y down, width 540).
//
// Every kind of input ends in the same hit test: the keyboard cursor and the focus ring do not
// call the element they point at, they queue a Tap at its screen point, so whatever covers that
// point (a popup's shade, an advert) takes the key press exactly as it would take a finger.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace ws {

class SceneObject;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
// NextFocus / PreviousFocus: Tab and Shift+Tab (the focus ring over the buttons). TurnBack:
// Shift+Space, the board cursor's press that turns a tile the other way; Undo: Ctrl+Z and
// Backspace, the last turn of a level taken back.
enum class Key { Back, Fullscreen, Up, Down, Left, Right, Activate, NextFocus, PreviousFocus, Other, TurnBack, Undo };

struct InputEvent {
  // Tap: a press and its release at `position` within one frame (the keyboard's and the focus
  // ring's presses). It is dropped while a real press is held: there is one pointer.
  enum class Type { PointerDown, PointerMove, PointerUp, KeyDown, FocusLost, FocusGained, Tap } type;
  Vec2 position{};
  Key key = Key::Other;
  // A PointerDown or Tap of the secondary button (the mouse's right button, the cursor's
  // Shift+Space): it turns a tile counter-clockwise and presses no screen element.
  bool secondary = false;
};

struct Touch {
  int fingerId = 0;
  Vec2 position{};
  Vec2 deltaPosition{};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  void Queue(const InputEvent& e) { queued_.push_back(e); }
  // A press and release at `screen` in the next frame, through the same hit test as a finger.
  void QueueTap(Vec2 screen) { queued_.push_back({InputEvent::Type::Tap, screen}); }
  // The same with the secondary button.
  void QueueSecondaryTap(Vec2 screen) { queued_.push_back({InputEvent::Type::Tap, screen, Key::Other, true}); }
  bool HasQueued() const { return !queued_.empty(); }

  // --- this frame's state ---
  bool PointerDown() const { return pressedThisFrame_; }   // pressed during this frame
  bool PointerUp() const { return releasedThisFrame_; }    // released during this frame
  bool PointerHeld() const { return held_; }
  // The press of this frame (or the one held) came from the secondary button.
  bool SecondaryPress() const { return secondary_; }
  Vec2 PointerPosition() const { return position_; }
  int TouchCount() const { return touch_.has_value() ? 1 : 0; }
  Touch GetTouch(int) const { return touch_.value_or(Touch{}); }
  bool GetMouseButtonDown(int button) const { return button == 0 && pressedThisFrame_; }
  bool GetMouseButtonUp(int button) const { return button == 0 && releasedThisFrame_; }
  bool GetMouseButton(int button) const { return button == 0 && held_; }
  bool BackPressed() const { return backPressed_; }
  // Keys pressed during this frame (arrows, Space/Enter as Activate, Escape as Back).
  bool KeyPressed(Key key) const { return (keysThisFrame_ >> static_cast<unsigned>(key)) & 1u; }
  bool FocusLost() const { return focusLost_; }
  bool HasFocus() const { return hasFocus_; }

  // Step 1: consume the queue. Returns the pointer transitions for dispatch.
  struct Transition {
    enum class Kind { Down, Move, Up } kind;
    Vec2 position;
  };
  std::vector<Transition> BeginFrame();

 private:
  std::vector<InputEvent> queued_;
  bool pressedThisFrame_ = false, releasedThisFrame_ = false, held_ = false, secondary_ = false;
  bool backPressed_ = false, focusLost_ = false, hasFocus_ = true;
  unsigned keysThisFrame_ = 0;
  Vec2 position_{};
  std::optional<Touch> touch_;
};

}  // namespace ws
