// The level checker: pure functions over a level record and the tile geometry table, no scene
// objects. `WalkLevel` follows the water from the valve's outlet with the tiles at given angles,
// the way the valve's path walk does in play; `SolveLevel` searches the turns of the placed
// tiles (the valve never turns) for angles under which that walk reaches the goal.
//
// Decoys are not part of the record and never needed: a board that is solvable without them
// stays solvable with them, since a decoy only fills a cell the path does not use.
#pragma once

#include <string>
#include <vector>

#include "core/LevelData.h"

namespace ws {

struct LevelWalk {
  bool reachesGoal = false;
  // Cells passed, from the valve to the goal (or to where the water stopped); a crossing
  // passed twice appears twice.
  std::vector<std::string> cells;
  std::string stop;  // why the water stopped, when it did not reach the goal
};

// Angles are one per node of `level.nodeDataModels` (degrees, whole quarter turns).
LevelWalk WalkLevel(const LevelDataModel& level, const std::vector<int>& angles);
// The walk with every tile at its designed angle.
LevelWalk WalkDesigned(const LevelDataModel& level);

struct LevelSolution {
  bool solvable = false;
  std::vector<int> angles;  // one per node; tiles the path does not use keep their designed angle
  LevelWalk walk;           // the walk under `angles`
  std::string problem;      // why no solution was found
  long long steps = 0;      // search steps taken
};

// Each search step tries one turn of one tile; a level that needs more than `maxSteps` is
// reported unsolved with the reason (hand-made boards take a few hundred).
LevelSolution SolveLevel(const LevelDataModel& level, long long maxSteps = 2'000'000);

}  // namespace ws
