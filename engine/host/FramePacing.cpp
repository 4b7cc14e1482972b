// Idle decisions and frame pacing for the window loop.
#include "engine/host/FramePacing.h"

#include <algorithm>

namespace ws {

LoopDecision DecideNextFrame(const LoopState& s) {
  if (s.wantsFrames || s.neverIdle) return {true, std::nullopt};
  if (s.untilWake) {
    double remaining = *s.untilWake - s.sinceLastStep;
    if (remaining <= 0) return {true, std::nullopt};
    return {false, remaining};
  }
  return {false, std::nullopt};
}

void FramePacer::SetRate(int framesPerSecond) {
  interval_ = 1.0 / (framesPerSecond > 0 ? framesPerSecond : 60);
}

double FramePacer::BeginFrame(double now, bool afterIdle) {
  double dt = last_ < 0 ? interval_ : now - last_;
  if (dt < 0) dt = 0;
  if (!afterIdle) dt = std::min(dt, kMaxBusyDelta);
  last_ = now;
  // Keep the cadence while on time; after an idle wait or a stall, count from now instead of
  // bursting frames to catch up.
  next_ = (afterIdle || next_ + interval_ < now) ? now + interval_ : next_ + interval_;
  return dt;
}

}  // namespace ws
