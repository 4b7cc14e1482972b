// The component on every tile of the board: level tiles, decoys, the valve and the goal. It
// keeps the solution angle and the current angle, scrambles itself when the level starts,
// turns a quarter turn clockwise (10 degrees a frame) when pressed -- counter-clockwise for a
// secondary press (the right button, Shift+Space; core/PlayAids.h) -- announces each finished
// turn (OnRotatedPipe) and obeys the tile-state broadcast (block, unblock, hint, clear, done).
// A block freezes a running turn until the board is unblocked; the win (COMPLETE) ends it on a
// quarter turn instead, since the board is never unblocked after it.
// Whether the path is connected is decided by the pipe ends (PipeHead.h), not here.
#pragma once

#include <vector>

#include "engine/Animator.h"
#include "core/PlayAids.h"
#include "engine/Ref.h"
#include "foundation/BasicMethod.h"
#include "foundation/PlayStates.h"

namespace ws {

class LevelMN;

class ThePie : public BasicMethod {
 public:
  static constexpr float kDegreesPerFrame = 10;

  Ref<LevelMN> mLevelMN;
  Ref<Animator> mAnimator;
  float nextRotation = -90;
  bool isRotate = false;
  bool isOperation = true;
  bool isHint = false;
  bool isTemp = false;
  bool IsCorrectPipe = false;
  float completeRotation = 0;
  float currentRotation = 0;
  bool isAnimPlayed = false;

  void OnInit() override;
  void OnUpdate() override;
  void OnClear() override;
  void OnPointerDown() override;

  void OnOperation(ThePieState::PIESTATE state);
  // Starts a quarter turn either way, as a press does but without the broadcast; nothing (false)
  // while the tile is blocked, still, leaving or already turning. Undo turns tiles back by it.
  bool StartTurn(TurnDirection direction);
  // The angle the running turn started from (the current angle at rest).
  float TurnStart() const { return isRotate ? nextRotation - turnStep_ * 90 / kDegreesPerFrame : currentRotation; }
  TurnDirection Turning() const { return turnStep_ < 0 ? TurnDirection::Clockwise : TurnDirection::CounterClockwise; }
  // Shrinks the tile away over `duration` seconds and destroys it, unless it is on the path.
  void DoSelfDestroy(float duration);
  // Bursts (the pipe burst effect where it stands) and is gone at the end of the frame; from
  // now on it takes no presses and the walk does not pass through it. The cleaner's removal.
  void BurstAway();
  bool IsHaveRightRotation(float rotation) const;

  // Animation hooks for the tile's clips. Kept from the design; nothing calls them yet.
  void Animated() { isAnimPlayed = true; }
  void MoveToNextPathAnimation();
  void OnBoongkePlayAnim();
  void CheckingWinStatus();

  LevelMN* Controller();
  void PlayState(const char* state);
  // True while the tile's scene object carries a tag that the tile logic keeps still.
  bool IsStill() const;
  // False while the tile is mid-turn or shrinking away: the path walk does not pass through it.
  bool IsSettled() const { return !isRotate && !IsLeaving(); }
  bool IsLeaving() const { return selfDestroying_; }

 private:
  void Scramble();
  // A straight or double curve: it looks the same after half a turn.
  bool HalfTurnSymmetric() const;
  void ApplyRotation();
  // Ends a running turn on the nearer quarter turn, without announcing it.
  void SettleTurn();
  bool subscribed_ = false;
  bool selfDestroying_ = false;
  // Degrees a frame of the running turn: -10 clockwise, +10 counter-clockwise.
  float turnStep_ = -kDegreesPerFrame;
};

// What a screen laid over the board (the shop, the lucky wheel) keeps of the tiles: the ones
// that took presses when it opened, and only those are freed when it closes. A NORMAL
// broadcast would also free a solved board's tiles and those under the pause popup.
class TilesFreeBeforeCover {
 public:
  // When the cover opens; while it is held already (shown again) the first list stays.
  void Remember();
  // When it closes: frees exactly the remembered tiles still there; nothing when not held.
  void Release();
  bool Held() const { return held_; }

 private:
  bool held_ = false;
  std::vector<Ref<ThePie>> tiles_;
};

// Sits on a child of a tile (its mask): hides itself on decoys.
class PipeMaskAutoDisable : public Component {
 public:
  void Start() override;
};

}  // namespace ws
