// Places the coin ice blocks of a level, one at a time: the first as soon as the level starts
// (with the biggest coin pack), each later one a random pause after the previous block broke or
// melted (with a random pack), at most coin_ice_max_times per level. Switched off for the whole
// scene when the settings say so at the moment the spawner wakes.
//
// Once the level is won (or the board cleaned) nothing more is placed until the next level
// starts: a block still on the board at the win may be broken or melt, but brings no other.
//
// The first three levels have no ice: they teach the tiles, and a block on a 3 x 3 board would
// sit in the player's way. Blocks come from level 4 (index kFirstIceLevel) on.
#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Tween.h"
#include "foundation/Events.h"

namespace ws {

class BlockSpawner : public Component {
 public:
  static constexpr int kFirstIceLevel = 3;  // level 4
  // Told of every block placed (the in-level screen's first-ice caption).
  static inline std::function<void(SceneObject& block)> BlockShown;

  std::string iceBlockTemplate;
  TweenPtr sequence;          // the pending wait before the next block, if any
  Vec2 interval{5, 6};        // seconds, min and max, before later blocks
  int times = 0;              // blocks started in this level

  // Registers for the level's events when ice blocks are enabled. This happens on waking, not
  // on the first frame: the play scene may open its level during the first frame's starts,
  // before this component's own start, and that level's start must not be missed.
  void Awake() override;
  void OnDestroy() override;

  void RequestBlock();
  void ShowBlock();

  void HandleGameStart(const OnGameStart&);
  void HandleGameCompleted(const OnGameCompleted&);
  void HandleGameClear(const OnGameClear&);
  void HandleBlockBroken(const OnBlockerIceCoinBroken&);

 private:
  void KillSequence();
  int MaxTimes() const;
  bool registered_ = false;
  bool levelOver_ = false;  // won or cleaned: no block until the next OnGameStart
};

}  // namespace ws
