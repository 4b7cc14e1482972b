// Pipe ends, channels and the valve's walk along touching ends.
#include "core/PipeHead.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/LevelMN.h"
#include "core/PlayAids.h"
#include "core/ThePie.h"
#include "core/WaterFlow.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Graphics.h"
#include "foundation/EventManager.h"
#include "foundation/GameConstants.h"

namespace ws {

// ---- PipeHead ----

void PipeHead::Awake() {
  if (SceneObject* parent = Object().Parent()) parentPipe = Ref<PipeExtend>(parent->GetComponent<PipeExtend>());
}

void PipeHead::OnTriggerBegin(TriggerVolume&, TriggerVolume& other) {
  if (other.Object().Layer() != GameLayers::PipeHead) return;
  if (auto* head = other.Object().GetComponent<PipeHead>()) ConnectedPipeHead = Ref<PipeHead>(head);
}

void PipeHead::OnTriggerEnd(TriggerVolume&, TriggerVolume& other) {
  // Whichever end it was: an end that touched two loses its connection until a new begin.
  if (other.Object().Layer() == GameLayers::PipeHead) ConnectedPipeHead.Reset();
}

// ---- PipeExtend ----

void PipeExtend::Awake() {
  PipeParent = Ref<ThePie>(Object().GetComponentInParent<ThePie>());
  if (PipeParent) PipeParent->IsCorrectPipe = IsGoal;
}

void PipeExtend::SetActiveClothes(bool enable) {
  if (clothes) clothes->SetActive(enable);
}

void PipeExtend::SetGlow(bool on) {
  if (!glow) return;
  if (on && clothes)
    if (auto* look = clothes->GetComponent<SpriteRenderer>(); look && look->sprite != glow->sprite)
      glow->sprite = look->sprite;  // the water's own skin (the shop may have re-dressed it)
  if (glow->Object().ActiveSelf() != on) glow->Object().SetActive(on);
}

// ---- PipeExtendStart ----

void PipeExtendStart::Start() {
  if (PipeParent) PipeParent->IsCorrectPipe = true;
  EventManager::Instance().AddListener<OnRotatedPipe>({this, &PipeExtendStart::HandleRotatedPipe});
  subscribed_ = true;
  StartRoutine(FirstGlow());
}

Routine PipeExtendStart::FirstGlow() {
  // The tiles scramble in their first frame and their ends report touching at its end: the
  // board as the level opens glows from the frame after.
  co_await NextFrame();
  Physics::Refresh();
  RefreshGlow();
}

void PipeExtendStart::OnDestroy() {
  if (subscribed_) EventManager::Instance().RemoveListener<OnRotatedPipe>({this, &PipeExtendStart::HandleRotatedPipe});
  subscribed_ = false;
}

void PipeExtendStart::HandleRotatedPipe(const OnRotatedPipe&) {
  // The turn that just ended moved ends this frame: make its new contacts visible first.
  Physics::Refresh();
  if (WalkPath()) {
    ClearGlow();  // the water runs now, as it always has
    return;
  }
  RefreshGlow();
}

void PipeExtendStart::ClearGlow() {
  for (auto& channel : glowing_)
    if (channel) channel->SetGlow(false);
  glowing_.clear();
}

void PipeExtendStart::RefreshGlow() {
  LevelMN* level = LevelMN::Instance();
  std::vector<Ref<PipeExtend>> reached;
  if (PlayAidSettings::Glow() && !(level && level->completed)) {
    // The walk of WalkPath, stopping at the goal or the first loose end, keeping what it passed.
    std::unordered_set<const PipeHead*> visited;
    for (Ref<PipeHead> end = startPipeHead; end;) {
      Ref<PipeHead> next = end->ConnectedPipeHead;
      if (!next || !visited.insert(next.Get()).second) break;
      Ref<PipeExtend> channel = next->parentPipe;
      if (!channel || channel->IsGoal || (channel->PipeParent && !channel->PipeParent->IsSettled())) break;
      reached.push_back(channel);
      end = next->outHead;
    }
    if (!reached.empty()) reached.insert(reached.begin(), Ref<PipeExtend>(this));  // the valve's own outlet
  }
  for (auto& channel : glowing_)
    if (channel && std::find(reached.begin(), reached.end(), channel) == reached.end()) channel->SetGlow(false);
  for (auto& channel : reached)
    if (channel) channel->SetGlow(true);
  glowing_ = std::move(reached);
}

bool PipeExtendStart::WalkPath() {
  completedPipes.clear();
  entryHeads_.clear();
  Ref<PipeHead> end = startPipeHead;
  std::unordered_set<const PipeHead*> visited;
  while (end) {
    Ref<PipeHead> next = end->ConnectedPipeHead;
    // A stale contact can point back into the walk: treat a repeat like a loose end.
    if (!next || !visited.insert(next.Get()).second) break;
    Ref<PipeExtend> channel = next->parentPipe;
    // A tile mid-turn still touches with ends that are on their way out: a loose end. The
    // walk after its turn decides (the turn that completes the path must not freeze it askew).
    if (!channel || (channel->PipeParent && !channel->PipeParent->IsSettled())) break;
    if (channel->IsGoal) {
      goalPipe = channel;
      Finish();
      return true;
    }
    completedPipes.push_back(channel);
    entryHeads_.push_back(next);
    end = next->outHead;
  }
  completedPipes.clear();
  entryHeads_.clear();
  return false;
}

void PipeExtendStart::Finish() {
  LevelMN* level = LevelMN::Instance();
  if (level && level->completed) return;  // solved once already: nothing is paid twice
  for (auto& channel : completedPipes) {
    if (!channel) continue;
    channel->SetActiveClothes(true);
    if (channel->PipeParent) channel->PipeParent->IsCorrectPipe = true;
  }
  // The water enters the goal from the tile of the last path channel, or straight from the
  // valve when its outlet touches the goal; taken now, as a later walk empties the list.
  waterFrom_.Reset();
  if (!completedPipes.empty() && completedPipes.back() && completedPipes.back()->PipeParent)
    waterFrom_ = Ref<SceneObject>(&completedPipes.back()->PipeParent->Object());
  else if (completedPipes.empty() && PipeParent)
    waterFrom_ = Ref<SceneObject>(&PipeParent->Object());
  float run = RunWater();
  if (level) level->waterRunSeconds = run + BasinSeconds();
  if (level) level->CompleteGame();
}

float PipeExtendStart::RunWater() {
  // Each channel's water is uncovered from the end it enters by, one channel after another,
  // so the player sees the water run from the valve to the goal; the goal fills after.
  if (run_) run_->Kill();
  const size_t n = std::min(completedPipes.size(), entryHeads_.size());
  const float perChannel = n ? std::min(kWaterSecondsPerChannel, kLongestChannelRun / static_cast<float>(n)) : 0;
  auto seq = Tweens::NewSequence(Liveness());
  float total = 0;
  for (size_t i = 0; i < n; ++i) {
    Ref<PipeExtend> channel = completedPipes[i];
    auto* mask = channel && channel->clothes && entryHeads_[i] ? channel->clothes->GetComponent<ClipMask>() : nullptr;
    if (!mask) continue;
    Vec3 at = entryHeads_[i]->Object().LocalPosition();
    mask->revealFrom = std::abs(at.x) >= std::abs(at.y) ? (at.x < 0 ? ClipMask::From::Left : ClipMask::From::Right)
                                                         : (at.y > 0 ? ClipMask::From::Top : ClipMask::From::Bottom);
    mask->SetReveal(0);
    Ref<ClipMask> ref(mask);
    seq->Append(Tweens::Value(0, 1, perChannel, [ref](float v) {
                  if (ref) ref->SetReveal(v);
                }, mask->Liveness())->SetEase(Ease::Linear));
    total += perChannel;
  }
  if (total <= 0) {  // no channel to animate: the water is at the goal at once
    seq->Kill();
    FillGoal();
    return 0;
  }
  Ref<PipeExtendStart> self(this);
  seq->AppendCallback([self] {
    if (self) self->FillGoal();
  });
  run_ = seq;
  return total;
}

void PipeExtendStart::FillGoal() {
  PieAnimation* anim = goalPipe ? goalPipe->Object().GetComponentInParent<PieAnimation>() : nullptr;
  if (anim && waterFrom_ && anim->PlayAnim(waterFrom_.Get())) return;  // the basin fills, then the end flow
  Log::Info("water: the goal has no fill to play from this side; the level ends without it");
  if (LevelMN* level = LevelMN::Instance()) level->ShowPopupEnd();
}

float PipeExtendStart::BasinSeconds() const {
  const WaterMask* mask = goalPipe ? goalPipe->Object().GetComponentInParent<WaterMask>() : nullptr;
  return mask ? mask->duration : 0;
}

}  // namespace ws
