// Routines: starting them on an owner, resuming them each frame and at frame end, and
// stopping those of a component or object that goes.
#include "engine/Engine.h"

#include <exception>

#include "engine/Log.h"

namespace ws {

// Runs coroutines on behalf of components. StartRoutine runs a routine at once up to its first
// wait, and ResumeRoutines later continues those whose wait is over, in an ordinary and an
// end-of-frame pass. Stopping only sets a flag in the shared RoutineState; SweepRoutines destroys
// the coroutine frame later, so a routine may stop itself or destroy its owner while it runs.
RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
  if (!routine.Valid()) return {};
  if (!owner || owner->IsDestroyed() || !owner->object_ || !owner->object_->InScene() ||
      !owner->object_->ActiveInHierarchy()) {
    Log::Error("routine could not be started: " + std::string(owner ? "'" + owner->Object().Name() + "'" : "its owner") +
               " is inactive or destroyed");
    return {};
  }
  auto rec = std::make_unique<RoutineRecord>();
  rec->owner = owner;
  rec->ownerAlive = owner->alive_;
  rec->ownerObject = owner->object_;
  rec->handle = routine.Release();
  rec->state = std::make_shared<RoutineState>();
  rec->state->owner = owner;
  rec->state->ownerAlive = owner->alive_;
  // The promise gets a plain pointer; the record's shared_ptr keeps the state alive for as long as
  // the record exists.
  rec->handle.promise().state = rec->state.get();
  rec->state->leaf = rec->handle;
  RoutineHandle handle(rec->state);
  RoutineRecord* raw = rec.get();
  routines_.push_back(std::move(rec));
  // The routine may start others and so grow routines_. The reference stays valid because the
  // vector holds pointers and the record itself does not move.
  Resume(*raw);
  return handle;
}

void Engine::Resume(RoutineRecord& r) {
  RoutineState& s = *r.state;
  // Cleared before resuming, so that the next wait the routine enters is not overwritten on
  // return.
  s.wait = WaitKind::None;
  s.running = true;
  s.leaf.resume();
  s.running = false;
}

bool Engine::RoutineReady(const RoutineRecord& r, bool endOfFramePass) const {
  const RoutineState& s = *r.state;
  if (s.done || s.stopped || s.running) return false;
  if (!r.ownerAlive->alive) return false;
  // A wait never ends in the frame it names: with waitFrame 10, frame 10 is refused and frame 11
  // is the first allowed.
  if (s.waitFrame >= time_.frameCount) return false;
  switch (s.wait) {
    case WaitKind::EndOfFrame: return endOfFramePass;
    case WaitKind::NextFrame: return !endOfFramePass;
    // The small margin absorbs rounding in summed frame times, so a wait until 2.0 is over at
    // 1.9999995.
    case WaitKind::ScaledSeconds: return !endOfFramePass && time_.time + 1e-6 >= s.until;
    case WaitKind::RealSeconds: return !endOfFramePass && time_.unscaledTime + 1e-6 >= s.until;
    case WaitKind::Until: return !endOfFramePass && (!s.predicate || s.predicate());
    case WaitKind::None: return false;
  }
  return false;
}

void Engine::ResumeRoutines(bool endOfFramePass) {
  // The count is fixed up front: routines started during this pass have already run their first
  // stretch and wait for a later pass. Indexing survives a reallocation that iterators would not.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineRecord& r = *routines_[i];
    if (!r.ownerAlive->alive) r.state->stopped = true;
    bool ready = false;
    try {
      ready = RoutineReady(r, endOfFramePass);  // may run a WaitUntil condition
    } catch (const std::exception& e) {
      Log::Error("routine: the wait condition of a routine of " + DescribeRoutineOwner(r.state.get()) +
                 " failed: " + e.what() + "; stopping the routine");
      r.state->stopped = true;
    } catch (...) {
      Log::Error("routine: the wait condition of a routine of " + DescribeRoutineOwner(r.state.get()) +
                 " failed with an unknown error; stopping the routine");
      r.state->stopped = true;
    }
    if (ready) Resume(r);
  }
}

void Engine::SweepRoutines() {
  for (auto it = routines_.begin(); it != routines_.end();) {
    RoutineRecord& r = **it;
    if (!r.ownerAlive->alive) r.state->stopped = true;
    // A running coroutine must not be destroyed, so its record stays until a later sweep.
    if ((r.state->done || r.state->stopped) && !r.state->running) {
      r.handle.destroy();
      it = routines_.erase(it);
    } else {
      ++it;
    }
  }
}

void Engine::StopRoutinesOf(const Component* owner) {
  for (auto& r : routines_)
    if (r->owner == owner) r->state->stopped = true;
}

void Engine::StopRoutinesOfObject(const SceneObject* obj) {
  for (auto& r : routines_)
    if (r->ownerObject == obj) r->state->stopped = true;
}

size_t Engine::RoutineCount() const {
  size_t n = 0;
  for (auto& r : routines_)
    if (!r->state->done && !r->state->stopped) ++n;
  return n;
}

}  // namespace ws
