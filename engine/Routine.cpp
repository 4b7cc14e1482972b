// Wait awaiters: they record what the routine waits for; the engine decides when to resume.
#include "engine/Routine.h"

#include <exception>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace ws {

std::string DescribeRoutineOwner(const RoutineState* state) {
  if (!state || !state->owner) return "an unknown owner";
  if (!state->ownerAlive || !state->ownerAlive->alive) return "a destroyed component";
  return state->owner->TypeName() + " on '" + state->owner->Object().Name() + "'";
}

void Routine::promise_type::unhandled_exception() {
  failed = true;
  std::string what = "an unknown error";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  if (continuation)
    Log::Error("routine: a child routine of " + DescribeRoutineOwner(state) + " failed: " + what +
               "; stopping its parent");
  else
    Log::Error("routine: a routine of " + DescribeRoutineOwner(state) + " failed: " + what + "; it is stopped");
  if (state) state->stopped = true;
}

void WaitAwaiter::Enter(Routine::Handle h, WaitKind kind, double until, std::function<bool()> pred) {
  RoutineState* st = StateOf(h);
  if (!st) return;  // a routine that was never started by the engine: nothing will resume it
  Engine& e = Engine::Current();
  st->wait = kind;
  st->until = until;
  st->predicate = std::move(pred);
  st->waitFrame = e.FrameNumber();
  st->leaf = h;
  // A wait entered during the end-of-frame pass completes in a later frame's pass.
  if (kind == WaitKind::EndOfFrame && (e.inEndOfFramePass_ || e.Phase() == 0)) st->waitFrame = e.FrameNumber();
  else if (kind == WaitKind::EndOfFrame) st->waitFrame = e.FrameNumber() - 1;
}

void WaitForSeconds::await_suspend(Routine::Handle h) {
  Enter(h, WaitKind::ScaledSeconds, Engine::Current().Time().time + seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) {
  Enter(h, WaitKind::RealSeconds, Engine::Current().Time().unscaledTime + seconds);
}

}  // namespace ws
