// Plays the board the way a player does, for tests, benchmarks and demos: taps each tile of the
// loaded level round to its designed angle (symmetric tiles the fewest turns), one tap at a time,
// letting each quarter turn finish. Reaches nothing but the screen: every turn is a real tap.
#pragma once

namespace ws {

class HeadlessHost;
class LevelManager;
class ThePie;
struct Vec2;

// The tile drawn in the cell "r-c" of the current board, or nullptr.
ThePie* TileInCell(const char* cell);

// Taps until the level completes or every tile stands at its designed angle. Returns the number
// of taps made. Tiles the level marks as fixed (valve) are left alone.
int SolveByTaps(HeadlessHost& host);

// The 0-based index of the loader's level with the most cells (benchmarks use the largest board).
int LargestLevelIndex(const LevelManager& loader);

}  // namespace ws
