// The main-thread work queue. Any thread may Post; the engine drains the queue once per frame
// (step 2) on the main thread, running actions in the order they were posted. Actions posted
// while the queue drains run in the next frame. Posting wakes an idle window loop.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace ws {

class WorkQueue {
 public:
  void Post(std::function<void()> action);
  // Runs what was queued before the call; returns how many ran.
  int Drain();
  bool Empty() const;
  // Called (from the posting thread) after each post; the window host uses it to wake up.
  void SetWaker(std::function<void()> waker);

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::function<void()> waker_;
};

}  // namespace ws
