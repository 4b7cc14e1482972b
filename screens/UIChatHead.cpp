// The draggable chat head: following the drag, and the glide to the nearer side.
#include "screens/UIChatHead.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
#include "engine/ui/UiRaycast.h"

namespace ws {

// For a 1080 x 1920 canvas and a 200 x 200 button the reach is 440 across and 860 up, so (10, 900)
// rests at (440, 860). z is passed through.
Vec3 UIChatHead::EndPositionFor(Vec3 position, Vec2 buttonSize, Vec2 canvasSize) {
  const Vec2 canvasExtent = canvasSize * 0.5f, buttonExtent = buttonSize * 0.5f;
  const float reachX = canvasExtent.x - buttonExtent.x;
  const float reachY = canvasExtent.y - buttonExtent.y;
  Vec3 end = position;
  end.x = reachX < 0 ? 0 : (position.x > 0 ? reachX : -reachX);
  // The sign is tested before the clamp because std::clamp is undefined when its low bound exceeds
  // its high one.
  end.y = reachY < 0 ? 0 : std::clamp(position.y, -reachY, reachY);
  return end;
}

void UIChatHead::Start() {
  if (!parentCanvas) {
    int depth = 0;
    // Walks up from the parent, so the nearest canvas wins; the search ends after ten ancestors.
    for (SceneObject* o = Object().Parent(); o && depth < kCanvasSearchDepth; o = o->Parent(), ++depth)
      if (auto* canvas = o->GetComponent<Canvas>()) {
        parentCanvas = Ref<Canvas>(canvas);
        break;
      }
  }
  if (!parentCanvas) return;  // inert: drags are ignored
  canvasBounds = parentCanvas->Object().RectSize();
  const Vec3 scale = Object().LocalScale();
  const Vec2 size = Object().RectSize();
  uiSize = {size.x * scale.x, size.y * scale.y};
  if (Button* own = Object().GetComponent<Button>()) cacheButton = Ref<Button>(own);
  else if (Button* carried = Object().GetComponentInChildren<Button>()) cacheButton = Ref<Button>(carried);
  if (firstRestAboveBottom) {
    Vec3 at = Object().LocalPosition();
    // Local y counts from the canvas centre, so the bottom edge is at minus half the height: 150
    // above the bottom of a 1920 canvas gives 150 - 960 = -810.
    at.y = *firstRestAboveBottom - canvasBounds.y * 0.5f;
    Object().SetLocalPosition(at);
  }
  GlideTo(GetEndPosition(), kRestSeconds);
}

Vec3 UIChatHead::GetEndPosition() const { return EndPositionFor(Object().LocalPosition(), uiSize, canvasBounds); }

void UIChatHead::SetActiveButton(bool enable) {
  if (cacheButton) cacheButton->SetInteractable(enable);
}

void UIChatHead::OnPointerDrag(Vec2 screen, Vec2) {
  if (!parentCanvas) return;
  // Each drag event replaces the glide before it, so two tweens don't pull toward different
  // points.
  StopGlide();
  dragging_ = true;
  Vec2 point = ScreenToCanvas(Engine::Current(), screen);
  // MoveLocal works in the parent's space, so the canvas point is converted to it first.
  if (SceneObject* parent = Object().Parent()) point = parent->InverseTransformPoint(point);
  GlideTo({point.x, point.y, Object().LocalPosition().z}, kFollowSeconds);
  SetActiveButton(false);
}

void UIChatHead::OnPointerRelease(Vec2, bool) {
  if (!parentCanvas || !dragging_) return;
  dragging_ = false;
  StopGlide();
  // The canvas may have changed size since the start (a window turned to landscape).
  canvasBounds = parentCanvas->Object().RectSize();
  // The side is chosen from where the head has got to, not from the finger, which the follow glide
  // may not have reached yet.
  GlideTo(GetEndPosition(), kRestSeconds);
  SetActiveButton(true);
}

void UIChatHead::GlideTo(Vec3 target, float seconds) {
  Tweens::MoveLocal(&Object(), target, seconds)->SetEase(Ease::OutQuint)->SetUpdate(true);
}

void UIChatHead::StopGlide() { Engine::Current().GetTweens().KillTweensOf(Object().Liveness()); }

}  // namespace ws
