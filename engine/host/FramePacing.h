// The window loop's decisions, as plain functions and a small clock so tests can drive them
// without a window.
//
// The idle rule: when nothing in the engine wants frames, the loop neither steps nor draws. It
// sleeps in the event wait until an event arrives, work is posted from another thread (the
// waker pushes an event), or the next timed routine is due. Time keeps flowing across the
// pause: the first frame after an idle wait is stepped with the whole real time that passed,
// uncapped, so "wait 5 seconds" wakes after 5 seconds of wall time; only tweens take one normal
// frame of it (Engine::StepAfterWait), so what starts then is seen from its start. Busy frames
// are capped at 1/3 s, so a stall (a debugger, a dragged window) does not fling tweens to their
// ends.
#pragma once

#include <optional>

namespace ws {

struct LoopState {
  bool wantsFrames = false;             // Engine::WantsFrames() (or a redraw is owed)
  std::optional<double> untilWake;      // Engine::SecondsUntilNextWake(), as of the last step
  double sinceLastStep = 0;             // real seconds since that step
  bool neverIdle = false;               // fixed-length runs (--frames N) step every frame
};

struct LoopDecision {
  bool step = false;
  std::optional<double> waitSeconds;  // when not stepping: how long to wait (nullopt: until an event)
};

LoopDecision DecideNextFrame(const LoopState& state);

// Frame deadlines and frame times for a target rate. Times are seconds on any steady clock.
class FramePacer {
 public:
  static constexpr double kMaxBusyDelta = 1.0 / 3;

  explicit FramePacer(int framesPerSecond = 60) { SetRate(framesPerSecond); }
  void SetRate(int framesPerSecond);
  double Interval() const { return interval_; }
  // When the next busy frame should start; a frame after an idle wait starts at once.
  double NextFrameAt() const { return next_; }
  // A frame starts at `now`: returns the real time to step it with, and sets the next deadline.
  double BeginFrame(double now, bool afterIdle);

 private:
  double interval_ = 1.0 / 60;
  double last_ = -1;  // start of the previous frame (-1: none yet)
  double next_ = 0;
};

}  // namespace ws
