// The level checker on small boards (straight runs, corners, a crossing and a double curve
// passed twice, boards that cannot be solved), and over every level the game ships: each one
// is well formed, written the way the level writer writes, and solved by its designed angles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "content/LevelSolver.h"
#include "engine/ui/Sprite.h"

namespace ws {
namespace {

using N = NodeDataModel;

// The order of `nodes` is kept, and a solution's angles run parallel to it, so a board that lists
// its valve first finds the valve's angle at index 0.
LevelDataModel Board(int rows, int columns, std::vector<N> nodes) {
  LevelDataModel level;
  level.totalRows = rows;
  level.totalColumns = columns;
  level.nodeDataModels = std::move(nodes);
  return level;
}

constexpr NodeType S = NodeType::Straight, X = NodeType::Cross, C = NodeType::Curve, W = NodeType::DoubleCurve,
                   G = NodeType::Goal, V = NodeType::Start;

// One board asked two questions: do the angles as written solve it, and can any turning of its
// tiles do so? `path` is compared only for a solvable board, `problem` only for an unsolvable one.
struct SolveCase {
  const char* name;
  LevelDataModel level;
  bool designedSolves;
  bool solvable;
  std::vector<std::string> path;  // the designed walk when it solves, else the found one
  // Matched as a part of the solver's message, so "no turns" is enough for the longer sentence.
  std::string problem;
};

TEST(LevelSolver, FindsTurnsThatLeadTheWaterToTheGoalOrSaysWhyNot) {
  // Angles fall clockwise: a valve at 0 pours right, at -90 down, at -180 left. A curve at 0 joins
  // right and down, so in "round a corner" the water coming from the left finds it closed; at -90
  // it joins down and left and lets the water through to 1-1. The goal there has to turn as well,
  // since at 0 it opens to the left and the water comes from above.
  const std::vector<SolveCase> cases = {
      {"a straight run at its designed angles",
       Board(3, 3, {{V, "1-0", 0}, {G, "1-2", 0}, {S, "1-1", 0}}), true, true, {"1-0", "1-1", "1-2"}, ""},
      {"the same run with the straight and the goal turned away",
       Board(3, 3, {{V, "1-0", 0}, {G, "1-2", -90}, {S, "1-1", -90}}), false, true, {"1-0", "1-1", "1-2"}, ""},
      {"round a corner",
       Board(2, 2, {{V, "0-0", 0}, {G, "1-1", 0}, {C, "0-1", 0}}), false, true, {"0-0", "0-1", "1-1"}, ""},
      {"a crossing passed twice",
       Board(3, 3, {{V, "1-0", 0}, {G, "2-1", -90}, {X, "1-1", 0}, {C, "1-2", -180}, {C, "0-2", -90}, {C, "0-1", 0}}),
       true, true, {"1-0", "1-1", "1-2", "0-2", "0-1", "1-1", "2-1"}, ""},
      {"a double curve passed twice keeps its first turn",
       Board(3, 3, {{V, "1-0", 0}, {G, "2-1", 0}, {W, "1-1", -90}, {C, "0-1", -90}, {C, "0-2", 0}, {C, "1-2", 0}}),
       false, true, {"1-0", "1-1", "0-1", "0-2", "1-2", "1-1", "2-1"}, ""},
      {"the valve faces the edge of the board",
       Board(1, 3, {{V, "0-0", -180}, {G, "0-2", 0}, {S, "0-1", 0}}), false, false, {},
       "no turns of the tiles lead the water from the valve to the goal"},
      {"a gap in the path", Board(1, 4, {{V, "0-0", 0}, {G, "0-3", 0}, {S, "0-1", 0}}), false, false, {}, "no turns"},
      {"a curve cannot stand in for a straight",
       Board(1, 3, {{V, "0-0", 0}, {G, "0-2", 0}, {C, "0-1", 0}}), false, false, {}, "no turns"},
      {"no valve", Board(1, 2, {{G, "0-1", 0}, {S, "0-0", 0}}), false, false, {}, "the board has no valve"},
      {"no goal", Board(1, 2, {{V, "0-0", 0}, {S, "0-1", 0}}), false, false, {}, "the board has no goal"},
      {"water into a second valve goes no further",
       Board(1, 3, {{V, "0-0", 0}, {V, "0-1", 0}, {G, "0-2", 0}}), false, false, {}, "no turns"},
  };
  for (const SolveCase& c : cases) {
    SCOPED_TRACE(c.name);
    LevelWalk designed = WalkDesigned(c.level);
    EXPECT_EQ(designed.reachesGoal, c.designedSolves) << designed.stop;
    LevelSolution s = SolveLevel(c.level);
    // Stops the whole test on a mismatch, because the checks below choose their branch by the
    // expected value.
    ASSERT_EQ(s.solvable, c.solvable) << s.problem;
    // Holds for unsolvable boards too, and must come before angles[0] is read.
    ASSERT_EQ(s.angles.size(), c.level.nodeDataModels.size());
    EXPECT_EQ(s.angles[0], static_cast<int>(c.level.nodeDataModels[0].angle));  // the valve never turns
    if (c.solvable) {
      EXPECT_TRUE(s.walk.reachesGoal);
      EXPECT_EQ(c.designedSolves ? designed.cells : s.walk.cells, c.path);
      // Walking the board afresh with the returned angles must give the solver's own walk, so the
      // two halves of its answer cannot drift apart.
      EXPECT_EQ(WalkLevel(c.level, s.angles).cells, s.walk.cells);
    } else {
      EXPECT_NE(s.problem.find(c.problem), std::string::npos) << s.problem;
    }
  }
}

// Here the whole text is compared, one board for each way the water can stop. In the third, a
// straight at -90 stands upright in a row, so it is closed to the valve on its left.
TEST(LevelSolver, WalkSaysWhereTheWaterStops) {
  const std::vector<std::pair<LevelDataModel, std::string>> cases = {
      {Board(1, 2, {{V, "0-0", -90}, {G, "0-1", 0}}), "the water leaves the board from 0-0 going down"},
      {Board(1, 3, {{V, "0-0", 0}, {G, "0-2", 0}}), "no tile in 0-1"},
      {Board(1, 3, {{V, "0-0", 0}, {G, "0-2", 0}, {S, "0-1", -90}}), "the tile in 0-1 has no opening towards 0-0"},
      {Board(2, 3, {{V, "0-0", 0}, {G, "1-0", 0}, {S, "0-1", 0}, {V, "0-2", -180}}), "the water runs into a valve in 0-2"},
  };
  for (const auto& [level, stop] : cases) {
    LevelWalk w = WalkDesigned(level);
    EXPECT_FALSE(w.reachesGoal);
    EXPECT_EQ(w.stop, stop);
  }
}

TEST(LevelSolver, ASearchTooLargeStopsAtItsBudget) {
  // A valve in the corner of the largest board full of curves, and a goal no tile can reach.
  LevelDataModel level = Board(16, 12, {{V, "0-0", 0}, {G, "15-11", 0}});
  // Curves fill all but the valve's cell and the bottom right two by two block: 192 - 1 - 4 = 187.
  // The goal sits in that block with both its neighbours, 14-11 and 15-10, empty.
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 12; ++c)
      if ((r || c) && !(r >= 14 && c >= 10)) level.nodeDataModels.push_back({C, std::to_string(r) + "-" + std::to_string(c), 0});
  LevelSolution s = SolveLevel(level, 20000);
  EXPECT_FALSE(s.solvable);
  // The text tells a search that ran out of steps from one that tried everything and found "no
  // turns"; `solvable` is false for both.
  EXPECT_EQ(s.problem, "the search stopped after 20000 steps");
}

// ---- the shipped levels ----

std::string ReadFile(const std::filesystem::path& p) {
  // Binary mode keeps line endings as they are on disk, which the exact comparison with the level
  // writer's output needs.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ShippedLevels, EveryLevelIsWellFormedAndItsDesignedAnglesSolveIt) {
  const std::filesystem::path folder = std::filesystem::path(Sprites::AssetDir()) / "Levels";
  // Counting ends at the first missing number, so a gap at 12 gives 11 and fails the check below.
  int count = 0;
  while (std::filesystem::exists(folder / (std::to_string(count + 1) + ".txt"))) ++count;
  ASSERT_GE(count, 30) << "levels are numbered 1, 2, ... without gaps in " << folder;
  for (int n = 1; n <= count; ++n) {
    const std::string name = std::to_string(n) + ".txt";
    SCOPED_TRACE(name);
    const std::string text = ReadFile(folder / name);
    LevelParseResult parsed = ParseLevel(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const LevelDataModel& level = parsed.value();
    EXPECT_EQ(SerializeLevel(level), text) << "not in the level writer's form";

    // One valve and one goal, written first; then the path's tiles in path order.
    ASSERT_GE(level.nodeDataModels.size(), 3u);
    EXPECT_EQ(level.nodeDataModels[0].nodeType, V);
    EXPECT_EQ(level.nodeDataModels[1].nodeType, G);
    int valves = 0, goals = 0;
    for (const N& node : level.nodeDataModels) {
      valves += node.nodeType == V;
      goals += node.nodeType == G;
    }
    EXPECT_EQ(valves, 1);
    EXPECT_EQ(goals, 1);

    LevelWalk walk = WalkDesigned(level);
    // A failed ASSERT ends the test at this level and leaves later ones unchecked, while a failed
    // EXPECT lets the loop go on.
    ASSERT_TRUE(walk.reachesGoal) << walk.stop;
    EXPECT_GE(walk.cells.size(), 3u) << "the water must pass a tile before the goal";
    ASSERT_TRUE(level.pipeOrder.has_value());
    // A tile passed twice is named twice in both lists.
    EXPECT_EQ(*level.pipeOrder, walk.cells);
    std::vector<std::string> firstVisits;
    // Starting with the valve and the goal leaves them out of `firstVisits`, as they hold nodes 0
    // and 1. A walk 1-0 1-1 1-2 0-2 0-1 1-1 2-1 leaves 1-1 1-2 0-2 0-1, expected at nodes 2 to 5.
    std::set<std::string> seen{walk.cells.front(), walk.cells.back()};
    for (const std::string& cell : walk.cells)
      if (seen.insert(cell).second) firstVisits.push_back(cell);
    // Nodes after these are not compared, which leaves room for tiles off the path.
    for (size_t i = 0; i < firstVisits.size(); ++i) EXPECT_EQ(level.nodeDataModels[2 + i].gridPosition, firstVisits[i]);

    LevelSolution solution = SolveLevel(level);
    EXPECT_TRUE(solution.solvable) << solution.problem;
    // Being solvable is not enough: a shipped level must also be found within this many search
    // steps.
    EXPECT_LT(solution.steps, 100000);
  }
}

}  // namespace
}  // namespace ws
