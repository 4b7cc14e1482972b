// Folding queued platform events into one frame of input state.
#include "engine/Input.h"

namespace ws {

std::vector<Input::Transition> Input::BeginFrame() {
  std::vector<Transition> out;
  pressedThisFrame_ = releasedThisFrame_ = backPressed_ = focusLost_ = false;
  keysThisFrame_ = 0;
  if (touch_) {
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
        if (held_) break;  // one touch only: a second press without a release is ignored
        held_ = pressedThisFrame_ = true;
        secondary_ = e.secondary;
        position_ = e.position;
        touch_ = Touch{0, e.position, {}, TouchPhase::Began};
        out.push_back({Transition::Kind::Down, e.position});
        break;
      case InputEvent::Type::PointerMove:
        if (touch_ && held_) {
          touch_->deltaPosition = touch_->deltaPosition + (e.position - touch_->position);
          touch_->position = e.position;
          if (touch_->phase != TouchPhase::Began) touch_->phase = TouchPhase::Moved;
        }
        position_ = e.position;
        if (held_) out.push_back({Transition::Kind::Move, e.position});
        break;
      case InputEvent::Type::PointerUp:
        if (!held_) break;
        held_ = false;
        releasedThisFrame_ = true;
        position_ = e.position;
        if (touch_) {
          touch_->position = e.position;
          touch_->phase = TouchPhase::Ended;
        }
        out.push_back({Transition::Kind::Up, e.position});
        break;
      case InputEvent::Type::KeyDown:
        if (e.key == Key::Back) backPressed_ = true;
        keysThisFrame_ |= 1u << static_cast<unsigned>(e.key);
        break;
      case InputEvent::Type::FocusLost:
        focusLost_ = true;
        hasFocus_ = false;
        break;
      case InputEvent::Type::FocusGained:
        hasFocus_ = true;
        break;
      case InputEvent::Type::Tap:
        if (held_) break;  // a finger is down: the one pointer is taken
        pressedThisFrame_ = releasedThisFrame_ = true;
        secondary_ = e.secondary;
        position_ = e.position;
        touch_ = Touch{0, e.position, {}, TouchPhase::Ended};
        out.push_back({Transition::Kind::Down, e.position});
        out.push_back({Transition::Kind::Up, e.position});
        break;
    }
  }
  queued_.clear();
  return out;
}

}  // namespace ws
