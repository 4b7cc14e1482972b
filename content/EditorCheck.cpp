// The editor's check, over the level checker.
#include "content/EditorCheck.h"

#include "content/LevelSolver.h"

namespace ws {
namespace {

int Count(const LevelDataModel& level, NodeType kind) {
  int n = 0;
  for (const auto& node : level.nodeDataModels) n += node.nodeType == kind;
  return n;
}

// What is missing before a search can mean anything; empty when the pieces are there.
std::string MissingPieces(const LevelDataModel& level) {
  // The tests below run in order and the first that applies is the one reported, so an empty board
  // is not described as merely lacking a valve.
  const int valves = Count(level, NodeType::Start), goals = Count(level, NodeType::Goal);
  if (level.nodeDataModels.empty()) return "the board is empty: paint a valve, a goal and the pipes between";
  if (valves == 0) return "valve missing: paint a valve where the water starts";
  if (goals == 0) return "goal missing: paint a goal where the water ends";
  if (valves > 1) return std::to_string(valves) + " valves: a level has one (the water starts at the first listed)";
  if (goals > 1) return std::to_string(goals) + " goals: a level has one";
  return "";
}

}  // namespace

// Runs from cheap to costly: count the pieces, search for any solution, then search for the fewest
// taps. Each early return leaves solvable false and puts the reason in why.
DesignCheck CheckDesign(const LevelDataModel& level, long long maxSteps) {
  DesignCheck check;
  check.why = MissingPieces(level);
  if (!check.why.empty()) return check;
  LevelSolution solution = SolveLevel(level, maxSteps);
  LevelWalk designed = WalkDesigned(level);
  // A search that used up its steps has proved nothing, so this case must be split off before the
  // next one declares that there is no path.
  if (!solution.solvable && solution.steps >= maxSteps) {
    check.budgetRanOut = true;
    check.why = solution.problem;
    return check;
  }
  if (!solution.solvable) {
    // Where the water stops as the tiles stand now says more than "no turns lead there".
    check.why = "no path from the valve to the goal: " + solution.problem;
    // Adds where the water stops with the tiles untouched, when the walk has such a reason to
    // give.
    if (!designed.reachesGoal && !designed.stop.empty()) check.why += " (as placed, " + designed.stop + ")";
    return check;
  }
  TapCount taps = MinimumTaps(level, maxSteps);
  // A design can be solvable and still have this flag set: a way was found, but the steps ran out
  // before its tap count was shown to be the minimum.
  check.budgetRanOut = !taps.proven;
  // Falls back on the first search's angles when the tap search came back without a solution, so
  // the path is still measured on a working one.
  LevelWalk walk = WalkLevel(level, taps.solvable ? taps.angles : solution.angles);
  check.solvable = true;
  // The walk counts the valve and the goal as cells, and the path leaves both out: 7 cells walked
  // give a path of 5.
  check.path = static_cast<int>(walk.cells.size()) - 2;
  check.taps = taps.taps;
  check.tapsProven = taps.proven;
  check.designedSolves = designed.reachesGoal;
  return check;
}

// The undecided case is tested first because it also has solvable false. A tap count not proven
// minimal is shown as an upper bound, such as "fewest taps <= 5".
std::string DescribeCheck(const DesignCheck& check) {
  if (!check.solvable && check.budgetRanOut)
    return "<color=#e8c44a>Undecided</color>: " + check.why + " without finding a way; the game's checker gives up there too";
  if (!check.solvable) return "<color=#e8504a>Not solvable</color>: " + check.why;
  return "<color=#3ccf6e>Solvable</color>: path " + std::to_string(check.path) + ", fewest taps " +
         (check.tapsProven ? "" : "<= ") + std::to_string(check.taps) +
         (check.designedSolves ? " (the tiles as placed solve it)" : "");
}

}  // namespace ws
