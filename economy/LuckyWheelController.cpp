// The lucky wheel's spin, its easing curve and the decorative ring.
#include "economy/LuckyWheelController.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
#include "engine/ui/Graphics.h"

namespace ws {

float NormalizeDegrees(float degrees) {
  // fmod keeps the sign: 725 gives 5, while -90 stays -90 and needs the added turn to become 270.
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360;
  return d >= 360 ? 0 : d;  // -1e-8 + 360 rounds to 360 in float
}

// ---- AnimationCurve ----

AnimationCurve::AnimationCurve(std::vector<Key> keys) : keys_(std::move(keys)) {
  // Evaluate relies on this order for its end checks and its scan.
  std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The end checks above leave time strictly between the first and the last key, so the scan stops
  // inside the list and keys_[i - 1] exists.
  size_t i = 1;
  while (keys_[i].time < time) ++i;
  const Key& a = keys_[i - 1];
  const Key& b = keys_[i];
  const float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  const float s = (time - a.time) / dt, s2 = s * s, s3 = s2 * s;
  // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. On the
  // wheel's curve at time 0.3, s is 0.5 and the terms are 0 + 0.225 + 0.465 - 0.026, about 0.664.
  return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outTangent + (-2 * s3 + 3 * s2) * b.value +
         (s3 - s2) * dt * b.inTangent;
}

// Both segments keep their tangents inside the monotone range (alpha^2 + beta^2 < 9), so the
// wheel never turns back on its way.
AnimationCurve AnimationCurve::WheelEaseOut() {
  return AnimationCurve({{0, 0, 3, 3}, {0.6f, 0.93f, 0.35f, 0.35f}, {1, 1, 0, 0}});
}

// ---- SpinRingEffect ----

void SpinRingEffect::Awake() {
  if (!ringCanvase) ringCanvase = Ref<FadeGroup>(Object().GetComponent<FadeGroup>());
}

void SpinRingEffect::Update() {
  if (!IsActive || currentSpeed == 0) return;  // still: nothing changes, nothing is redrawn
  // Wrapped each frame so that the angle does not grow without end.
  Object().SetLocalRotation(NormalizeDegrees(Object().LocalRotation() + currentSpeed * Time().unscaledDeltaTime));
}

void SpinRingEffect::KillRunning() {
  TweenManager& tweens = Engine::Current().GetTweens();
  // The speed tween is registered under this component and the fade under the group, so both need
  // killing. A StopRing left running would pull a restarted ring back to 0 and clear IsActive.
  tweens.KillTweensOf(Liveness());
  if (ringCanvase) tweens.KillTweensOf(ringCanvase->Liveness());
}

void SpinRingEffect::ActiveRing(float duration) {
  KillRunning();
  IsActive = true;
  currentSpeed = 0;
  if (ringCanvase) Tweens::Fade(ringCanvase.Get(), 1, duration)->SetUpdate(true);
  Ref<SpinRingEffect> self(this);
  Tweens::Value(0, maxSpeed, duration, [self](float v) { if (self) self->currentSpeed = v; }, Liveness())
      ->SetUpdate(true);
}

void SpinRingEffect::StopRing(float duration) {
  KillRunning();
  if (ringCanvase) Tweens::Fade(ringCanvase.Get(), 0, duration)->SetUpdate(true);
  Ref<SpinRingEffect> self(this);
  // Slows from the present speed, so a stop in the middle of the speed-up makes no jump. IsActive
  // stays true until the end, or Update would freeze the ring at once.
  Tweens::Value(currentSpeed, 0, duration, [self](float v) { if (self) self->currentSpeed = v; }, Liveness())
      ->SetUpdate(true)
      ->OnComplete([self] { if (self) self->IsActive = false; });
}

// ---- LuckyWheelController ----

LuckyWheelController* LuckyWheelController::Instance() {
  if (!instance_) instance_ = Ref<LuckyWheelController>(Engine::Current().FindObjectOfType<LuckyWheelController>());
  return instance_.Get();
}

void LuckyWheelController::Awake() {
  InitRewards(maxItems);
  Ref<LuckyWheelController> self(this);
  EventWheelRotateFinish_Post.Add([self](int item) { if (self) self->OnWheelRotateFinish(item); });
  EventWheelReadyForRotate.Add([self](bool clockwise) {
    if (!self || !self->IsActive || self->maxItems <= 0) return;
    const int item = Engine::Current().Rng().Range(0, self->maxItems);
    if (clockwise) self->DoRotateWheelByClockWiseRotation(item);
    else self->DoRotateWheelByAntiClockWiseRotation(item);
  });
}

void LuckyWheelController::OnDestroy() {
  // Another controller may hold the cached place; only the holder clears it.
  if (instance_.Get() == this) instance_.Reset();
}

void LuckyWheelController::InitRewards(int32_t totalItems) {
  maxItems = std::max(0, totalItems);
  anglePerItem_ = maxItems > 0 ? 360 / maxItems : 0;
}

float LuckyWheelController::CurrentAngle() const {
  return wheelObject ? NormalizeDegrees(wheelObject->LocalRotation()) : 0;
}

float LuckyWheelController::RestAngleOf(int itemId) const {
  // Slot 3 of 12 gives 90 - 180 = -90, which becomes 270.
  return NormalizeDegrees(static_cast<float>(anglePerItem_) * static_cast<float>(itemId) - extraRotateAngle);
}

float LuckyWheelController::ClockwiseRotation(int itemId) const {
  const float target = static_cast<float>(anglePerItem_) * static_cast<float>(itemId);
  // Subtracting the current angle makes the end point independent of where the wheel stands. From
  // 0, slot 3 of 12 turns 90 - 180 - 1800 = -1890, which rests at 270, as RestAngleOf says.
  return target - extraRotateAngle - 360.0f * static_cast<float>(extraRotationsOnOneTimeRotate) - CurrentAngle();
}

float LuckyWheelController::AntiClockwiseRotation(int itemId) const {
  const float target = static_cast<float>(anglePerItem_) * static_cast<float>(itemId);
  // From 0, slot 3 turns 180 + 90 + 1800 = 2070 and also rests at 270. The two directions meet
  // because +180 and -180 are the same angle, which holds while extraRotateAngle is a multiple of
  // 180.
  return extraRotateAngle + target + 360.0f * static_cast<float>(extraRotationsOnOneTimeRotate) - CurrentAngle();
}

int LuckyWheelController::DoRandomRotate() {
  if (!IsActive) return -1;
  if (maxItems <= 0) {
    Log::Error("Lucky Wheel: the wheel has no slots; no spin");
    return -1;
  }
  const int item = Engine::Current().Rng().Range(0, maxItems);
  DoRotateWheelByClockWiseRotation(item);
  return spinning_ ? item : -1;
}

void LuckyWheelController::DoRotateWheelByClockWiseRotation(int itemId) { StartSpin(itemId, ClockwiseRotation(itemId)); }

void LuckyWheelController::DoRotateWheelByAntiClockWiseRotation(int itemId) {
  StartSpin(itemId, AntiClockwiseRotation(itemId));
}

bool LuckyWheelController::StartSpin(int itemId, float rotation) {
  if (maxItems <= 0 || itemId < 0 || itemId >= maxItems) {
    Log::Error("Lucky Wheel: slot " + std::to_string(itemId) + " is not on a wheel of " + std::to_string(maxItems) +
               " slots; no spin");
    return false;
  }
  if (!wheelObject) {
    Log::Error("Lucky Wheel: no wheel object to turn; no spin");
    return false;
  }
  // Set before the routine starts, because the routine clears it at its end.
  spinning_ = true;
  StartRoutine(RotateWheelToItemAngle(itemId, rotation));
  return true;
}

void LuckyWheelController::HardRotateWheel(float extraAngle) {
  if (!IsActive || !wheelObject) return;
  wheelObject->SetLocalRotation(wheelObject->LocalRotation() + extraAngle);
}

Routine LuckyWheelController::RotateWheelToItemAngle(int itemId, float rotation) {
  Log::Info("Lucky Wheel - Item index: " + std::to_string(itemId));
  co_await RotateWheelOnDuration(rotation, durationRotate);
  // Cleared before the callbacks run, so a handler sees the wheel as free.
  spinning_ = false;
  EventWheelRotateFinish_Post.Invoke(itemId);
}

Routine LuckyWheelController::RotateWheelOnDuration(float rotation, float duration) {
  float elapsed = 0;
  // Each frame's angle is computed from this start, not added to the last one, so rounding does
  // not pile up.
  const float start = wheelObject ? wheelObject->LocalRotation() : 0;
  if (ringEffect) ringEffect->ActiveRing(0.2f);
  bool ringStopped = false;
  while (elapsed < duration) {
    if (!wheelObject) co_return;
    wheelObject->SetLocalRotation(start + curveRotate.Evaluate(elapsed / duration) * rotation);
    elapsed += kStepPerFrame;
    // The ring stays active during its one-second slowdown, so without the flag StopRing would
    // restart every frame. With a duration of 5 it is called after the 148th step, at about 2.516.
    if (!ringStopped && ringEffect && ringEffect->IsActive && elapsed / duration >= 0.5f) {
      ringEffect->StopRing(1);
      ringStopped = true;
    }
    co_await NextFrame();
  }
  // Exactly start + rotation, kept in [0, 360): after many spins a float angle of tens of
  // thousands of degrees would lose the thousandths.
  if (wheelObject) wheelObject->SetLocalRotation(NormalizeDegrees(start + rotation));
}

void LuckyWheelController::OnWheelRotateFinish(int itemId) { Log::Info("Receive itemid : " + std::to_string(itemId)); }

}  // namespace ws
