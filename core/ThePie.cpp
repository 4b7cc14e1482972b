// Tile behaviour: scramble, press, the frame-by-frame quarter turn, the state broadcast.
#include "core/ThePie.h"

#include <cmath>

#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "engine/Engine.h"
#include "foundation/EventManager.h"
#include "foundation/Events.h"
#include "foundation/GameConstants.h"
#include "foundation/GenericDelegate.h"
#include "foundation/SoundManager.h"

namespace ws {
namespace {

using PieBroadcast = GenericDelegate<ThePieState::PIESTATE>;

bool Tagged(const SceneObject& o, GameTags tag) { return o.Tag() == GameTagText(tag); }

}  // namespace

bool ThePie::IsStill() const {
  const SceneObject& o = Object();
  return Tagged(o, GameTags::pipe_static) || Tagged(o, GameTags::valve) || Tagged(o, GameTags::boongke);
}

LevelMN* ThePie::Controller() {
  if (!mLevelMN) mLevelMN = Ref<LevelMN>(Object().GetComponentInParent<LevelMN>());
  return mLevelMN.Get();
}

void ThePie::PlayState(const char* state) {
  if (!mAnimator) mAnimator = Ref<Animator>(Object().GetComponent<Animator>());
  if (mAnimator && mAnimator->HasState(state)) mAnimator->Play(state);
}

void ThePie::ApplyRotation() { Object().SetRotation(currentRotation); }

void ThePie::OnInit() {
  isOperation = true;
  Scramble();
  if (Tagged(Object(), GameTags::boongke)) {
    if (LevelMN* level = Controller()) Object().SetParent(&level->Object(), true);
    Object().SetRotation(0);
    for (auto* other : Engine::Current().FindObjectsOfType<ThePie>())
      if (Tagged(other->Object(), GameTags::valve)) {
        Object().SetPosition(other->Object().Position());
        break;
      }
  }
  PieBroadcast::TheEvent().Add({this, &ThePie::OnOperation});
  subscribed_ = true;
}

void ThePie::Scramble() {
  LevelManager* loader = LevelManager::Instance();
  Random& rng = loader ? loader->BoardRandom() : Engine::Current().Rng();
  int r = rng.Range(1, 5);  // drawn for every tile, also the still ones
  if (IsStill()) return;
  static constexpr float kAngles[4] = {0, -90, -180, -270};
  currentRotation = kAngles[r - 1];
  // A straight or double curve half a turn from its solution looks solved: the level would
  // open showing a connected path that has not won. Such a start is turned on a quarter too.
  if (currentRotation == completeRotation || (HalfTurnSymmetric() && IsHaveRightRotation(currentRotation)))
    currentRotation += 90;
  ApplyRotation();
  nextRotation = currentRotation - 90;
}

void ThePie::OnClear() {
  if (subscribed_) PieBroadcast::TheEvent().Remove({this, &ThePie::OnOperation});
  subscribed_ = false;
}

void ThePie::OnPointerDown() {
  // The valve and its cover never turn: a press would snap them to a new outlet.
  if (!isOperation || IsStill() || selfDestroying_) return;
  const bool back = Engine::Current().GetInput().SecondaryPress();
  if (!isRotate) {
    // A press during a turn does not queue a second one (the running turn goes on).
    turnStep_ = back ? kDegreesPerFrame : -kDegreesPerFrame;
    if (back) nextRotation = currentRotation + 90;
    TurnHistory::Current().Record(*this, back ? TurnDirection::CounterClockwise : TurnDirection::Clockwise);
  }
  isRotate = true;
  SetWantsFrames(true);
  PieBroadcast::TriggerEvent(ThePieState::PIESTATE::NORMAL);
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(SoundType::sfx_rotate_pipe, 1);
}

bool ThePie::StartTurn(TurnDirection direction) {
  if (!isOperation || IsStill() || selfDestroying_ || isRotate || IsDestroyed()) return false;
  const bool back = direction == TurnDirection::CounterClockwise;
  turnStep_ = back ? kDegreesPerFrame : -kDegreesPerFrame;
  nextRotation = back ? currentRotation + 90 : currentRotation - 90;
  isRotate = true;
  SetWantsFrames(true);
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(SoundType::sfx_rotate_pipe, 1);
  return true;
}

namespace {
// Where a finished turn rests: clockwise, -360 is 0; counter-clockwise, the angle goes round
// to its negative twin (0 + 90 rests at -270, +90 + 90 at -180), so a tile at rest keeps to
// 0 .. -270 and +90 stays the scramble's alone.
float RestingAngle(float target) {
  if (target <= -360) return 0;
  return target > 0 ? target - 360 : target;
}
}  // namespace

void ThePie::OnUpdate() {
  if (isTemp) isHint = false;
  if (!isOperation || !isRotate) return;
  currentRotation += turnStep_;
  ApplyRotation();
  if (turnStep_ < 0 ? currentRotation > nextRotation : currentRotation < nextRotation) return;
  isRotate = false;
  SetWantsFrames(false);
  currentRotation = RestingAngle(nextRotation);
  turnStep_ = -kDegreesPerFrame;
  ApplyRotation();
  nextRotation = currentRotation - 90;
  EventManager::Instance().TriggerEvent(OnRotatedPipe{});
}

void ThePie::OnOperation(ThePieState::PIESTATE state) {
  switch (state) {
    case ThePieState::PIESTATE::NORMAL:
      isOperation = true;
      if (isRotate) SetWantsFrames(true);  // a turn frozen by a block goes on
      if (isHint) PlayState("animIdle");
      break;
    case ThePieState::PIESTATE::COMPLETE:
      SettleTurn();  // frozen for good: it must not stay askew on the end card
      TurnHistory::Current().Clear();  // a win is never taken back
      [[fallthrough]];
    case ThePieState::PIESTATE::BLOCKING:
      isOperation = false;
      SetWantsFrames(false);
      break;
    case ThePieState::PIESTATE::HINT:
      TurnHistory::Current().Clear();  // the paid hint is not taken back, nor the turns before it
      if (!isHint || !isOperation) break;
      currentRotation = completeRotation;
      ApplyRotation();
      nextRotation = currentRotation - 90;
      turnStep_ = -kDegreesPerFrame;  // a turn on its way goes on a quarter past, clockwise
      PlayState("animHint");
      break;
    case ThePieState::PIESTATE::CLEAR:
      TurnHistory::Current().Clear();  // the cleaner took coins and tiles: nothing before it is undone
      if (isTemp) BurstAway();
      break;
  }
}

void ThePie::BurstAway() {
  if (IsDestroyed() || selfDestroying_) return;
  selfDestroying_ = true;
  isRotate = false;
  SetWantsFrames(false);
  EventManager::Instance().TriggerEvent(OnTileBurst(Object().Position().xy()));
  Engine::Current().Destroy(&Object());
}

void ThePie::SettleTurn() {
  if (!isRotate) return;
  const float start = TurnStart();
  isRotate = false;
  if (std::fabs(currentRotation - start) < 45) {
    currentRotation = start;  // less than half way: back where it began
  } else {
    currentRotation = RestingAngle(nextRotation);
  }
  nextRotation = currentRotation - 90;
  turnStep_ = -kDegreesPerFrame;
  ApplyRotation();
}

void ThePie::DoSelfDestroy(float duration) {
  if (IsCorrectPipe || IsDestroyed() || selfDestroying_) return;
  selfDestroying_ = true;
  SceneObject* obj = &Object();
  Ref<SceneObject> self(obj);
  Tweens::Scale(obj, 0.0f, duration)->SetEase(Ease::Linear)->OnComplete([self] {
    if (!self) return;
    EventManager::Instance().TriggerEvent(OnTileBurst(self->Position().xy()));
    Engine::Current().Destroy(self.Get());
  });
}

bool ThePie::HalfTurnSymmetric() const {
  const SceneObject& o = Object();
  return Tagged(o, GameTags::collumn_pie) || Tagged(o, GameTags::pipe_curve_double);
}

bool ThePie::IsHaveRightRotation(float rotation) const {
  const SceneObject& o = Object();
  if (Tagged(o, GameTags::collumn_pie) || Tagged(o, GameTags::pipe_curve_double)) {
    if (completeRotation == 0 || completeRotation == -180) return rotation == 0 || rotation == -180;
    if (completeRotation == -90 || completeRotation == -270) return rotation == -90 || rotation == -270;
    return currentRotation == completeRotation;
  }
  if (Tagged(o, GameTags::pipe_straight_cross)) return true;
  return currentRotation == completeRotation;
}

void ThePie::MoveToNextPathAnimation() {
  if (LevelMN* level = Controller()) level->PushUpStackAnim();
}

void ThePie::OnBoongkePlayAnim() {
  for (auto* other : Engine::Current().FindObjectsOfType<ThePie>())
    if (Tagged(other->Object(), GameTags::boongke)) {
      other->PlayState("animWin0");
      return;
    }
}

void ThePie::CheckingWinStatus() {
  if (IsStill() || isTemp) return;
  LevelMN* level = Controller();
  if (!level) return;
  if (IsHaveRightRotation(currentRotation))
    level->AddPath(&Object());
  else
    level->RemovePath(&Object());
}

void TilesFreeBeforeCover::Remember() {
  if (held_) return;
  held_ = true;
  tiles_.clear();
  for (ThePie* tile : Engine::Current().FindObjectsOfType<ThePie>())
    if (tile->isOperation) tiles_.emplace_back(tile);
}

void TilesFreeBeforeCover::Release() {
  if (!held_) return;
  held_ = false;
  std::vector<Ref<ThePie>> tiles = std::move(tiles_);
  tiles_.clear();
  for (const Ref<ThePie>& tile : tiles)
    if (tile) tile->OnOperation(ThePieState::PIESTATE::NORMAL);
}

void PipeMaskAutoDisable::Start() {
  SceneObject* parent = Object().Parent();
  if (!parent) return;
  if (auto* tile = parent->GetComponent<ThePie>()) Object().SetActive(!tile->isTemp);
}

}  // namespace ws
