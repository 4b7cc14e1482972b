// Input: platform events become pointer presses, drags and releases (the mouse acts as one
// touch), touches with phases, mouse buttons and keys. Hosts and tests queue events; the engine
// folds them into this frame's state at step 1 and dispatches the pointer at step 3:
// user-interface elements first (topmost canvas and drawing order), then world colliders.
//
// Positions are in screen units: the logical canvas space (origin top-left, y down, width 540).
//
// The left mouse button is the pointer. The right button (1) is the pointer's secondary press
// (it presses no screen element; a tile turns the other way) and the middle button (2) is only
// state; both are also readable as held, pressed and released this frame (the level editor
// reads them), and a left-button query never answers for a secondary press.
//
// Every kind of input ends in the same hit test: the keyboard cursor and the focus ring do not
// call the element they point at, they queue a Tap at its screen point, so whatever covers that
// point (a popup's shade, an advert) takes the key press exactly as it would take a finger.
#pragma once

#include <optional>
#include <string>
#include <utility>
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
  // PointerDown / PointerUp / Tap: 0 left (the pointer), 1 right, 2 middle. The right button is
  // the secondary press: it runs through the pointer like the left one (one press at a time),
  // turns a tile counter-clockwise and presses no screen element; the cursor's Shift+Space
  // queues the same. The middle button is state only.
  int button = 0;
  // KeyDown of Key::Other: the key's character code (lower-case letters for letters) and Ctrl,
  // for shortcuts such as Ctrl+S; 0 when the host does not say.
  int code = 0;
  bool ctrl = false;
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
  // The press of this frame (or the one held) came from the secondary button. While the engine
  // dispatches a frame that holds more than one press (a right and a left click in one frame),
  // it answers for the press being dispatched, so each reaches a tile with its own direction.
  bool SecondaryPress() const { return secondary_; }
  Vec2 PointerPosition() const { return position_; }
  int TouchCount() const { return touch_.has_value() ? 1 : 0; }
  Touch GetTouch(int) const { return touch_.value_or(Touch{}); }
  // Buttons 0 left, 1 right, 2 middle: pressed this frame, released this frame, held.
  bool GetMouseButtonDown(int button) const { return button == 0 ? pressedThisFrame_ && !secondary_ : Bit(buttonsDown_, button); }
  bool GetMouseButtonUp(int button) const { return button == 0 ? releasedThisFrame_ && !secondary_ : Bit(buttonsUp_, button); }
  bool GetMouseButton(int button) const { return button == 0 ? held_ && !secondary_ : Bit(buttonsHeld_, button); }
  // A character key pressed this frame ('s' with ctrl for Ctrl+S).
  bool CharPressed(int code, bool ctrl) const;
  bool BackPressed() const { return backPressed_; }
  // Keys pressed during this frame (arrows, Space/Enter as Activate, Escape as Back).
  bool KeyPressed(Key key) const { return (keysThisFrame_ >> static_cast<unsigned>(key)) & 1u; }
  bool FocusLost() const { return focusLost_; }
  bool HasFocus() const { return hasFocus_; }

  // Step 1: consume the queue. Returns the pointer transitions for dispatch.
  struct Transition {
    enum class Kind { Down, Move, Up } kind;
    Vec2 position;
    bool secondary = false;  // Down: the press came from the secondary button
  };
  std::vector<Transition> BeginFrame();
  // Step 3: the press `t` is being dispatched now (SecondaryPress answers for it).
  void Dispatching(const Transition& t) {
    if (t.kind == Transition::Kind::Down) secondary_ = t.secondary;
  }

 private:
  std::vector<InputEvent> queued_;
  bool pressedThisFrame_ = false, releasedThisFrame_ = false, held_ = false, secondary_ = false;
  bool backPressed_ = false, focusLost_ = false, hasFocus_ = true;
  unsigned keysThisFrame_ = 0;
  // Right and middle buttons, one bit per button number (the right one also while it is the
  // pointer's secondary press).
  static constexpr unsigned kRightBit = 1u << 1;
  unsigned buttonsHeld_ = 0, buttonsDown_ = 0, buttonsUp_ = 0;
  std::vector<std::pair<int, bool>> charsThisFrame_;
  static bool Bit(unsigned bits, int button) { return button > 0 && button < 8 && ((bits >> button) & 1u); }
  void OtherButton(const InputEvent& e);
  Vec2 position_{};
  std::optional<Touch> touch_;
};

}  // namespace ws
