// The play scene's game manager: opens the first screen of the scene (home, or straight into a
// level), connects the level controller to the in-level screens, and shows the effect where a
// tile is removed.
#pragma once

#include <optional>
#include <string>

#include "core/DailyPuzzle.h"
#include "engine/Math.h"
#include "foundation/Events.h"
#include "foundation/Singleton.h"

namespace ws {

class GameManager : public SingletonMono<GameManager> {
 public:
  std::string pipeExpTemplate;  // template name of the burst effect
  // A 0-based level to open at once instead of the home screen (-1: home). Opening it makes it
  // and every level before it playable (the stored unlocked level is raised to it, never
  // lowered); past the last level the last one opens, with a warning.
  int openLevel = -1;
  // A daily puzzle to open at once instead (screens/DailyPlay.h); home when it cannot open.
  std::optional<DailyDate> openDaily;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // Instantiates the burst at the 2D world position (z = 0); it is destroyed 1 second later.
  void CreatePipeExp(Vec2 position);
  // A tile left the board: its burst (raised by the tiles, core/ThePie).
  void HandleTileBurst(const OnTileBurst& burst) { CreatePipeExp(burst.position); }

 private:
  static void StoreProgressFor(int index);
};

}  // namespace ws
