// Folding queued platform events into one frame of input state.
#include "engine/Input.h"

namespace ws {

// Turns the queued events into one frame of state plus an ordered list of pointer transitions for
// dispatch. Flags for this frame are reset first, while held buttons, the position and an
// unfinished touch carry over. The queue is then replayed in order, so a press and its release in
// one frame both stay visible.
std::vector<Input::Transition> Input::BeginFrame() {
  std::vector<Transition> out;
  pressedThisFrame_ = releasedThisFrame_ = backPressed_ = focusLost_ = false;
  keysThisFrame_ = 0;
  buttonsDown_ = buttonsUp_ = 0;
  charsThisFrame_.clear();
  if (touch_) {
    // An ended touch stays readable for the one frame in which it ended and is dropped at the
    // start of the next.
    if (touch_->phase == TouchPhase::Ended || touch_->phase == TouchPhase::Canceled) {
      touch_.reset();
    } else {
      touch_->phase = TouchPhase::Stationary;
      touch_->deltaPosition = {};
    }
  }
  for (const InputEvent& e : queued_) {
    switch (e.type) {
      case InputEvent::Type::PointerDown:
        if (e.button >= 2) {
          OtherButton(e);
          break;
        }
        if (held_) break;  // one touch only: a second press without a release is ignored
        held_ = pressedThisFrame_ = true;
        secondary_ = e.button == 1;
        if (secondary_) {
          buttonsHeld_ |= kRightBit;
          buttonsDown_ |= kRightBit;
        }
        position_ = e.position;
        touch_ = Touch{0, e.position, {}, TouchPhase::Began};
        out.push_back({Transition::Kind::Down, e.position, secondary_});
        break;
      case InputEvent::Type::PointerMove:
        if (touch_ && held_) {
          // Several moves in one frame add up: from x 10 to 13 to 18 gives 3 + 5 = 8.
          touch_->deltaPosition = touch_->deltaPosition + (e.position - touch_->position);
          touch_->position = e.position;
          // Began outlasts moves in the same frame, so readers do not miss the start of a touch.
          if (touch_->phase != TouchPhase::Began) touch_->phase = TouchPhase::Moved;
        }
        position_ = e.position;
        if (held_) out.push_back({Transition::Kind::Move, e.position});
        break;
      case InputEvent::Type::PointerUp:
        if (e.button >= 2) {
          OtherButton(e);
          break;
        }
        if (!held_) break;  // the release of the held press, whichever button it names
        held_ = false;
        releasedThisFrame_ = true;
        // A focus loss may already have cleared the bit and reported the release; the test avoids
        // reporting it again.
        if (secondary_ && (buttonsHeld_ & kRightBit)) {
          buttonsHeld_ &= ~kRightBit;
          buttonsUp_ |= kRightBit;
        }
        position_ = e.position;
        if (touch_) {
          touch_->position = e.position;
          touch_->phase = TouchPhase::Ended;
        }
        out.push_back({Transition::Kind::Up, e.position});
        break;
      case InputEvent::Type::KeyDown:
        if (e.key == Key::Back) backPressed_ = true;
        // One bit per enum value, read back by KeyPressed: Activate has value 6 and sets bit 64.
        keysThisFrame_ |= 1u << static_cast<unsigned>(e.key);
        if (e.key == Key::Other && e.code != 0) charsThisFrame_.emplace_back(e.code, e.ctrl);
        break;
      case InputEvent::Type::FocusLost:
        focusLost_ = true;
        hasFocus_ = false;
        // The release of a button held while the window lost focus never comes.
        buttonsUp_ |= buttonsHeld_;
        buttonsHeld_ = 0;
        break;
      case InputEvent::Type::FocusGained:
        hasFocus_ = true;
        break;
      case InputEvent::Type::Tap:
        if (held_) break;  // a finger is down: the one pointer is taken
        // held_ stays false, since the press is over within the frame; the Down and Up queued
        // below let dispatch treat it as a full click.
        pressedThisFrame_ = releasedThisFrame_ = true;
        secondary_ = e.button == 1;
        if (secondary_) {
          buttonsDown_ |= kRightBit;
          buttonsUp_ |= kRightBit;
        }
        position_ = e.position;
        touch_ = Touch{0, e.position, {}, TouchPhase::Ended};
        out.push_back({Transition::Kind::Down, e.position, secondary_});
        out.push_back({Transition::Kind::Up, e.position});
        break;
    }
  }
  queued_.clear();
  return out;
}

// The middle button: state and position only, no transition (nothing is pressed by it).
void Input::OtherButton(const InputEvent& e) {
  // The same range that Bit accepts, which also keeps the shift within the mask. Button 2 gives
  // bit 4.
  if (e.button < 1 || e.button > 7) return;
  const unsigned bit = 1u << e.button;
  position_ = e.position;
  if (e.type == InputEvent::Type::PointerDown) {
    // A repeated press is ignored, as is a release with no held bit, for example one arriving
    // after a focus loss.
    if (buttonsHeld_ & bit) return;
    buttonsHeld_ |= bit;
    buttonsDown_ |= bit;
  } else {
    if (!(buttonsHeld_ & bit)) return;
    buttonsHeld_ &= ~bit;
    buttonsUp_ |= bit;
  }
}

// Ctrl must match exactly: 's' typed with Ctrl does not answer a query for plain 's'.
bool Input::CharPressed(int code, bool ctrl) const {
  for (const auto& [c, withCtrl] : charsThisFrame_)
    if (c == code && withCtrl == ctrl) return true;
  return false;
}

}  // namespace ws
