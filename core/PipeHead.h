// Path tracking through touching pipe ends. Every channel of a tile (PipeExtend, or
// PipeExtendStart on the valve) has one pipe end per opening (PipeHead, a trigger volume on the
// PipeHead layer). Each end remembers the end of a neighbouring tile it touches. After every
// finished quarter turn the valve refreshes the overlaps and walks from its outlet through
// touching ends and channels; reaching the goal completes the level.
//
// The water then runs as one timeline: the path channels are uncovered one after another from
// the valve, the goal fills only when the water reaches it, and the end flow opens once the
// goal is full (LevelMN::ShowPopupEnd, with a fallback there should any step not come).
#pragma once

#include <vector>

#include "engine/Physics.h"
#include "engine/ui/Graphics.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "foundation/Events.h"

namespace ws {

class PipeExtend;
class ThePie;

class PipeHead : public Component {
 public:
  Ref<PipeHead> outHead;            // the other end of the same channel (none on valve/goal)
  Ref<PipeHead> ConnectedPipeHead;  // the neighbouring end touching this one, if any
  Ref<PipeExtend> parentPipe;

  void Awake() override;
  void OnTriggerBegin(TriggerVolume& mine, TriggerVolume& other) override;
  void OnTriggerEnd(TriggerVolume& mine, TriggerVolume& other) override;
  // Kept from the design; nothing calls it yet.
  PipeExtend* GetParentPipe() const { return parentPipe.Get(); }
};

class PipeExtend : public Component {
 public:
  bool IsGoal = false;
  Ref<SceneObject> clothes;  // the filled look, shown once the path is complete
  // The faint tint of a channel joined to the valve while the level is played (the glow aid,
  // PlayAids.h); it wears the same sprite as `clothes`. None on the goal.
  Ref<SpriteRenderer> glow;
  Ref<ThePie> PipeParent;

  void Awake() override;
  void SetActiveClothes(bool enable);
  void SetGlow(bool on);
};

class PipeExtendStart : public PipeExtend {
 public:
  Ref<PipeHead> startPipeHead;
  std::vector<Ref<PipeExtend>> completedPipes;
  Ref<PipeExtend> goalPipe;

  void Start() override;
  void OnDestroy() override;
  void HandleRotatedPipe(const OnRotatedPipe& e);
  // The walk from the outlet; returns true when it reached the goal (and finished the level).
  bool WalkPath();
  // The glow aid: tints the channels the water would reach from the outlet now (as far as the
  // ends touch), and only those; with the aid off, or once the level is won, none.
  void RefreshGlow();
  const std::vector<Ref<PipeExtend>>& Glowing() const { return glowing_; }

 private:
  void Finish();
  // Starts the run through the channels, ending in FillGoal; returns the seconds it takes.
  float RunWater();
  // The water enters the goal: its fill animation and basin, or the end flow at once when
  // there is nothing to animate.
  void FillGoal();
  // The time the goal's basin takes to fill (0 without a water mask).
  float BasinSeconds() const;
  // A channel's water takes this long on short paths; long paths share kLongestChannelRun, so
  // the 45 channels of a big board take 1.5 s and not 5.4 s.
  static constexpr float kWaterSecondsPerChannel = 0.12f;
  static constexpr float kLongestChannelRun = 1.5f;
  std::vector<Ref<PipeHead>> entryHeads_;  // the end each completed channel was entered by
  std::vector<Ref<PipeExtend>> glowing_;   // channels tinted by the glow now
  void ClearGlow();
  Routine FirstGlow();
  TweenPtr run_;
  Ref<SceneObject> waterFrom_;  // the tile the water enters the goal from
  bool subscribed_ = false;
};

}  // namespace ws
