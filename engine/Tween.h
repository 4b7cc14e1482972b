// Tweens: timed changes of a value with an easing, on scaled or unscaled time, plus sequences
// (append, join, insert, intervals, callbacks). Modelled on the tween libraries phone games use.
//
//   Tweens::Move(obj, {0, 2, 0}, 0.5f)->SetEase(Ease::OutBack)->OnComplete([] { ... });
//   auto seq = Tweens::NewSequence();
//   seq->Append(Tweens::Scale(obj, 1.2f, 0.1f))->Append(Tweens::Scale(obj, 1.0f, 0.1f));
//
// A tween plays as soon as it is made (the engine advances it at step 7 of each frame, starting
// with the frame it was made in), captures its start value when its delay has passed, and is
// removed after it completes or is killed. A tween whose target died ends quietly: no further
// value changes, no completion callback. Tweens placed in a sequence are driven by the sequence.
//
// A sequence's callbacks run game code, so a sequence is always tied to something that dies:
//   - its owner: Tweens::NewSequence(owner) (or SetTarget before it first plays); a step whose
//     own target died is skipped, the rest plays on;
//   - without an owner, the targets of its tween steps as it first plays (step 7 of the frame it
//     was made in): it ends quietly as soon as any of them has died;
//   - with neither (only intervals, callbacks and untargeted steps) it is refused: it ends the
//     first time it would play, runs nothing, and an error says so.
// A sequence that ends this way runs no further callbacks, not even later ones in the same frame.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace ws {

class SceneObject;

enum class Ease {
  Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc, InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce
};
float Evaluate(Ease ease, float t);  // t in 0..1

enum class LoopType { Restart, Yoyo };

// Something with an opacity that a fade tween can drive (images, sprites, labels, fade groups).
class Fadeable {
 public:
  virtual ~Fadeable() = default;
  virtual float Alpha() const = 0;
  virtual void SetAlpha(float alpha) = 0;
};

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;

  TweenPtr SetEase(Ease e) { ease_ = e; return Self(); }
  TweenPtr SetDelay(float seconds) { delay_ = seconds < 0 ? 0 : seconds; return Self(); }
  // Unscaled tweens advance by real frame time, so they play while the game is paused.
  TweenPtr SetUpdate(bool unscaled) { unscaled_ = unscaled; return Self(); }
  // loops = -1 plays forever (not allowed inside a sequence).
  TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart) { loops_ = loops == 0 ? 1 : loops; loopType_ = type; return Self(); }
  TweenPtr OnComplete(std::function<void()> f) { onComplete_ = std::move(f); return Self(); }
  TweenPtr OnUpdate(std::function<void()> f) { onUpdate_ = std::move(f); return Self(); }
  // Ties the tween to an object's life; set automatically by the factories below.
  TweenPtr SetTarget(AliveHandle target) { target_ = std::move(target); return Self(); }
  TweenPtr SetId(int id) { id_ = id; return Self(); }

  // Ends the tween now; with complete=true it first jumps to its end value and calls OnComplete.
  void Kill(bool complete = false);
  void Pause() { paused_ = true; }
  void Play() { paused_ = false; }
  bool IsActive() const { return !killed_ && !completed_; }
  bool IsPlaying() const { return IsActive() && !paused_; }
  bool IsComplete() const { return completed_; }
  bool Unscaled() const { return unscaled_; }
  float Duration() const { return duration_; }
  float Elapsed() const { return elapsed_; }
  int Id() const { return id_; }
  // Delay plus all loops; infinite for endless loops.
  float TotalDuration() const;
  // False once whatever the tween is tied to has died (a sequence may be tied to its steps).
  virtual bool TargetAlive() const { return !target_ || target_->alive; }

  // How long, in the tween's own time, advancing it would change nothing: a delay still
  // running, a sequence sitting in an interval, a paused tween (infinite). 0 while it moves. The
  // window loop sleeps through such stretches instead of drawing a frame for each.
  virtual float SecondsAtRest() const;

  // Driven by the engine or by a sequence: advance by dt; returns false once finished.
  bool Advance(float dt);
  // Moves to local time t in 0..TotalDuration (sequences use this directly).
  virtual void Goto(float t);
  bool InSequence() const { return inSequence_; }
  void MarkInSequence() { inSequence_ = true; }
  void FireComplete();

 protected:
  Tween() = default;
  TweenPtr Self() { return shared_from_this(); }
  virtual void OnBegin() {}                 // capture start values
  virtual void ApplyProgress(float /*eased*/) {}
  // Runs before a free-standing tween first advances; false refuses it (it ends unplayed).
  virtual bool BindOnFirstPlay() { return true; }
  float duration_ = 0;

 private:
  friend class TweenManager;
  friend class Sequence;
  Ease ease_ = Ease::OutQuad;
  float delay_ = 0;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  bool unscaled_ = false;
  bool paused_ = false;
  bool killed_ = false;
  bool completed_ = false;
  bool begun_ = false;
  bool bound_ = false;
  bool inSequence_ = false;
  int id_ = 0;
  float elapsed_ = 0;
  AliveHandle target_;
  std::function<void()> onComplete_;
  std::function<void()> onUpdate_;
};

class Sequence : public Tween {
 public:
  std::shared_ptr<Sequence> Append(TweenPtr t);
  std::shared_ptr<Sequence> Join(TweenPtr t);  // starts with the previously appended tween
  std::shared_ptr<Sequence> Insert(float at, TweenPtr t);
  std::shared_ptr<Sequence> AppendInterval(float seconds);
  std::shared_ptr<Sequence> AppendCallback(std::function<void()> f);
  std::shared_ptr<Sequence> InsertCallback(float at, std::function<void()> f);
  bool TargetAlive() const override;
  float SecondsAtRest() const override;

 protected:
  void ApplyProgress(float p) override;
  bool BindOnFirstPlay() override;

 private:
  struct Entry {
    float start = 0;
    TweenPtr tween;                  // or
    std::function<void()> callback;  // a callback at `start`
    bool fired = false;
  };
  std::shared_ptr<Sequence> SelfSeq() { return std::static_pointer_cast<Sequence>(shared_from_this()); }
  void Place(float at, TweenPtr t);
  void CollectStepTargets(std::vector<AliveHandle>& out) const;
  std::vector<Entry> entries_;
  std::vector<AliveHandle> stepTargets_;  // what an ownerless sequence is tied to
  float lastStart_ = 0;
  float seqTime_ = -1;
  friend struct Tweens;
};

// Drives all free-standing tweens; owned by the engine.
class TweenManager {
 public:
  void Add(TweenPtr t) { tweens_.push_back(std::move(t)); }
  // Advances every tween: scaled ones by dt, unscaled ones by unscaledDt.
  void Update(float dt, float unscaledDt) { Update(dt, unscaledDt, dt, unscaledDt); }
  // The first frame after the loop slept: tweens that were at rest take the whole gap (up to
  // one frame into their motion), tweens that move take one frame (`frameDt`), so a delay or
  // an interval ends on time while motion starts from its start.
  void Update(float gapDt, float gapUnscaledDt, float frameDt, float frameUnscaledDt);
  // Whether any tween changes something this frame (scaled ones do not under a time scale of 0).
  bool AnyMoving(float timeScale) const;
  // Real seconds until a tween at rest starts moving (nullopt: none will by itself).
  std::optional<double> SecondsUntilMoving(float timeScale) const;
  int KillTweensOf(const AliveHandle& target, bool complete = false);
  int KillById(int id, bool complete = false);
  void KillAll();
  size_t ActiveCount() const;

 private:
  std::vector<TweenPtr> tweens_;
};

// Factories. Each registers the tween with the current engine and targets the object given.
struct Tweens {
  static TweenPtr Move(SceneObject* o, Vec3 to, float duration);        // world position
  static TweenPtr MoveLocal(SceneObject* o, Vec3 to, float duration);
  static TweenPtr MoveLocalX(SceneObject* o, float to, float duration);
  static TweenPtr MoveLocalY(SceneObject* o, float to, float duration);
  static TweenPtr Scale(SceneObject* o, Vec3 to, float duration);
  static TweenPtr Scale(SceneObject* o, float to, float duration) { return Scale(o, Vec3{to, to, to}, duration); }
  static TweenPtr RotateLocal(SceneObject* o, float toDegrees, float duration);
  // Fades a component that is Fadeable (pass the component; its liveness is the target).
  template <typename C>
  static TweenPtr Fade(C* c, float to, float duration) { return FadeImpl(c, c ? c->Liveness() : nullptr, to, duration); }
  static TweenPtr Value(float from, float to, float duration, std::function<void(float)> setter,
                        AliveHandle target = nullptr);
  // Catmull-Rom path through the waypoints, starting from the current world position.
  static TweenPtr Path(SceneObject* o, std::vector<Vec3> waypoints, float duration);
  // A sequence that ends quietly when `owner` dies (pass a component's or object's Liveness()).
  static std::shared_ptr<Sequence> NewSequence(AliveHandle owner);
  // A sequence tied to the targets of its steps, or to whatever SetTarget gives it before it
  // first plays; with neither it is refused (see the top of this file).
  static std::shared_ptr<Sequence> NewSequence();
  static TweenPtr Delay(float seconds, std::function<void()> f, AliveHandle target = nullptr);

 private:
  static TweenPtr FadeImpl(Fadeable* f, AliveHandle target, float to, float duration);
};

}  // namespace ws
