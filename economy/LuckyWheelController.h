// The lucky wheel's spin: which slot wins, how far the wheel turns to bring it under the
// pointer, and the eased turn itself, frame by frame; and the decorative ring that fades in,
// spins and fades out around the wheel while it turns. No dialog here: MenuLuckyWheel asks for
// a spin and pays the slot the finish callback names.
//
//   LuckyWheelController* wheel = LuckyWheelController::Instance();
//   wheel->InitRewards(12);                    // the slot count; also fixes anglePerItem
//   wheel->EventWheelRotateFinish_Post.Add([](int slot) { Pay(slot); });
//   wheel->DoRandomRotate();                   // while IsActive: a uniform slot, clockwise
//
// Angles are degrees about the screen axis, positive counter-clockwise. Slot i sits at
// anglePerItem * i on the wheel's own dial (the dialog lays the slots out so); a wheel at
// angle T - extraRotateAngle (mod 360) has slot i under the pointer.
//
// The turn steps by a fixed 0.017 "time units" a frame, not by the frame time: a spin of
// durationRotate 5 is always 295 frames (about 5 s at 60 fps, longer at lower rates) and is the
// same on every machine. The ring, by contrast, runs on real unscaled time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace ws {

class FadeGroup;

// A curve of keyframes with tangents (cubic Hermite between keys), as a designer draws an
// easing: value as a function of time. Before the first key and after the last the end
// values hold.
class AnimationCurve {
 public:
  struct Key {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving it
  };
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Key> keys);
  float Evaluate(float time) const;
  const std::vector<Key>& Keys() const { return keys_; }
  // The wheel's authored ease-out: fast from the start (slope 3), a long slow tail, settling
  // at 1 with slope 0 so the last slots creep past the pointer.
  static AnimationCurve WheelEaseOut();

 private:
  std::vector<Key> keys_;  // sorted by time
};

// Callbacks with one argument, called in the order added; a callback may add others while it
// runs (they are called from the next Invoke on).
template <typename Arg>
class MulticastCallback {
 public:
  void Add(std::function<void(Arg)> f) { handlers_.push_back(std::move(f)); }
  void Clear() { handlers_.clear(); }
  bool Empty() const { return handlers_.empty(); }
  void Invoke(Arg arg) const {
    const auto copy = handlers_;
    for (const auto& f : copy)
      if (f) f(arg);
  }

 private:
  std::vector<std::function<void(Arg)>> handlers_;
};

// The ring around the wheel: while active it turns at currentSpeed degrees a second of
// unscaled time; ActiveRing fades it in and speeds it up, StopRing fades it out and slows it to
// a halt, after which it is inactive and draws no further change.
class SpinRingEffect : public Component {
 public:
  float maxSpeed = 5;  // degrees per second
  bool IsActive = false;
  Ref<FadeGroup> ringCanvase;  // the fade group of its own object, found when it wakes
  float currentSpeed = 0;

  void Awake() override;
  void Update() override;
  // Active at once; alpha to 1 and speed 0 -> maxSpeed, both over `duration` real seconds.
  void ActiveRing(float duration);
  // Alpha to 0 and speed to 0 over `duration` real seconds; inactive when the speed arrives.
  void StopRing(float duration);

 private:
  void KillRunning();
};

class LuckyWheelController : public Component {
 public:
  static constexpr float kStepPerFrame = 0.017f;  // time units added per frame of a spin

  float extraRotateAngle = 180;
  Ref<SceneObject> wheelObject;
  AnimationCurve curveRotate = AnimationCurve::WheelEaseOut();
  float durationRotate = 5;
  int32_t extraRotationsOnOneTimeRotate = 5;
  int32_t maxItems = 12;  // authored; InitRewards replaces it with the real slot count
  float extraAngleRotateDrag = 5;  // authored; nothing reads it
  Ref<SpinRingEffect> ringEffect;
  MulticastCallback<int> EventWheelRotateFinish_Post;  // slot index, when a spin has ended
  MulticastCallback<bool> EventWheelReadyForRotate;    // a spin request: clockwise?
  bool IsActive = true;

  // The first controller of the scene, found on first use and kept while it lives.
  static LuckyWheelController* Instance();

  void Awake() override;
  void OnDestroy() override;

  // 360 / maxItems in whole degrees (12 slots: 30; 7: 51); 0 with no slots.
  int32_t AnglePerItem() const { return anglePerItem_; }
  // The slot count: maxItems and the angle per slot follow it at once, so the wheel stops on
  // the slot it pays whatever count the dialog has.
  void InitRewards(int32_t totalItems);
  void SetActive(bool enable) { IsActive = enable; }
  bool IsSpinning() const { return spinning_; }

  // While active and with slots: a slot drawn uniformly from [0, maxItems), spun clockwise.
  // Returns the slot, or -1 when no spin started (inactive, or no slots: logged).
  int DoRandomRotate();
  void SpinWheel(int itemId) { DoRotateWheelByClockWiseRotation(itemId); }
  void DoRotateWheelByClockWiseRotation(int itemId);
  void DoRotateWheelByAntiClockWiseRotation(int itemId);
  // While active: the wheel's angle plus `extraAngle`, at once.
  void HardRotateWheel(float extraAngle);

  // The turn that brings slot `itemId` under the pointer from the wheel's current angle.
  float ClockwiseRotation(int itemId) const;
  float AntiClockwiseRotation(int itemId) const;
  // The wheel's angle normalised into [0, 360).
  float CurrentAngle() const;
  // Where slot `itemId` comes to rest: T - extraRotateAngle, in [0, 360).
  float RestAngleOf(int itemId) const;

 private:
  bool StartSpin(int itemId, float rotation);
  Routine RotateWheelToItemAngle(int itemId, float rotation);
  Routine RotateWheelOnDuration(float rotation, float duration);
  void OnWheelRotateFinish(int itemId);

  int32_t anglePerItem_ = 0;
  bool spinning_ = false;
  static inline Ref<LuckyWheelController> instance_;
};

// x in [0, 360).
float NormalizeDegrees(float degrees);

}  // namespace ws
