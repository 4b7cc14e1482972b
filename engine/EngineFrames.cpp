// One frame of the engine in its documented order (input, queued work, pointer dispatch, starts,
// updates, routines, tweens, physics, drawing, end-of-frame callbacks, deferred destruction and
// scene loads), and when a frame needs drawing.
#include "engine/Engine.h"

#include <algorithm>

#include "engine/EngineInternal.h"

namespace ws {

using engine_detail::gCurrent;

// Runs one engine frame and tells the host loop whether, or how soon, another is needed. Step and
// StepAfterWait count negative time as zero and hand over to RunFrame, which moves the clocks
// before the first phase, so hooks and routines of a frame read the same time. The phases then run
// in a fixed order, with deferred destroys and scene loads near the end. WantsFrames reports work
// for the very next frame, while SecondsUntilNextWake covers waits that can be slept through.
void Engine::Step(float unscaledDt) {
  if (unscaledDt < 0) unscaledDt = 0;
  RunFrame(unscaledDt, unscaledDt);
}

void Engine::StepAfterWait(float unscaledDt) {
  if (unscaledDt < 0) unscaledDt = 0;
  RunFrame(unscaledDt, std::min(unscaledDt, 1.0f / time_.targetFrameRate));
}

void Engine::RunFrame(float unscaledDt, float tweenUnscaledDt) {
  Engine* saved = gCurrent;
  gCurrent = this;
  time_.frameCount++;
  time_.unscaledDeltaTime = unscaledDt;
  time_.deltaTime = unscaledDt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += unscaledDt;

  phase_ = 1;
  auto transitions = input_.BeginFrame();
  phase_ = 2;
  work_.Drain();
  phase_ = 3;
  DispatchPointer(transitions);
  phase_ = 4;
  RunStarts();
  phase_ = 5;
  RunUpdates();
  phase_ = 6;
  ResumeRoutines(false);
  SweepRoutines();
  phase_ = 7;
  tweens_.Update(unscaledDt * time_.timeScale, unscaledDt, tweenUnscaledDt * time_.timeScale, tweenUnscaledDt);
  phase_ = 8;
  physics_.Step();
  phase_ = 9;
  redraw_ = false;  // before drawing: the renderer may ask for one more frame (engine/render/Renderer.h)
  if (renderer_ && (renderEveryFrame_ || !endOfFrame_.empty())) renderer_->Render();
  phase_ = 10;
  {
    // Moved out before the loop: a callback that calls AtEndOfFrame adds to the emptied member,
    // which runs next frame, and not to the list being walked.
    auto callbacks = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto& f : callbacks) f();
  }
  inEndOfFramePass_ = true;
  ResumeRoutines(true);
  inEndOfFramePass_ = false;
  phase_ = 11;
  RunDeferredDestroys();
  for (auto it = asyncLoads_.begin(); it != asyncLoads_.end();) {
    auto op = *it;
    // From 0 this gives 0.45, then 0.9 on the second pass, the earliest the switch can happen.
    // With activation held back it stays at 0.9.
    op->progress = std::min(0.9f, op->progress + 0.45f);
    if (op->progress >= 0.9f && op->allowSceneActivation) {
      it = asyncLoads_.erase(it);
      DoSceneLoad(op->scene);
      op->progress = 1;
      op->isDone = true;
    } else {
      ++it;
    }
  }
  if (pendingScene_) {
    std::string name = *pendingScene_;
    // Cleared before the load, so a scene requested while this one is being built is not wiped
    // afterwards.
    pendingScene_.reset();
    DoSceneLoad(name);
  }
  SweepRoutines();
  // Writes new slots into the components still listed, so it comes before the graveyard is freed.
  CompactEnabled();
  FreeGraveyard();
  phase_ = 0;
  gCurrent = saved;
}

void Engine::RenderNow() {
  if (renderer_) renderer_->Render();
}

bool Engine::WantsFrames() const {
  if (redraw_ || input_.HasQueued() || !work_.Empty() || !startQueue_.empty() || pendingScene_ ||
      !asyncLoads_.empty() || !deferredObjects_.empty() || !deferredComponents_.empty() || !endOfFrame_.empty())
    return true;
  if (tweens_.AnyMoving(time_.timeScale)) return true;  // a delay or an interval only sets a wake
  for (auto& r : routines_) {
    const RoutineState& s = *r->state;
    if (s.done || s.stopped) continue;
    if (s.wait == WaitKind::NextFrame || s.wait == WaitKind::EndOfFrame || s.wait == WaitKind::None) return true;
  }
  for (Component* c : enabled_)
    if (c && c->wantsFrames_) return true;
  return false;
}

std::optional<double> Engine::SecondsUntilNextWake() const {
  std::optional<double> best;
  auto consider = [&](double s) {
    if (s < 0) s = 0;
    if (!best || s < *best) best = s;
  };
  for (auto& r : routines_) {
    const RoutineState& s = *r->state;
    if (s.done || s.stopped) continue;
    if (s.wait == WaitKind::RealSeconds) consider(s.until - time_.unscaledTime);
    // Turns scaled time into real time: 2 s left at scale 0.5 is a 4 s sleep. At scale 0 the wait
    // cannot end, so it sets no wake and the division is skipped.
    if (s.wait == WaitKind::ScaledSeconds && time_.timeScale > 0)
      consider((s.until - time_.time) / time_.timeScale);
    if (s.wait == WaitKind::Until) consider(0.1);  // conditions are polled ten times a second when idle
  }
  if (auto tween = tweens_.SecondsUntilMoving(time_.timeScale)) consider(*tween);
  return best;
}

bool Engine::ConsumeRedraw() {
  bool r = redraw_;
  redraw_ = false;
  return r;
}

}  // namespace ws
