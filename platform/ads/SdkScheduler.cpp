// The two schedulers of the sandbox ad SDKs.
#include "platform/ads/SdkScheduler.h"

#include <algorithm>
#include <chrono>

namespace ws {

// Runs posted tasks by deadline, on one worker thread or when a caller asks. In ThreadScheduler,
// After queues a task and signals wake_, Loop takes it out and runs it, and idle_ tells WaitIdle
// that the queue ran dry; worker_ is declared last so that Loop starts with the other members
// built. Both schedulers release the mutex while a task runs, so a task may post another.
ThreadScheduler::ThreadScheduler() : worker_([this] { Loop(); }) {}

ThreadScheduler::~ThreadScheduler() {
  Shutdown();
  if (worker_.joinable()) worker_.detach();  // only when the last share died on the worker itself
}

void ThreadScheduler::After(double seconds, std::function<void()> task) {
  if (!task) return;
  auto delay = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(std::max(0.0, seconds)));
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    tasks_.push(Task{std::chrono::steady_clock::now() + delay, nextOrder_++, std::move(task)});
  }
  wake_.notify_one();
}

void ThreadScheduler::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    tasks_ = {};
  }
  wake_.notify_all();
  idle_.notify_all();
  // The join ensures no task still runs on return. A thread cannot join itself, so a call from a
  // task skips it.
  if (worker_.joinable() && std::this_thread::get_id() != worker_.get_id()) worker_.join();
}

void ThreadScheduler::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return stopped_ || (tasks_.empty() && !running_); });
}

void ThreadScheduler::Loop() {
  std::unique_lock lock(mutex_);
  while (!stopped_) {
    if (tasks_.empty()) {
      idle_.notify_all();
      wake_.wait(lock, [this] { return stopped_ || !tasks_.empty(); });
      continue;
    }
    auto due = tasks_.top().due;
    if (std::chrono::steady_clock::now() < due) {
      // Ends at the deadline or on a signal, then the queue is looked at again, as a task posted
      // meanwhile may be due earlier.
      wake_.wait_until(lock, due);
      continue;
    }
    // top() is const, hence the cast. Moving run leaves due and order intact for the comparisons
    // pop() makes.
    std::function<void()> run = std::move(const_cast<Task&>(tasks_.top()).run);
    tasks_.pop();
    running_ = true;
    lock.unlock();
    run();
    lock.lock();
    running_ = false;
  }
  idle_.notify_all();
}

void ManualScheduler::After(double seconds, std::function<void()> task) {
  if (!task) return;
  std::lock_guard lock(mutex_);
  if (stopped_) return;
  tasks_.push_back(Task{std::max(0.0, seconds), nextOrder_++, std::move(task)});
}

void ManualScheduler::Shutdown() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  tasks_.clear();
}

bool ManualScheduler::RunNext() {
  std::function<void()> run;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return false;
    auto it = std::min_element(tasks_.begin(), tasks_.end(), [](const Task& a, const Task& b) {
      // due is the bare delay, not a point in time: if a task of delay 2 posts another of 2, that
      // one runs before a waiting 3.
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    run = std::move(it->run);
    tasks_.erase(it);
  }
  run();
  return true;
}

int ManualScheduler::RunAll() {
  int ran = 0;
  while (ran < 10000 && RunNext()) ++ran;
  return ran;
}

size_t ManualScheduler::Pending() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

}  // namespace ws
