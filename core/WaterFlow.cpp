// The goal's fill animation, the water mask and the container listener.
#include "core/WaterFlow.h"

#include <cmath>

#include "core/LevelMN.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Graphics.h"
#include "foundation/EventManager.h"

namespace ws {
namespace {

const char* SideName(ContainerWaterDirectionIn d) {
  switch (d) {
    case ContainerWaterDirectionIn::Left: return "Left";
    case ContainerWaterDirectionIn::Right: return "Right";
    case ContainerWaterDirectionIn::Top: return "Top";
    case ContainerWaterDirectionIn::Bottom: return "Bottom";
  }
  return "?";
}

// The comparisons are exact, so the goal's angle must be one of these five values. 180 or 270
// gives null even though -180 or -90 is the same turn; PlayAnim then skips the clip but still
// handles the fill.
const std::string* SuffixFor(const AnimSuffixes& s, float angle) {
  if (angle == 0) return &s.rot0;
  if (angle == -90) return &s.rot_90;
  if (angle == -180) return &s.rot_180;
  if (angle == -270) return &s.rot_270;
  if (angle == 90) return &s.rot90;
  return nullptr;
}

// The mask opens in the fill's own (turned) space: find which of its sides faces the world side
// the water comes from. Sides in clockwise order: Left, Top, Right, Bottom.
ClipMask::From LocalRevealSide(ContainerWaterDirectionIn world, float rotationDegrees) {
  int w = world == ContainerWaterDirectionIn::Left ? 0 : world == ContainerWaterDirectionIn::Top ? 1
        : world == ContainerWaterDirectionIn::Right ? 2 : 3;
  // Negative degrees are clockwise, so -90 becomes 1 quarter. Rounding absorbs a float angle that
  // is slightly off a quarter turn.
  int clockwiseQuarters = static_cast<int>(std::lround(-rotationDegrees / 90.0f));
  // Turning the fill clockwise moves its own sides on by that many places, so going back
  // subtracts. Left (0) at -90 degrees gives -1, then 3: Bottom. Adding 4 is needed because %
  // keeps the minus sign in C++.
  int local = ((w - clockwiseQuarters) % 4 + 4) % 4;
  static constexpr ClipMask::From kFrom[4] = {ClipMask::From::Left, ClipMask::From::Top, ClipMask::From::Right,
                                              ClipMask::From::Bottom};
  return kFrom[local];
}

// Tiles of one row share y and of one column x; allow for the last bit of float rounding.
bool Same(float a, float b) { return std::fabs(a - b) <= 1e-4f; }

}  // namespace

// ---- PieAnimation ----

void PieAnimation::Awake() {
  mThePie = Ref<ThePie>(Object().GetComponent<ThePie>());
  mAnimator = Ref<Animator>(Object().GetComponent<Animator>());
}

bool PieAnimation::PlayAnim(SceneObject* from) {
  // Both are needed: the source to find the side, and the ThePie for its angle and played state. A
  // missing Animator is tolerated below: the fill is still announced.
  if (!from || !mThePie) return false;
  Vec3 f = from->Position(), g = Object().Position();
  bool played = mThePie->isAnimPlayed;
  const AnimSet& set = played ? animIsPlayed : animIsNotPlayed;
  struct Option {
    bool matches;
    ContainerWaterDirectionIn side;
    const AnimSuffixes* record;
  };
  const Option options[] = {
      {f.x < g.x && Same(f.y, g.y), ContainerWaterDirectionIn::Left, &set.leftAnim},
      {f.x > g.x && Same(f.y, g.y), ContainerWaterDirectionIn::Right, &set.rightAnim},
      {f.y < g.y && Same(f.x, g.x), ContainerWaterDirectionIn::Bottom, &set.botAnim},
      {f.y > g.y && Same(f.x, g.x), ContainerWaterDirectionIn::Top, &set.topAnim},
  };
  // The first match wins. A source that is diagonal to the goal, or at its position, matches none,
  // and the result is false.
  for (const Option& o : options) {
    if (!o.matches) continue;
    if (const std::string* suffix = SuffixFor(*o.record, mThePie->currentRotation); suffix && mAnimator)
      mAnimator->Play("animWin" + *suffix);
    if (!played) EventManager::Instance().TriggerEvent(OnContainerFill(o.side));
    return !played;
  }
  return false;
}

// ---- WaterMask ----

void WaterMask::Start() {
  EventManager::Instance().AddListener<OnContainerFill>({this, &WaterMask::HandleContainerFill});
  EventManager::Instance().AddListener<OnGameStart>({this, &WaterMask::HandleGameStart});
}

void WaterMask::HandleContainerFill(const OnContainerFill& e) { ShowMask(e.directionIn); }

void WaterMask::HandleGameStart(const OnGameStart&) {
  // Stop the slide before the reset, or it would go on moving the mask and uncovering the fill.
  if (tween_) tween_->Kill();
  if (mask && anchorTop) mask->SetPosition(anchorTop->Position());
  if (fill) fill->SetReveal(0);
}

void WaterMask::ShowMask(ContainerWaterDirectionIn direction) {
  Ref<SceneObject> anchor = direction == ContainerWaterDirectionIn::Bottom ? anchorBottom
                            : direction == ContainerWaterDirectionIn::Right ? anchorRight
                            : direction == ContainerWaterDirectionIn::Left  ? anchorLeft
                                                                            : anchorTop;
  // The end screens are normally opened when the slide completes. With no slide possible they are
  // opened here, so the level does not wait for one that cannot start.
  if (!mask || !anchor) {
    Log::Error("water mask: its mask or anchor is missing; the level still ends");
    if (LevelMN* level = LevelMN::Instance()) level->ShowPopupEnd();
    return;
  }
  Vec3 from = anchor->Position();
  Vec3 to = target ? target->Position() : Vec3{0, 0, 0};
  mask->SetPosition(from);
  if (fill) {
    fill->revealFrom = LocalRevealSide(direction, fill->Object().Rotation());
    fill->SetReveal(0);
  }
  if (tween_) tween_->Kill();
  // The callbacks capture Refs, not `this`, and test them before use, since the objects may be
  // gone while the slide runs.
  Ref<SceneObject> maskRef = mask;
  Ref<ClipMask> fillRef = fill;
  float span = (to - from).Length();
  tween_ = Tweens::Move(mask.Get(), to, duration)->SetEase(Ease::Linear);
  tween_->OnUpdate([maskRef, fillRef, to, span] {
    // span is 0 when the anchor sits on the target; the division is then skipped and completion
    // sets the full reveal.
    if (!maskRef || !fillRef || span <= 0) return;
    // With a span of 4 and 1 unit left, the reveal is 1 - 1/4 = 0.75.
    fillRef->SetReveal(1 - (to - maskRef->Position()).Length() / span);
  });
  tween_->OnComplete([fillRef] {
    if (fillRef) fillRef->SetReveal(1);
    if (LevelMN* level = LevelMN::Instance()) level->ShowPopupEnd();
  });
  Log::Info(std::string("direction: ") + SideName(direction));
}

// ---- WaterContainer ----

void WaterContainer::Start() {
  EventManager::Instance().AddListener<OnGameCompleted>({this, &WaterContainer::HandleGameCompleted});
}

void WaterContainer::OnDestroy() {
  // Has to name the same object and method as Start, so change the two together.
  EventManager::Instance().RemoveListener<OnGameCompleted>({this, &WaterContainer::HandleGameCompleted});
}

}  // namespace ws
