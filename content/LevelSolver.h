// The level checker: pure functions over a level record and the tile geometry table, no scene
// objects. `WalkLevel` follows the water from the valve's outlet with the tiles at given angles,
// the way the valve's path walk does in play; `SolveLevel` searches the turns of the placed
// tiles (the valve never turns) for angles under which that walk reaches the goal.
//
// Decoys are not part of the record and never needed: a board that is solvable without them
// stays solvable with them, since a decoy only fills a cell the path does not use.
#pragma once

#include <optional>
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

namespace ws {

// ---- taps ----

// Taps (each a quarter turn clockwise) that take a tile of `kind` from `from` degrees to an
// angle that looks like `to`.
int TapsBetween(NodeType kind, int from, int to);

struct TapCount {
  bool solvable = false;
  int taps = 0;             // the fewest taps from the designed angles to a solution
  bool proven = true;       // false when the search budget ran out (taps is then the best found)
  std::vector<int> angles;  // the solution with that many taps
  long long steps = 0;
};

// Searches every solution (branch and bound on the taps so far) for the fewest taps from the
// designed angles; a level whose designed angles solve it needs 0.
TapCount MinimumTaps(const LevelDataModel& level, long long maxSteps = 2'000'000);
// The same search from the tiles at `from` (one angle per node, whole quarter turns), e.g. the
// scrambled board a level starts with. A `from` of the wrong length finds nothing. The largest
// shipped board (7 x 5, a 51-channel path) takes well under a millisecond from a scramble.
TapCount MinimumTapsFrom(const LevelDataModel& level, const std::vector<int>& from, long long maxSteps = 2'000'000);
// The fewest taps that win from `from` in play, where the water is only checked after a turn:
// as MinimumTapsFrom, except that a board which already solves needs at least one tap (a tile
// off the path turned once, a cross, or a path tile turned round until it looks the same again).
// `angles` is the board after those taps.
TapCount MinimumTapsToWin(const LevelDataModel& level, const std::vector<int>& from, long long maxSteps = 2'000'000);

// ---- how many ways through ----

struct SolutionCount {
  int solutions = 0;       // distinct water paths from the valve to the goal, at most `cap`
  bool complete = true;    // false when the cap or the step budget stopped the search first
  long long steps = 0;     // turns tried: every branch the search had to rule out, order-free
};

// Follows the water from the valve through every turn of every tile, as SolveLevel does, but
// does not stop at the first way through: it counts each distinct path (cell by cell) to the
// goal. Two solutions that differ only in tiles the water never passes are the same path. The
// steps of a complete search do not depend on the order turns are tried in, so they measure how
// many dead ends a board offers. Shipped boards take 6 to about 10,000 steps.
SolutionCount CountSolutions(const LevelDataModel& level, int cap = 10, long long maxSteps = 200'000);

// ---- designed angles from a path ----

struct DesignedLevel {
  std::optional<LevelDataModel> level;
  std::string error;
  bool ok() const { return level.has_value(); }
};

// For a record listing the valve, the goal, then the path cells in water order (a cell passed
// twice listed twice), as the level crawler writes it: sets each tile's angle so the water runs
// along exactly that path, sets pipeOrder to the path from valve to goal, and lists a tile
// passed twice once. Fails, naming the cell, when consecutive cells are not neighbours, the
// valve does not pour into the first cell, or a tile's kind cannot carry the water the way the
// path goes.
DesignedLevel DesignAnglesFromPath(const LevelDataModel& crawled);

}  // namespace ws
