// Plays the board the way a player does, for tests, benchmarks and demos: taps each tile of the
// loaded level round to its designed angle (symmetric tiles the fewest turns), one tap at a time,
// letting each quarter turn finish. Reaches nothing but the screen: every turn is a real tap.
#pragma once

#include <optional>

#include "engine/Math.h"

namespace ws {

class HeadlessHost;
class LevelManager;
class ThePie;

// The tile drawn in the cell "r-c" of the current board, or nullptr.
ThePie* TileInCell(const char* cell);

// The world point of the next tile a player solving the level would tap (the first tile, in
// the level's order, not yet at its designed angle), or nullopt when none is left or the level
// has completed. One call per tap: let the quarter turn finish (10 frames) before asking again.
std::optional<Vec2> NextSolvingTap();

// Taps until the level completes or every tile stands at its designed angle. Returns the number
// of taps made. Tiles the level marks as fixed (valve) are left alone.
int SolveByTaps(HeadlessHost& host);

// The 0-based index of the loader's level with the most cells (benchmarks use the largest board).
int LargestLevelIndex(const LevelManager& loader);

}  // namespace ws
