// Tween timing, easings, sequences and the factories.
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace ws {

namespace {
// Moves values over time and eases them. The factories register a tween with the current engine's
// manager, whose Update calls Advance; that adds time and passes it to Goto, which turns it into
// progress, eases it and hands it to ApplyProgress to write the value. A sequence overrides
// ApplyProgress to set its steps' time itself, so Advance is not used for steps. A tween ends once
// killed_ or completed_ is set, and the next clean-up in Update drops it.
constexpr float kTimeEpsilon = 1e-4f;
}

// Input is clamped, but output may leave 0..1: the Back and Elastic curves overshoot on purpose,
// so setters must cope with values beyond the end points.
float Evaluate(Ease ease, float t) {
  t = Clamp01(t);
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1, c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
  // Four parabolas of equal width factor, each shifted and raised to meet the next. At x = 1 the
  // last gives 7.5625 * 0.04545^2 + 0.984375 = 1, so the curve lands exactly on its end.
  auto outBounce = [](float x) {
    const float n1 = 7.5625f, d1 = 2.75f;
    if (x < 1 / d1) return n1 * x * x;
    if (x < 2 / d1) { x -= 1.5f / d1; return n1 * x * x + 0.75f; }
    if (x < 2.5f / d1) { x -= 2.25f / d1; return n1 * x * x + 0.9375f; }
    x -= 2.625f / d1;
    return n1 * x * x + 0.984375f;
  };
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint: return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    // The power alone would give 2^-10, about 0.001, at t = 0, so the end point is pinned to start
    // exactly at 0.
    case Ease::InExpo: return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic:
      if (t == 0 || t == 1) return t;
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic:
      if (t == 0 || t == 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                      : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    case Ease::InBounce: return 1 - outBounce(1 - t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
  }
  return t;
}

// ---- Tween ----

float Tween::TotalDuration() const {
  // Infinity keeps the end tests in Advance from ever passing. Otherwise the delay counts once:
  // delay 0.5, duration 2 and 3 loops give 6.5.
  if (loops_ < 0) return std::numeric_limits<float>::infinity();
  return delay_ + duration_ * static_cast<float>(loops_);
}

void Tween::Goto(float t) {
  // Returning before OnBegin means the start value is read when the delay has passed, not when the
  // tween was made.
  if (t < delay_) return;
  if (!begun_) {
    begun_ = true;
    OnBegin();
  }
  float local = t - delay_;
  float progress;
  if (duration_ <= 0) {
    progress = 1;
  } else {
    float cycles = local / duration_;
    // With duration 2 and 3 loops, local time 5 gives 2.5 cycles: loop 2, fraction 0.5. At local
    // time 6 the fraction would wrap to 0 and snap back to the start, so a finished tween is held
    // at loop 2, fraction 1.
    int loop = static_cast<int>(std::floor(cycles));
    float frac = cycles - static_cast<float>(loop);
    bool finished = loops_ >= 0 && loop >= loops_;
    if (finished) {
      loop = loops_ - 1;
      frac = 1;
    }
    progress = frac;
    // Odd loops run backwards. The flip comes before easing, so the way back retraces the same
    // curve, and a Yoyo tween with two loops ends on its start value.
    if (loopType_ == LoopType::Yoyo && (loop % 2) == 1) progress = 1 - frac;
  }
  ApplyProgress(Evaluate(ease_, progress));
  if (onUpdate_) onUpdate_();
}

float Tween::SecondsAtRest() const {
  constexpr float kForever = std::numeric_limits<float>::infinity();
  if (killed_ || completed_ || paused_) return kForever;
  if (elapsed_ + kTimeEpsilon < delay_) return delay_ - elapsed_;
  return 0;
}

bool Tween::Advance(float dt) {
  if (killed_ || completed_) return false;
  // Binding waits for the first Advance so that targets and steps set after creation still count.
  // A refused tween is killed before it changes anything.
  if (!bound_) {
    bound_ = true;
    if (!BindOnFirstPlay()) {
      killed_ = true;
      return false;
    }
  }
  // Checked ahead of the pause, so a paused tween whose target has died still ends and can be
  // removed.
  if (!TargetAlive()) {
    killed_ = true;
    return false;
  }
  if (paused_) return true;
  elapsed_ += dt;
  float total = TotalDuration();
  // Frame times are floats: sixty steps of 1/60 s add up to a hair under one second.
  if (elapsed_ + kTimeEpsilon >= total) elapsed_ = total;
  Goto(std::min(elapsed_, total));
  // Goto runs setters and the update callback, which may have killed this tween; completion must
  // not follow then.
  if (killed_) return false;
  if (elapsed_ >= total) {
    FireComplete();
    return false;
  }
  return true;
}

void Tween::FireComplete() {
  if (completed_ || killed_) return;
  // Set before the callback runs, so a Kill or FireComplete made from inside it does nothing.
  completed_ = true;
  if (!TargetAlive()) return;
  // Moving the callback into a local releases whatever it captured once this call returns.
  auto cb = std::move(onComplete_);
  onComplete_ = nullptr;
  if (cb) cb();
}

void Tween::Kill(bool complete) {
  if (!IsActive()) return;
  // An endless tween has no end value to jump to, so complete is ignored for it and it is simply
  // killed.
  if (complete && TargetAlive() && loops_ >= 0) {
    elapsed_ = TotalDuration();
    Goto(elapsed_);
    FireComplete();
  }
  killed_ = true;
}

// ---- Sequence ----

void Sequence::Place(float at, TweenPtr t) {
  if (!t) return;
  if (t->loops_ < 0) t->loops_ = 1;  // endless loops cannot live inside a sequence
  // From here the manager skips the tween and drops it from its list; the entry's shared pointer
  // keeps it alive.
  t->MarkInSequence();
  entries_.push_back({at, t, {}, false});
  // The step's length is read now, so set its delay, loops and so on before placing it. A 1 s step
  // followed by an appended 0.5 s step gives a length of 1.5.
  duration_ = std::max(duration_, at + t->TotalDuration());
}

std::shared_ptr<Sequence> Sequence::Append(TweenPtr t) {
  // Must be saved before Place extends duration_, because Join uses it to start alongside this
  // step.
  lastStart_ = duration_;
  Place(duration_, std::move(t));
  return SelfSeq();
}

std::shared_ptr<Sequence> Sequence::Join(TweenPtr t) {
  Place(lastStart_, std::move(t));
  return SelfSeq();
}

std::shared_ptr<Sequence> Sequence::Insert(float at, TweenPtr t) {
  Place(at, std::move(t));
  return SelfSeq();
}

std::shared_ptr<Sequence> Sequence::AppendInterval(float seconds) {
  // A Join after an interval starts together with the interval, not after it. AppendCallback
  // leaves lastStart_ alone.
  lastStart_ = duration_;
  duration_ += std::max(0.0f, seconds);
  return SelfSeq();
}

std::shared_ptr<Sequence> Sequence::AppendCallback(std::function<void()> f) {
  entries_.push_back({duration_, nullptr, std::move(f), false});
  return SelfSeq();
}

std::shared_ptr<Sequence> Sequence::InsertCallback(float at, std::function<void()> f) {
  entries_.push_back({at, nullptr, std::move(f), false});
  duration_ = std::max(duration_, at);
  return SelfSeq();
}

// A step with its own target contributes that one; an untargeted nested sequence is searched in
// turn. Each handle is added once, which keeps the check in TargetAlive short.
void Sequence::CollectStepTargets(std::vector<AliveHandle>& out) const {
  for (const auto& e : entries_) {
    if (!e.tween) continue;
    if (e.tween->target_) {
      if (std::find(out.begin(), out.end(), e.tween->target_) == out.end()) out.push_back(e.tween->target_);
    } else if (auto* inner = dynamic_cast<const Sequence*>(e.tween.get())) {
      inner->CollectStepTargets(out);
    }
  }
}

// An owner alone is enough, and stepTargets_ then stays empty, so the death of one step's target
// does not end the whole sequence.
bool Sequence::BindOnFirstPlay() {
  if (target_) return true;
  CollectStepTargets(stepTargets_);
  if (!stepTargets_.empty()) return true;
  Log::Error("tween: a sequence with no owner and no step on a target was refused before it played "
             "(nothing would end it when the object that made it dies); make it with "
             "Tweens::NewSequence(owner)");
  return false;
}

bool Sequence::TargetAlive() const {
  if (!Tween::TargetAlive()) return false;
  for (const auto& t : stepTargets_)
    if (!t->alive) return false;
  return true;
}

float Sequence::SecondsAtRest() const {
  if (!bound_) return 0;  // binding may refuse it: that is decided on a frame
  float rest = Tween::SecondsAtRest();
  if (rest > 0) return rest;
  // Only a plain once-through sequence maps its own time to its steps' times one to one.
  if (loops_ != 1 || ease_ != Ease::Linear) return 0;
  // seqTime_ is -1 until the first ApplyProgress, which counts as time 0 here.
  const float t = std::max(0.0f, seqTime_);
  rest = std::max(0.0f, duration_ - t);  // the end completes it
  for (const auto& e : entries_) {
    if (!e.tween) {
      if (!e.fired) rest = std::min(rest, std::max(0.0f, e.start - t));
      continue;
    }
    const Tween& child = *e.tween;
    if (child.killed_ || child.completed_) continue;
    // A step at 2 with delay 0.5, seen from t = 1.2, rests for 0.8 + 0.5 = 1.3. A nested sequence
    // counts from its start without its delay, and once started it is treated as moving.
    if (t + kTimeEpsilon < e.start) {
      rest = std::min(rest, e.start - t + (dynamic_cast<const Sequence*>(&child) ? 0 : child.delay_));
    } else if (dynamic_cast<const Sequence*>(&child)) {
      return 0;
    } else {
      rest = std::min(rest, std::max(0.0f, child.delay_ - (t - e.start)));
    }
    if (rest <= 0) return 0;
  }
  return rest;
}

void Sequence::ApplyProgress(float p) {
  float t = p * duration_;
  if (t < seqTime_) {  // a new loop: replay from the start
    for (auto& e : entries_) {
      e.fired = false;
      if (e.tween) {
        // Clearing begun_ makes the step capture its start value anew when it next plays. killed_
        // is left set, so a killed step stays out of later loops.
        e.tween->begun_ = false;
        e.tween->completed_ = false;
      }
    }
  }
  seqTime_ = t;
  for (auto& e : entries_) {
    if (!TargetAlive()) return;  // a callback or step just destroyed what the sequence is tied to
    if (t + kTimeEpsilon < e.start) continue;
    if (!e.tween) {
      if (!e.fired) {
        // Marked before the call so that the callback cannot be run a second time from within
        // itself.
        e.fired = true;
        if (e.callback) e.callback();
      }
      continue;
    }
    Tween& child = *e.tween;
    if (child.killed_ || child.completed_ || !child.TargetAlive()) continue;
    // Capping the time lets a step reach its end even when a frame jumps past it: for a 0.5 s step
    // at 0, t = 0.7 gives local 0.5, its final value and its completion. The step's own paused and
    // unscaled flags are not consulted.
    float local = std::min(t - e.start, child.TotalDuration());
    child.elapsed_ = local;
    child.Goto(local);
    if (local >= child.TotalDuration()) child.FireComplete();
  }
}

// ---- TweenManager ----

void TweenManager::Update(float gapDt, float gapUnscaledDt, float frameDt, float frameUnscaledDt) {
  // The count is fixed up front, so tweens added by callbacks wait for the next Update.
  size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    TweenPtr t = tweens_[i];  // copy: a callback may add tweens and grow the vector
    if (t->InSequence()) continue;
    float gap = t->Unscaled() ? gapUnscaledDt : gapDt, frame = t->Unscaled() ? frameUnscaledDt : frameDt;
    float dt = frame;
    // Holds only after a sleep. With 0.3 s of rest, a 0.5 s gap and a 0.016 s frame, dt is 0.316:
    // the delay ends and motion starts one frame in.
    if (gap > frame) {
      float rest = t->SecondsAtRest();
      if (rest > 0) dt = std::min(gap, rest + frame);
    }
    t->Advance(dt);
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                               [](const TweenPtr& t) { return t->InSequence() || !t->IsActive(); }),
                tweens_.end());
}

bool TweenManager::AnyMoving(float timeScale) const {
  for (const auto& t : tweens_) {
    if (t->InSequence() || !t->IsActive()) continue;
    // An unbound tween goes on to the test below even at scale 0, since its first Advance still
    // has to decide whether it may play.
    if (!t->Unscaled() && timeScale <= 0 && t->bound_) continue;  // paused game time: nothing changes
    if (t->SecondsAtRest() <= 0) return true;
  }
  return false;
}

std::optional<double> TweenManager::SecondsUntilMoving(float timeScale) const {
  std::optional<double> best;
  for (const auto& t : tweens_) {
    if (t->InSequence() || !t->IsActive()) continue;
    float rest = t->SecondsAtRest();
    if (!std::isfinite(rest)) continue;
    if (!t->Unscaled()) {
      if (timeScale <= 0) continue;
      // Converts the tween's time to real time: 1 s of rest at scale 0.5 takes 2 real seconds. The
      // test above also keeps the divisor positive.
      rest /= timeScale;
    }
    if (!best || rest < *best) best = rest;
  }
  return best;
}

int TweenManager::KillTweensOf(const AliveHandle& target, bool complete) {
  int n = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    TweenPtr t = tweens_[i];
    // A null target matches nothing, so untargeted tweens are not swept up. The size is read again
    // on each pass, so tweens added by completion callbacks are examined too.
    if (t->IsActive() && t->target_ == target && target) {
      t->Kill(complete);
      ++n;
    }
  }
  return n;
}

// Ids start at 0, so passing 0 ends the tweens that were never given an id.
int TweenManager::KillById(int id, bool complete) {
  int n = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    TweenPtr t = tweens_[i];
    if (t->IsActive() && t->id_ == id) {
      t->Kill(complete);
      ++n;
    }
  }
  return n;
}

void TweenManager::KillAll() {
  // Flagged before the list is cleared, because code holding a TweenPtr must see it as inactive.
  // No completion callbacks run.
  for (auto& t : tweens_) t->killed_ = true;
  tweens_.clear();
}

size_t TweenManager::ActiveCount() const {
  size_t n = 0;
  for (auto& t : tweens_)
    if (!t->InSequence() && t->IsActive() && !t->paused_) ++n;
  return n;
}

// ---- factories ----

namespace {

// The shared pointer must exist before SetTarget, which returns shared_from_this.
template <typename T, typename... Args>
std::shared_ptr<T> Register(AliveHandle target, Args&&... args) {
  auto t = std::shared_ptr<T>(new T(std::forward<Args>(args)...));
  t->SetTarget(std::move(target));
  Engine::Current().GetTweens().Add(t);
  return t;
}

// The getter and setter may hold raw object pointers; the TargetAlive checks ahead of Goto keep
// them from being called once the target has died.
class Vec3Tween : public Tween {
 public:
  using Getter = std::function<Vec3()>;
  using Setter = std::function<void(Vec3)>;
  Vec3Tween(Getter g, Setter s, Vec3 to, float d) : get_(std::move(g)), set_(std::move(s)), to_(to) { duration_ = d; }

 protected:
  void OnBegin() override { from_ = get_(); }
  void ApplyProgress(float e) override { set_(from_ + (to_ - from_) * e); }

 private:
  Getter get_;
  Setter set_;
  Vec3 from_{}, to_;
};

class FloatTween : public Tween {
 public:
  FloatTween(std::function<float()> g, std::function<void(float)> s, float to, float d)
      : get_(std::move(g)), set_(std::move(s)), to_(to) { duration_ = d; }

 protected:
  void OnBegin() override { from_ = get_(); }
  void ApplyProgress(float e) override { set_(from_ + (to_ - from_) * e); }

 private:
  std::function<float()> get_;
  std::function<void(float)> set_;
  float from_ = 0, to_;
};

class PathTween : public Tween {
 public:
  PathTween(SceneObject* o, std::vector<Vec3> pts, float d) : obj_(o), waypoints_(std::move(pts)) { duration_ = d; }

 protected:
  void OnBegin() override {
    points_.clear();
    points_.push_back(obj_->Position());
    for (auto& p : waypoints_) points_.push_back(p);
    // Parameterise by segment length so the speed is even along the path.
    lengths_.assign(1, 0);
    // Holds running totals: segments of length 3 and 1 give 0, 3, 4. Halfway, the target distance
    // is 2, which is two thirds into the first segment.
    for (size_t i = 1; i < points_.size(); ++i) lengths_.push_back(lengths_.back() + (points_[i] - points_[i - 1]).Length());
  }
  void ApplyProgress(float e) override {
    if (points_.size() < 2) return;
    float total = lengths_.back();
    float target = e * total;
    size_t seg = 1;
    while (seg < points_.size() - 1 && lengths_[seg] < target) ++seg;
    float segLen = lengths_[seg] - lengths_[seg - 1];
    // Repeated points make a zero-length segment; using 1 avoids dividing by zero.
    float u = segLen > 0 ? (target - lengths_[seg - 1]) / segLen : 1;
    // Pins the end to the last waypoint, so an overshooting ease does not run past it.
    if (e >= 1) { seg = points_.size() - 1; u = 1; }
    // Clamping the index repeats the first and last points as the outer neighbours the curve needs
    // there.
    auto at = [&](long i) { return points_[static_cast<size_t>(std::clamp<long>(i, 0, static_cast<long>(points_.size()) - 1))]; };
    long i1 = static_cast<long>(seg) - 1;
    Vec3 p0 = at(i1 - 1), p1 = at(i1), p2 = at(i1 + 1), p3 = at(i1 + 2);
    float u2 = u * u, u3 = u2 * u;
    // Gives p1 at u = 0 and p2 at u = 1, so the curve passes through each waypoint.
    Vec3 p = (p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 + (p1 * 3 - p0 - p2 * 3 + p3) * u3) * 0.5f;
    obj_->SetPosition(p);
  }

 private:
  SceneObject* obj_;
  std::vector<Vec3> waypoints_, points_;
  std::vector<float> lengths_;
};

class CallbackTween : public Tween {
 public:
  explicit CallbackTween(float d) { duration_ = d; }
};

}  // namespace

TweenPtr Tweens::Move(SceneObject* o, Vec3 to, float d) {
  return Register<Vec3Tween>(o->Liveness(), [o] { return o->Position(); }, [o](Vec3 v) { o->SetPosition(v); }, to, d);
}
TweenPtr Tweens::MoveLocal(SceneObject* o, Vec3 to, float d) {
  return Register<Vec3Tween>(o->Liveness(), [o] { return o->LocalPosition(); }, [o](Vec3 v) { o->SetLocalPosition(v); }, to, d);
}
// The setter reads the position afresh and replaces only x, so a MoveLocalY can run on the same
// object at the same time.
TweenPtr Tweens::MoveLocalX(SceneObject* o, float to, float d) {
  return Register<FloatTween>(o->Liveness(), [o] { return o->LocalPosition().x; },
                              [o](float v) { Vec3 p = o->LocalPosition(); p.x = v; o->SetLocalPosition(p); }, to, d);
}
TweenPtr Tweens::MoveLocalY(SceneObject* o, float to, float d) {
  return Register<FloatTween>(o->Liveness(), [o] { return o->LocalPosition().y; },
                              [o](float v) { Vec3 p = o->LocalPosition(); p.y = v; o->SetLocalPosition(p); }, to, d);
}
TweenPtr Tweens::Scale(SceneObject* o, Vec3 to, float d) {
  return Register<Vec3Tween>(o->Liveness(), [o] { return o->LocalScale(); }, [o](Vec3 v) { o->SetLocalScale(v); }, to, d);
}
TweenPtr Tweens::RotateLocal(SceneObject* o, float to, float d) {
  return Register<FloatTween>(o->Liveness(), [o] { return o->LocalRotation(); }, [o](float v) { o->SetLocalRotation(v); }, to, d);
}
TweenPtr Tweens::FadeImpl(Fadeable* f, AliveHandle target, float to, float d) {
  return Register<FloatTween>(std::move(target), [f] { return f->Alpha(); }, [f](float v) { f->SetAlpha(v); }, to, d);
}
// The getter returns a constant, so a replay begins at from again rather than at the last value
// set.
TweenPtr Tweens::Value(float from, float to, float d, std::function<void(float)> setter, AliveHandle target) {
  auto t = Register<FloatTween>(std::move(target), [from] { return from; }, std::move(setter), to, d);
  return t;
}
TweenPtr Tweens::Path(SceneObject* o, std::vector<Vec3> waypoints, float d) {
  return Register<PathTween>(o->Liveness(), o, std::move(waypoints), d);
}
std::shared_ptr<Sequence> Tweens::NewSequence(AliveHandle owner) {
  auto s = Register<Sequence>(std::move(owner));
  // The default ease, OutQuad, would distort the timing of the steps; SecondsAtRest also relies on
  // Linear to predict rests.
  s->SetEase(Ease::Linear);
  return s;
}
std::shared_ptr<Sequence> Tweens::NewSequence() { return NewSequence(nullptr); }
// With zero duration the whole length is the delay, so completion, and with it f, comes as soon as
// the delay has passed.
TweenPtr Tweens::Delay(float seconds, std::function<void()> f, AliveHandle target) {
  auto t = Register<CallbackTween>(std::move(target), 0.0f);
  t->SetDelay(seconds)->OnComplete(std::move(f))->SetEase(Ease::Linear);
  return t;
}

}  // namespace ws
