// The main-thread work queue as a self-creating persistent component. Background threads (HTTP
// workers, simulated ad SDKs) hand it actions; the engine runs them on the main thread at step 2
// of a later frame, in the order they were enqueued.
//
// Fetch the dispatcher on the main thread (`MainThreadDispatcher::Instance()`) and give the
// pointer to the worker; `Enqueue` is the only call that is safe from other threads. It posts
// to the work queue captured when the component was created, so workers never touch
// Engine::Current(). The dispatcher lives as long as its engine; workers must not outlive it.
#pragma once

#include <functional>

#include "engine/WorkQueue.h"
#include "foundation/Singleton.h"

namespace ws {

class MainThreadDispatcher : public SingletonDontDestroyMonoAuto<MainThreadDispatcher> {
 public:
  void Awake() override;
  // Any thread. Runs `action` on the main thread in a later frame.
  void Enqueue(std::function<void()> action);

 private:
  WorkQueue* work_ = nullptr;  // the owning engine's queue; set in Awake, never changed
};

}  // namespace ws
