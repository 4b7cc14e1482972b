// Main-thread work queue: a locked vector swapped out at drain time.
#include "engine/WorkQueue.h"

#include <exception>

#include "engine/Log.h"

namespace ws {

// Collects actions under a mutex and runs them in batches on the thread that calls Drain. Actions
// and the waker both run with the lock released, so they can call back into the queue without
// deadlock.
void WorkQueue::Post(std::function<void()> action) {
  if (!action) return;
  std::function<void()> waker;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(action));
    waker = waker_;
  }
  if (waker) waker();
}

int WorkQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(pending_);
  }
  for (auto& action : batch) {
    try {
      action();
    } catch (const std::exception& e) {
      Log::Error(std::string("work queue: an action failed: ") + e.what() + "; continuing with the next");
    }
  }
  // Counts actions that threw a std::exception as well, since the batch keeps its size.
  return static_cast<int>(batch.size());
}

bool WorkQueue::Empty() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.empty();
}

void WorkQueue::SetWaker(std::function<void()> waker) {
  std::lock_guard<std::mutex> lock(mutex_);
  waker_ = std::move(waker);
}

}  // namespace ws
