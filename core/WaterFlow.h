// The water arriving at the goal: the goal tile plays its fill state chosen by the entry side
// and its own angle (PieAnimation), and the water mask slides from that side to fill the
// container (WaterMask); when the slide ends the end screens follow. The valve calls PlayAnim when
// its water has run through the path channels, so the basin fills only once the water is there.
#pragma once

#include <string>

#include "engine/Animator.h"
#include "engine/Ref.h"
#include "engine/Tween.h"
#include "foundation/Events.h"

namespace ws {

class ThePie;
class ClipMask;

struct AnimSuffixes {  // animator-state suffixes per goal angle
  std::string rot0, rot_90, rot_180, rot_270, rot90;
};
struct AnimSet {
  AnimSuffixes leftAnim, rightAnim, botAnim, topAnim;
};

class PieAnimation : public Component {
 public:
  Ref<ThePie> mThePie;
  Ref<Animator> mAnimator;
  AnimSet animIsNotPlayed;
  AnimSet animIsPlayed;

  void Awake() override;
  // True when it announced the fill (OnContainerFill): a side matched and the goal had not
  // played its clip yet. Otherwise nothing will fill and the caller has to end the level.
  bool PlayAnim(SceneObject* from);
};

class WaterMask : public Component {
 public:
  float duration = 2;
  Ref<SceneObject> anchorLeft, anchorRight, anchorTop, anchorBottom;
  Ref<SceneObject> mask;
  // Where the mask travels to: the container's centre (the world origin when unset).
  Ref<SceneObject> target;
  // The container's water, uncovered as the mask travels from the entry side.
  Ref<ClipMask> fill;

  void Start() override;
  void HandleContainerFill(const OnContainerFill& e);
  void HandleGameStart(const OnGameStart& e);
  void ShowMask(ContainerWaterDirectionIn direction);

 private:
  TweenPtr tween_;
};

class WaterContainer : public Component {
 public:
  void Start() override;
  void OnDestroy() override;
  void HandleGameCompleted(const OnGameCompleted&) {}
};

}  // namespace ws
