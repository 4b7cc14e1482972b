// Where the sandbox ad SDKs run their work. A real SDK loads on its own threads and calls back
// from them; the sandbox does the same through a scheduler: ThreadScheduler runs each task on
// one background thread after its delay, ManualScheduler keeps tasks until a test runs them, so
// tests decide exactly when (and on which thread) every SDK callback arrives, with no sleeps.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace ws {

class SdkScheduler {
 public:
  virtual ~SdkScheduler() = default;
  // Any thread. Runs `task` after `seconds` (0: as soon as possible), never on the caller's stack.
  virtual void After(double seconds, std::function<void()> task) = 0;
  // Drops every waiting task, accepts no more and returns once no task runs any longer (unless
  // called from a task itself); afterwards After does nothing.
  virtual void Shutdown() = 0;
};

// One worker thread; tasks run in deadline order (posting order for equal deadlines).
class ThreadScheduler : public SdkScheduler {
 public:
  ThreadScheduler();
  ~ThreadScheduler() override;
  void After(double seconds, std::function<void()> task) override;
  void Shutdown() override;
  // Blocks until no task waits or runs (tests that use real threads; no sleeping involved).
  void WaitIdle();
  std::thread::id WorkerId() const { return worker_.get_id(); }

 private:
  struct Task {
    std::chrono::steady_clock::time_point due;
    uint64_t order;
    std::function<void()> run;
    bool operator>(const Task& o) const { return due != o.due ? due > o.due : order > o.order; }
  };
  void Loop();
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::priority_queue<Task, std::vector<Task>, std::greater<Task>> tasks_;
  uint64_t nextOrder_ = 0;
  bool running_ = false;  // a task is executing now
  bool stopped_ = false;
  std::thread worker_;
};

// Keeps tasks until RunAll/RunNext, which run them on the calling thread, earliest first.
class ManualScheduler : public SdkScheduler {
 public:
  void After(double seconds, std::function<void()> task) override;
  void Shutdown() override;
  // Runs the earliest waiting task; false when none waits.
  bool RunNext();
  // Runs tasks (including ones they add) until none waits; returns how many ran. Stops after
  // 10000 as a guard against a task that re-posts itself forever.
  int RunAll();
  size_t Pending() const;

 private:
  struct Task {
    double due;
    uint64_t order;
    std::function<void()> run;
  };
  mutable std::mutex mutex_;
  std::vector<Task> tasks_;
  uint64_t nextOrder_ = 0;
  bool stopped_ = false;
};

}  // namespace ws
