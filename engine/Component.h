// Components: plain classes with virtual lifecycle hooks, owned by a scene object.
//
// When each hook runs (the engine's frame order is in Engine.h):
//   Awake       once, when the component is first in a scene while its object is active in the
//               hierarchy: at AddComponent on a live object, when a detached tree is attached,
//               or when an inactive object is first activated. Runs even if the component is
//               disabled. Within one activation, objects are visited parent first, and each
//               component's Awake is followed at once by its OnEnable.
//   OnEnable    after Awake, and each time the component becomes enabled and its object active
//               in the hierarchy again.
//   Start       once, at step 4, before the component's first Update. A component enabled
//               before step 4 of a frame (by the work queue or a pointer press, steps 2-3) or by
//               another component's Start (all starts run in one pass) starts and updates in that
//               same frame, so a board built in answer to a tap is set up before it is first
//               drawn. One enabled at step 5 or later (an Update, a routine, a tween callback,
//               the end of the frame) or between frames starts at step 4 of the next frame; an
//               object made that late is drawn once before it starts.
//   Update      every frame at step 5 while enabled and active, after it has started; a
//               component enabled during step 5 is not updated until the next frame.
//   OnPointerDown  at step 3 when the pointer is pressed on a world Collider of its object and no
//               user-interface element took the press.
//   OnTriggerBegin / OnTriggerEnd  when a trigger volume of its object starts or stops
//               overlapping another (step 8, or at once on Physics::Refresh). An End is also
//               reported when either volume is disabled or destroyed.
//   OnDisable   when the component stops being enabled-and-active (disable, deactivation,
//               destruction). Its routines stop when its object is deactivated.
//   OnDestroy   once, when the component or its object is destroyed, if Awake had run.
//   HashState   on demand (Engine::StateHash), never by the frame; it must change nothing.
// A destroyed component gets no further calls. Its memory stays valid until the end of the
// frame, so a hook that destroys its own object may finish running safely (it should not touch
// other objects through raw pointers afterwards; test Refs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Ref.h"
#include "engine/Routine.h"

namespace ws {

class SceneObject;
class TriggerVolume;

// Folds the state that decides how a run goes on into one 64-bit number, to tell whether two
// runs of the same input went alike (Engine::StateHash). FNV-1a over each value's bytes, low
// byte first, so the number depends neither on struct padding nor on the machine's byte order.
// Floats go in by their bits, with -0 taken as 0 and every NaN as one NaN: equal states hash
// equal, and any other difference, however small, shows.
class StateHasher {
 public:
  void AddBits(uint64_t v);
  void AddInt(int64_t v) { AddBits(static_cast<uint64_t>(v)); }
  void AddBool(bool v) { AddBits(v ? 1 : 0); }
  void AddFloat(float v);
  void AddDouble(double v);
  // The length goes in first, so ("ab", "c") and ("a", "bc") differ.
  void AddText(std::string_view text);
  uint64_t Value() const { return hash_; }
  // Sixteen lower-case hex digits, as logs and tests print it.
  static std::string Hex(uint64_t hash);

 private:
  uint64_t hash_ = 14695981039346656037ull;  // the FNV-1a 64-bit offset basis
};

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& Object() const { return *object_; }
  const AliveHandle& Liveness() const { return alive_; }
  // Unique for the process and never reused (engine/Ref.h): compare and order components by it.
  ObjectId InstanceId() const { return alive_->id; }
  bool IsDestroyed() const { return !alive_->alive; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool HasStarted() const { return started_; }
  // The name of the concrete class without namespace ("PopupPause").
  std::string TypeName() const;

  // Starts a routine owned by this component; it runs at once up to its first wait. Starting a
  // routine on an inactive object logs an error and does nothing.
  RoutineHandle StartRoutine(Routine routine);
  void StopAllRoutines();

  // While true (and the component is active and enabled), the window loop keeps drawing frames
  // at the target rate even if nothing else moves. Use for continuous animations.
  void SetWantsFrames(bool wants);
  bool WantsFrames() const { return wantsFrames_; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnPointerDown() {}
  virtual void OnTriggerBegin(TriggerVolume& /*mine*/, TriggerVolume& /*other*/) {}
  virtual void OnTriggerEnd(TriggerVolume& /*mine*/, TriggerVolume& /*other*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Adds the fields that decide how the run goes on and that the engine cannot see: not the
  // object's name, activity or transform, nor this component's type and enabled flag, which
  // the engine hashes itself. Fields recomputed from others each frame, caches and pointers
  // (addresses differ from run to run) stay out. Most components add nothing.
  virtual void HashState(StateHasher& /*hash*/) const {}

  // What the drawing walk takes this component for (engine/ui/UiRaycast.h, DrawKindOf), worked
  // out on first sight and kept: a component's type never changes, and the casts it replaces
  // cost a third of a frame's walk when run for every object each frame.
  uint16_t CachedDrawKind() const { return drawKind_; }
  void CacheDrawKind(uint16_t kind) const { drawKind_ = kind; }

 private:
  friend class Engine;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  AliveHandle alive_ = std::make_shared<AliveToken>();
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;
  bool startQueued_ = false;
  bool wantsFrames_ = false;
  bool destroying_ = false;
  int enabledIndex_ = -1;  // slot in the engine's enabled list, for O(1) removal
  mutable uint16_t drawKind_ = 0;  // 0: not worked out yet
};

}  // namespace ws
