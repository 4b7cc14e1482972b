// Forwards actions from any thread to the engine's main-thread work queue.
#include "foundation/MainThreadDispatcher.h"

#include "engine/Log.h"

namespace ws {

void MainThreadDispatcher::Awake() {
  SingletonDontDestroyMonoAuto::Awake();
  if (IsDuplicate()) return;
  work_ = &Engine::Current().Work();
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
  if (!action) return;
  if (!work_) {
    // Only possible for a copy that lost the duplicate rule, or one built but never awoken.
    Log::Error("MainThreadDispatcher: Enqueue on a dispatcher that is not the live one; action dropped");
    return;
  }
  work_->Post(std::move(action));
}

}  // namespace ws
