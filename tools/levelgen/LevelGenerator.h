// The level generator: level sources in the level crawler's grid format, from a seed, a count
// and a difficulty curve. Each level is one valve, one goal and a path of tiles between them
// whose kinds (straight, curve, crossing, double curve) are read off the path itself, so the
// turns that lead the water along it exist by construction (the crawler's --design-angles
// finds them from the same tile geometry table).
//
// Difficulty d runs from 0 to 1 and sets everything that makes a board harder:
//   board size      3 x 3 at 0, growing to 9 rows by 7 columns (a portrait phone's board)
//   path length     from a third of the cells to about four fifths
//   turns           none below 0.12 (straight pipes only), then more and more curves
//   crossings       from 0.3: paths that cross themselves (a crossing or a double curve passed
//                   twice), and single-pass straights and curves drawn as crossings and double
//                   curves
// The same seed, count and curve give byte-identical sources; each level's randomness comes
// from the seed and its own number only, so a longer run starts with the same levels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ws {

enum class DifficultyCurve { Linear, Smooth };

struct LevelGenDef {
  uint64_t seed = 1;
  int count = 10;
  int firstNumber = 1;  // the number of the first level (names its source and seeds it)
  double from = 0;      // difficulty of the first level
  double to = 1;        // difficulty of the last level
  DifficultyCurve curve = DifficultyCurve::Linear;
};

struct GeneratedSource {
  int number;
  double difficulty;
  std::string text;  // the crawler's source format
};

// Difficulty of level i (0-based) of `def.count`.
double DifficultyAt(const LevelGenDef& def, int i);
// One source for a level number at a difficulty.
GeneratedSource GenerateLevelSource(uint64_t seed, int number, double difficulty);
std::vector<GeneratedSource> GenerateLevelSources(const LevelGenDef& def);

// A climb: levels that follow a set of designed ones and rise in a saw-tooth, `cycle - breathers`
// levels up, then `breathers` easier ones, on a base that rises from `startMeasure` to
// `endMeasure` (content/LevelDifficulty.h). For each level a few boards are drawn on the
// largest board that stays comfortable to tap (9 or 10 rows by 7 columns, 10 rows more often
// later); kept is the board nearest the target, one with a second way through only when no
// unique board comes within 30 points of it, one below the breather rule's floor only when all
// are, never one alike an earlier board of the climb (turned or mirrored), nor one whose fewest
// taps from a scramble take a long search. Each level's boards come from the seed, its number
// and its place in the climb; which one is kept also depends on the levels before it. The same
// definition gives byte-identical sources.
struct ClimbDef {
  uint64_t seed = 1;
  int firstNumber = 1;
  int count = 10;
  double startMeasure = 60;
  double endMeasure = 120;
  double previousPeak = 0;  // the highest measure of the designed levels just before the first
  int cycle = 12;
  int breathers = 3;
};

struct ClimbSource {
  GeneratedSource source;  // its difficulty is the progress through the climb, 0 to 1
  double target = 0;
  double measure = 0;
  int solutions = 0;
};

// The measure level i (0-based) of the climb aims at.
double ClimbTarget(const ClimbDef& def, int i);
std::vector<ClimbSource> GenerateClimb(const ClimbDef& def);

}  // namespace ws
