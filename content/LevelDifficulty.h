// How hard a level is to a person, as one number, and the rules that keep a set of levels a
// climb: no two boards alike (not even turned or mirrored), and no level far easier than the
// ones just before it. Pure functions over level records, like the level checker they use.
//
// The measure adds up what a player has to work out, in units of about one path tile:
//
//   measure = path + 0.5 x turns + 3 x twice + 1.5 x lures + 3 x log2(effort / base)
//
//   path    tiles the water passes from the valve to the goal (a tile passed twice, twice):
//           every one starts scrambled and must be set, so this is the floor of the work
//   turns   passes where the water changes direction: a bend has four looks to choose from
//           where a straight has two, and a winding path is harder to follow by eye
//   twice   tiles passed twice (a crossing or a double curve): one tile must serve two runs
//           at once, the step players get wrong most
//   lures   tiles off the path beside it: each looks like a way the water could go
//   effort  turns an exhaustive search tries (CountSolutions): every dead end the board offers.
//           `base` is what the path alone costs (every look of each tile it passes: two for a
//           straight, four for a bend, one for a second pass, four for the goal); what is above
//           it (log2 of the ratio) counts the false leads of a crowded board, three points per
//           doubling
//
// A level with more than one way through is easier than its path says: each doubling of the
// number of solutions takes off four points (a second way roughly halves the search).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/LevelData.h"

namespace ws {

// The solution count is capped here: past ten ways through, a board is simply loose.
constexpr int kSolutionCap = 10;

struct LevelMeasure {
  bool solvable = false;
  int path = 0;
  int turns = 0;
  int twice = 0;
  int lures = 0;
  long long effort = 0;
  long long baseEffort = 1;
  int solutions = 0;     // at most kSolutionCap
  bool solutionsCapped = false;
  double measure = 0;
};

// Measures a level along its designed path, or the solver's when the designed angles do not
// lead the water to the goal. An unsolvable level measures 0.
LevelMeasure MeasureLevel(const LevelDataModel& level);
// The formula above on given parts.
double MeasureOf(int path, int turns, int twice, int lures, long long effort, long long baseEffort, int solutions);

// ---- boards alike ----

// A text that is the same for two boards exactly when one is the other turned by quarter turns
// and/or mirrored: the tile kinds cell by cell, the valve's cell and the way it pours (it never
// turns), the goal's cell. Angles of the other tiles are left out: play scrambles them.
std::string BoardShapeKey(const LevelDataModel& level);

// Which of the eight turns and mirrors takes board `a` to board `b`, in words ("the same",
// "turned a quarter turn clockwise", "mirrored left to right", ...); empty when none does.
std::string HowAlike(const LevelDataModel& a, const LevelDataModel& b);

// ---- the breather rule ----

// A level may ease off after a peak, but not fall off a cliff: its measure must be at least
// kBreatherShare of the highest measure among the kBreatherWindow levels before it, less
// kBreatherSlack (so the first small levels, a few points apart, may differ freely).
constexpr int kBreatherWindow = 10;
constexpr double kBreatherShare = 0.7;
constexpr double kBreatherSlack = 4.0;

struct ClimbBreak {
  size_t index = 0;      // the level that drops (0-based in the list given)
  size_t peakIndex = 0;  // the highest of the window before it
  double floor = 0;      // the lowest measure the rule allowed there
};

// Every level of `measures` (in play order) that drops below what the rule allows.
std::vector<ClimbBreak> BreatherBreaks(const std::vector<double>& measures);
// The lowest measure allowed after a window whose highest is `peak`.
double BreatherFloor(double peak);

struct FlatRun {
  size_t first = 0, length = 0;  // 0-based; length 0 for a list shorter than two
};
// The longest run of levels each no harder than the one before it.
FlatRun LongestRunWithoutRise(const std::vector<double>& measures);

}  // namespace ws
