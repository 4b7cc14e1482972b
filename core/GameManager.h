// The play scene's game manager: the effect shown where a tile is removed.
#pragma once

#include <string>

#include "engine/Math.h"
#include "foundation/Singleton.h"

namespace ws {

class GameManager : public SingletonMono<GameManager> {
 public:
  std::string pipeExpTemplate;  // template name of the burst effect
  // Instantiates the burst at the 2D world position (z = 0); it is destroyed 1 second later.
  void CreatePipeExp(Vec2 position);
};

}  // namespace ws
