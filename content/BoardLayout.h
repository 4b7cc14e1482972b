// The board as every view of it builds it: the rim and the slate plane, the invisible grid
// area whose width the cells fill, the grid, and the loader's root (at the identity transform,
// so tiles of one row keep one exact y) with the level controller. The play scene and the level
// contact sheet both use it, so a sheet shows a level exactly as the game lays it out.
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"

namespace ws {

class Engine;
class GridController;
class LevelManager;

struct BoardLayout {
  // The board fits inside this box (world units); cells are at most one unit.
  static constexpr float kMaxWidth = 5.0f;
  static constexpr float kMaxHeight = 7.0f;
  static constexpr float kMaxCell = 1.0f;
  static constexpr float kRim = 0.14f;

  Ref<SpriteRenderer> rim, plane, area;
  Ref<GridController> grid;
  Ref<LevelManager> loader;

  // Builds the board centred at (0, centreY), with the tile templates' names on the loader.
  static BoardLayout Build(Engine& engine, float centreY);
  // Sizes the plane for a board of rows x cols.
  void Fit(int rows, int cols);
};

}  // namespace ws
