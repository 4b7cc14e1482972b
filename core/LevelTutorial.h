// The teaching of the in-level screen.
//
// - Level 1, until it is first solved: a pointing hand taps on the tile to turn. It points at the
//   first tile along the water (the level's path from the valve, then any other tile in file
//   order) whose angle differs from the fewest-taps solution of the board as it stands
//   (LevelScore::FewestTaps()), so it moves on when that tile is right and goes away once the
//   level is solved. While a tile is turning it stays where it is.
// - The first ice block the player ever sees gets a one-line caption above it for a few seconds;
//   "ice_tip_shown" is stored as it shows, so it shows once per installation.
//
// It sits on the in-level screen; the hand and the caption are that screen's canvas elements
// (content/LevelScreens.cpp), anchored at the middle of the screen.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/Ref.h"
#include "engine/Tween.h"
#include "engine/ui/Graphics.h"
#include "foundation/Events.h"

namespace ws {

class ThePie;

class LevelTutorial : public Component {
 public:
  static constexpr int kHandLevel = 0;  // level 1

  Ref<SceneObject> hand;
  // Where the fingertip is from the hand's rect centre (canvas units, y up): the hand is placed
  // so that the fingertip rests on the tile's centre.
  Vec2 fingertip{0, 0};
  float bobPixels = 12;     // the tapping motion, towards the tile and back
  float bobSeconds = 0.9f;  // one tap of the motion

  // While this is shown (the level's intro, which covers the board) neither shows; they come
  // as it goes.
  Ref<SceneObject> waitWhile;

  Ref<SceneObject> iceTip;       // the caption's pill
  float iceTipSeconds = 4.5f;    // on screen, before it fades
  float iceTipAbove = 70;        // canvas units from the block's centre to the pill's centre
  // Canvas units above the centre where the in-level bar (pause, coins) ends: the pause
  // button reaches 162 px down the 960-high canvas. A pill that would reach into it goes
  // below its block instead, on the top row of a tall board.
  float iceTipCeiling = 480 - 162;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // The tile the hand points at now (nullptr: no hand).
  ThePie* HandTarget() const { return target_.Get(); }
  bool IceTipShowing() const { return iceTip && iceTip->ActiveSelf(); }

  void HandleGameStart(const OnGameStart&);
  void HandleGameCompleted(const OnGameCompleted&);
  void HandleGameClear(const OnGameClear&);
  void HandleRotated(const OnRotatedPipe&) { stale_ = true; }
  // A block has just been placed on the board.
  void OnIceBlockShown(SceneObject& block);

 private:
  bool HandWanted() const;
  ThePie* FindTarget();
  void PlaceHand();
  void HideHand();
  void ShowIceTip(SceneObject& block);
  void HideIceTip();
  bool Waiting() const { return waitWhile && waitWhile->ActiveInHierarchy(); }
  Ref<SceneObject> pendingBlock_;  // the first block, its caption waiting for the intro to end
  Ref<SceneObject> tipBlock_;      // the block the caption points at: it goes when the block does
  bool stale_ = true;  // the target must be found again (a level start, a finished turn)
  bool levelDone_ = false;
  Ref<ThePie> target_;
  float bobTime_ = 0;
  TweenPtr iceTipTimer_;
};

}  // namespace ws
