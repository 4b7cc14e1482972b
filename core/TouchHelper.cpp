/*
 * Turns the engine's touches into drag and swipe callbacks. Update passes each touch of the frame
 * to HandleTouch, which keeps one start time, start position and swipe flag between frames. Began
 * has to arrive before Ended, since the release is measured against what Began stored.
 */
#include "core/TouchHelper.h"

#include <cmath>

#include "engine/Engine.h"

namespace ws {

void TouchHelper::Update() {
  Engine& e = Engine::Current();
  const Input& in = e.GetInput();
  double now = e.Time().time;
  for (int i = 0; i < in.TouchCount(); ++i) {
    Touch t = in.GetTouch(i);
    // A press and its release folded into one frame: the touch began here too.
    if (in.PointerDown() && t.phase != TouchPhase::Began) {
      // This press takes the touch's current position and time, so a release in the same frame
      // measures 0 pixels and 0 seconds and calls no swipe.
      Touch began = t;
      began.phase = TouchPhase::Began;
      began.deltaPosition = {};
      HandleTouch(began, now);
    }
    HandleTouch(t, now);
  }
}

void TouchHelper::HandleTouch(const Touch& touch, double now) {
  switch (touch.phase) {
    case TouchPhase::Began:
      isSwipe = true;
      fingerStartTime = now;
      fingerStartPos = touch.position;
      break;
    case TouchPhase::Moved: {
      float dx = touch.deltaPosition.x;
      float dyUp = -touch.deltaPosition.y;  // screen y runs down
      if (dx > 0) Call(OnTouchDragRight, touch);
      else if (dx < 0) Call(OnTouchDragLeft, touch);
      if (dyUp > 0) Call(OnTouchDragUp, touch);
      else if (dyUp < 0) Call(OnTouchDragDown, touch);
      break;
    }
    case TouchPhase::Ended: {
      if (!isSwipe) break;
      isSwipe = false;  // one release, one decision
      double held = now - fingerStartTime;
      float dx = touch.position.x - fingerStartPos.x;
      float dyUp = fingerStartPos.y - touch.position.y;
      float distance = std::sqrt(dx * dx + dyUp * dyUp);
      // Both limits are strict. A release after 0.3 s, 60 pixels right and 20 up, has distance
      // about 63 and calls OnTouchSwipeRight; exactly 50 pixels calls nothing. Equal travel on
      // both axes counts as vertical.
      if (held >= maxSwipeTime || distance <= minSwipeDist) break;
      if (std::fabs(dx) > std::fabs(dyUp)) Call(dx > 0 ? OnTouchSwipeRight : OnTouchSwipeLeft, touch);
      else Call(dyUp > 0 ? OnTouchSwipeUp : OnTouchSwipeDown, touch);
      break;
    }
    case TouchPhase::Canceled:
      isSwipe = false;
      break;
    case TouchPhase::Stationary:
      break;
  }
}

namespace {
// Without a camera, (500, 100) on an 800 x 600 screen becomes (100, 200).
Vec2 WorldOf(const Touch& touch) {
  if (Camera* cam = Camera::Main()) return cam->ScreenToWorld(touch.position);
  Vec2 s = Engine::Current().ScreenSize();
  return {touch.position.x - s.x / 2, s.y / 2 - touch.position.y};
}
}  // namespace

TouchHelper::TouchHorizontalType TouchHelper::GetTouchHorizontalType(const Touch& touch) {
  return WorldOf(touch).x > 0 ? TouchHorizontalType::Right : TouchHorizontalType::Left;
}

TouchHelper::TouchVerticalType TouchHelper::GetTouchVerticalType(const Touch& touch) {
  return WorldOf(touch).y > 0 ? TouchVerticalType::Up : TouchVerticalType::Down;
}

}  // namespace ws
