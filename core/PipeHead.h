// Path tracking through touching pipe ends. Every channel of a tile (PipeExtend, or
// PipeExtendStart on the valve) has one pipe end per opening (PipeHead, a trigger volume on the
// PipeHead layer). Each end remembers the end of a neighbouring tile it touches. After every
// finished quarter turn the valve refreshes the overlaps and walks from its outlet through
// touching ends and channels; reaching the goal completes the level.
#pragma once

#include <vector>

#include "engine/Physics.h"
#include "engine/Ref.h"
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
  PipeExtend* GetParentPipe() const { return parentPipe.Get(); }
};

class PipeExtend : public Component {
 public:
  bool IsGoal = false;
  Ref<SceneObject> clothes;  // the filled look, shown once the path is complete
  Ref<ThePie> PipeParent;

  void Awake() override;
  void SetActiveClothes(bool enable);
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

 private:
  void Finish();
  void RunWater();
  static constexpr float kWaterSecondsPerChannel = 0.12f;
  std::vector<Ref<PipeHead>> entryHeads_;  // the end each completed channel was entered by
  bool subscribed_ = false;
};

}  // namespace ws
