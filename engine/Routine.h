// Waiting routines: C++20 coroutines owned by a component, resumed by the engine's frame loop.
//
//   Routine Blink(Ref<Image> img) {
//     co_await WaitForSeconds(0.5f);   // scaled time
//     co_await NextFrame();            // the next frame's routine step
//     co_await WaitUntil([&] { return ready; });
//     co_await OtherRoutine();         // runs the child to completion, then continues here
//   }
//   StartRoutine(Blink(img));          // runs at once up to the first wait
//
// Compiler note (GCC 12): a lambda that captures by value, written inside a co_await operand,
// is destroyed twice -- a captured shared_ptr loses a count and its object is freed early.
// Build such awaiters as named locals first:
//   WaitUntil loaded([op] { return op->isDone; });
//   co_await loaded;
// Lambdas that capture only by reference ([&]) are safe inline. scripts/test checks for it.
//
// A routine stops when its owner component is destroyed or its object is deactivated, or when
// it is stopped by handle; a stopped routine's frame is freed by the engine after it is
// suspended, never while it runs. An exception never leaves a routine: one thrown by a routine
// (or by a wait condition) is logged with the owner's name and stops the whole chain -- a
// parent awaiting a failed child does not go on past its co_await.
//
// The engine resumes routines at step 6 of the frame (step 10 for EndOfFrame). When a wait
// completes:
//   NextFrame, WaitForSeconds, WaitForSecondsRealtime (even of 0 s), and WaitUntil/WaitWhile
//     whose condition is false when entered: at step 6 of a later frame, never the frame the
//     wait was entered in, so a loop of such waits yields a frame each time round.
//   WaitUntil/WaitWhile whose condition already holds: at once, without suspending (a loop
//     over a condition that stays true never gives the frame back).
//   EndOfFrame: at step 10 of the frame it was entered in, after the frame is drawn (what
//     screenshots need); entered during step 10 itself or between frames, at the next frame's.
#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <string>

#include "engine/Ref.h"

namespace ws {

class Component;

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds, EndOfFrame, Until };

// Shared by every frame of one routine chain (the top routine and the children it awaits).
struct RoutineState {
  WaitKind wait = WaitKind::None;
  double until = 0;           // deadline on the scaled or the real clock
  long long waitFrame = 0;    // the frame in which the wait was entered
  std::function<bool()> predicate;
  std::coroutine_handle<> leaf;  // the innermost suspended frame: what to resume
  bool done = false;
  bool stopped = false;
  bool running = false;
  // Who started the chain, for failure messages; `owner` is read only while ownerAlive says so.
  const Component* owner = nullptr;
  AliveHandle ownerAlive;
};

// "PopupPause on 'Pause'", or "a destroyed component" once the owner is gone.
std::string DescribeRoutineOwner(const RoutineState* state);

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;
    bool failed = false;  // the body threw: whoever awaits it must not go on

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        // A failed child leaves its parent suspended where it awaits it: the chain is stopped
        // and the engine frees the whole chain from the top frame once control is back.
        if (p.failed) return std::noop_coroutine();
        if (p.continuation) {
          if (p.state) p.state->leaf = p.continuation;
          return p.continuation;
        }
        if (p.state) p.state->done = true;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  ~Routine() { Reset(); }

  // Awaiting a routine runs it as a child of the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept {
    handle_.promise().state = parent.promise().state;
    handle_.promise().continuation = parent;
    if (auto* st = parent.promise().state) st->leaf = handle_;
    return handle_;
  }
  void await_resume() const noexcept {}

  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  bool Valid() const { return static_cast<bool>(handle_); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Base of the wait awaiters: records the wait in the chain's shared state.
struct WaitAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
 protected:
  static RoutineState* StateOf(Routine::Handle h) { return h.promise().state; }
  static void Enter(Routine::Handle h, WaitKind kind, double until, std::function<bool()> pred = {});
};

struct NextFrame : WaitAwaiter {
  void await_suspend(Routine::Handle h) { Enter(h, WaitKind::NextFrame, 0); }
};
struct EndOfFrame : WaitAwaiter {
  void await_suspend(Routine::Handle h) { Enter(h, WaitKind::EndOfFrame, 0); }
};
struct WaitForSeconds : WaitAwaiter {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  void await_suspend(Routine::Handle h);
};
struct WaitForSecondsRealtime : WaitAwaiter {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  void await_suspend(Routine::Handle h);
};
struct WaitUntil : WaitAwaiter {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const { return condition && condition(); }
  void await_suspend(Routine::Handle h) { Enter(h, WaitKind::Until, 0, condition); }
};
struct WaitWhile : WaitUntil {
  explicit WaitWhile(std::function<bool()> c)
      : WaitUntil([c = std::move(c)] { return !c(); }) {}
};

// Handle to a started routine; stopping a finished or stopped routine does nothing.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool Running() const {
    auto s = state_.lock();
    return s && !s->done && !s->stopped;
  }
  void Stop() const {
    if (auto s = state_.lock()) s->stopped = true;
  }

 private:
  std::weak_ptr<RoutineState> state_;
};

}  // namespace ws
