// The difficulty measure and the set rules: small hand-made boards measure in the order a
// player finds them hard; the ways through are counted; a turned or mirrored copy of a board
// is caught and named; the breather rule lets a saw-tooth pass and stops a cliff.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "content/LevelDifficulty.h"
#include "content/LevelSolver.h"
#include "content/TileGeometry.h"

namespace ws {
namespace {

using Cell = std::pair<int, int>;

Cell ParseCell(const std::string& name) { return *ParseGridPosition(name); }

// A board from its path, valve first, goal last ("0-0 0-1 ..."; a cell passed twice is named
// twice): each tile's kind is read off the path (a straight or a bend, a crossing or a double
// curve where it is passed twice), the angles carry the water along it, `extras` are tiles off
// the path ("cell kind" pairs).
LevelDataModel Board(int rows, int columns, const std::string& path, std::vector<std::pair<std::string, NodeType>> extras = {}) {
  std::vector<std::string> cells;
  std::istringstream in(path);
  for (std::string cell; in >> cell;) cells.push_back(cell);
  std::vector<int> passes(static_cast<size_t>(rows * columns), 0);
  for (const std::string& c : cells) ++passes[static_cast<size_t>(ParseCell(c).first * columns + ParseCell(c).second)];
  auto stepOf = [](const std::string& from, const std::string& to) {
    return std::pair{ParseCell(to).first - ParseCell(from).first, ParseCell(to).second - ParseCell(from).second};
  };
  LevelDataModel level;
  level.totalRows = rows;
  level.totalColumns = columns;
  const auto first = stepOf(cells[0], cells[1]);
  const float valveAngle = first == std::pair{0, 1} ? 0 : first == std::pair{1, 0} ? -90 : first == std::pair{0, -1} ? -180 : -270;
  level.nodeDataModels.push_back({NodeType::Start, cells.front(), valveAngle});
  level.nodeDataModels.push_back({NodeType::Goal, cells.back(), 0});
  for (size_t k = 1; k + 1 < cells.size(); ++k) {
    const Cell rc = ParseCell(cells[k]);
    const bool straight = stepOf(cells[k - 1], cells[k]) == stepOf(cells[k], cells[k + 1]);
    NodeType kind = passes[static_cast<size_t>(rc.first * columns + rc.second)] > 1
                        ? (straight ? NodeType::Cross : NodeType::DoubleCurve)
                        : (straight ? NodeType::Straight : NodeType::Curve);
    level.nodeDataModels.push_back({kind, cells[k], 0});
  }
  DesignedLevel designed = DesignAnglesFromPath(level);
  EXPECT_TRUE(designed.ok()) << designed.error << " for " << path;
  LevelDataModel built = designed.ok() ? *designed.level : level;
  for (const auto& [cell, kind] : extras) built.nodeDataModels.push_back({kind, cell, 0});
  return built;
}

TEST(LevelDifficulty, HandMadeBoardsMeasureInTheOrderAPlayerFindsThemHard) {
  constexpr NodeType S = NodeType::Straight, C = NodeType::Curve;
  struct Case {
    const char* what;
    LevelDataModel level;
  };
  const std::vector<Case> easiestFirst = {
      {"two straights in a row", Board(1, 4, "0-0 0-1 0-2 0-3")},
      {"round one corner", Board(3, 3, "0-0 0-1 0-2 1-2 2-2")},
      {"a long straight run", Board(1, 9, "0-0 0-1 0-2 0-3 0-4 0-5 0-6 0-7 0-8")},
      {"a snake of the same length", Board(3, 3, "0-0 0-1 0-2 1-2 1-1 1-0 2-0 2-1 2-2")},
      {"a path that crosses itself", Board(4, 3, "1-0 1-1 1-2 2-2 2-1 1-1 0-1 0-0")},
      {"the same crossing among lures", Board(4, 3, "1-0 1-1 1-2 2-2 2-1 1-1 0-1 0-0", {{"0-2", C}, {"3-1", S}, {"3-2", C}})},
  };
  double previous = -1;
  for (const Case& c : easiestFirst) {
    SCOPED_TRACE(c.what);
    LevelMeasure m = MeasureLevel(c.level);
    ASSERT_TRUE(m.solvable);
    EXPECT_GT(m.measure, previous) << m.measure;
    previous = m.measure;
  }
  const LevelMeasure crossing = MeasureLevel(easiestFirst[4].level);
  EXPECT_EQ(crossing.path, 6);  // the crossing counts on both passes
  EXPECT_EQ(crossing.twice, 1);
  EXPECT_EQ(crossing.turns, 4);
  EXPECT_EQ(MeasureLevel(easiestFirst[5].level).lures, 3);
}

TEST(LevelDifficulty, WaysThroughAreCountedAndASecondOneEasesTheBoard) {
  constexpr NodeType C = NodeType::Curve;
  // Valve 1-0 pours right into a bend at 1-1, goal at 1-2: over the top is the only way, until
  // two bends below open a way round the bottom too.
  const LevelDataModel one = Board(3, 3, "1-0 1-1 0-1 0-2 1-2");
  const LevelDataModel two = Board(3, 3, "1-0 1-1 0-1 0-2 1-2", {{"2-1", C}, {"2-2", C}});
  SolutionCount single = CountSolutions(one), both = CountSolutions(two);
  EXPECT_EQ(single.solutions, 1);
  EXPECT_TRUE(single.complete);
  EXPECT_EQ(both.solutions, 2);
  EXPECT_TRUE(both.complete);
  EXPECT_GT(both.steps, single.steps);  // the way round is searched as well
  SolutionCount capped = CountSolutions(two, 1);
  EXPECT_EQ(capped.solutions, 1);
  EXPECT_FALSE(capped.complete);
  // A path crossing itself: through a crossing it has one way; through a double curve (passed
  // first as a bend) a second, since that tile turned the other way joins the first run to the
  // second and skips the loop. The generator keeps the double curve to single passes for this.
  const LevelDataModel throughCrossing = Board(4, 3, "1-0 1-1 1-2 2-2 2-1 1-1 0-1 0-0");
  const LevelDataModel throughDoubleCurve = Board(3, 3, "1-0 1-1 0-1 0-2 1-2 1-1 2-1 2-2");
  ASSERT_EQ(throughDoubleCurve.nodeDataModels[2].nodeType, NodeType::DoubleCurve);
  EXPECT_EQ(CountSolutions(throughCrossing).solutions, 1);
  EXPECT_EQ(CountSolutions(throughDoubleCurve).solutions, 2);
  // The same parts with a second way through measure lower.
  EXPECT_LT(MeasureOf(20, 5, 1, 0, 100, 50, 2), MeasureOf(20, 5, 1, 0, 100, 50, 1));
  EXPECT_EQ(MeasureLevel(two).solutions, 2);
}

// Turns and mirrors of one board, and boards that only look close: the key matches exactly the
// eight copies, and the words name which copy it is.
TEST(LevelDifficulty, ATurnedOrMirroredCopyIsTheSameBoard) {
  const LevelDataModel original = Board(2, 3, "0-0 0-1 0-2 1-2 1-1 1-0");
  struct Case {
    LevelDataModel copy;
    const char* how;  // empty: a different board
  };
  const std::vector<Case> cases = {
      {Board(2, 3, "0-0 0-1 0-2 1-2 1-1 1-0"), "the same"},
      {Board(2, 3, "0-2 0-1 0-0 1-0 1-1 1-2"), "mirrored left to right"},
      {Board(2, 3, "1-0 1-1 1-2 0-2 0-1 0-0"), "mirrored top to bottom"},
      {Board(2, 3, "1-2 1-1 1-0 0-0 0-1 0-2"), "turned a half turn"},
      {Board(3, 2, "0-1 1-1 2-1 2-0 1-0 0-0"), "turned a quarter turn clockwise"},
      {Board(3, 2, "2-0 1-0 0-0 0-1 1-1 2-1"), "turned a quarter turn counter-clockwise"},
      {Board(2, 3, "0-0 0-1 0-2 1-2 1-1"), ""},         // one tile short
      {Board(2, 3, "1-0 0-0 0-1 0-2 1-2 1-1"), ""},     // the valve elsewhere on the loop
      {Board(3, 3, "0-0 0-1 0-2 1-2 1-1 1-0"), ""},     // a bigger board
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    EXPECT_EQ(BoardShapeKey(c.copy) == BoardShapeKey(original), *c.how != '\0');
    EXPECT_EQ(HowAlike(original, c.copy), c.how);
  }
  // The valve never turns: the same tiles with the valve pouring another way are another board.
  LevelDataModel pouringDown = original;
  pouringDown.nodeDataModels[0].angle = -90;
  EXPECT_NE(BoardShapeKey(pouringDown), BoardShapeKey(original));
}

TEST(LevelDifficulty, TheBreatherRuleAllowsASawToothAndStopsACliff) {
  struct Case {
    const char* what;
    std::vector<double> measures;
    std::vector<size_t> breaks;
  };
  const std::vector<Case> cases = {
      {"a saw-tooth", {40, 44, 48, 52, 56, 60, 45, 47, 50, 58, 62, 66, 50, 52}, {}},
      {"small early levels differ freely", {1, 6, 2, 9, 3}, {}},
      {"a cliff after a peak", {40, 50, 60, 70, 30, 35}, {4, 5}},
      {"the peak leaves the window", {80, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<size_t> found;
    for (const ClimbBreak& b : BreatherBreaks(c.measures)) found.push_back(b.index);
    EXPECT_EQ(found, c.breaks);
  }
  const std::vector<ClimbBreak> cliff = BreatherBreaks({40, 50, 60, 70, 30});
  ASSERT_EQ(cliff.size(), 1u);
  EXPECT_EQ(cliff[0].peakIndex, 3u);
  EXPECT_DOUBLE_EQ(cliff[0].floor, 0.7 * 70 - 4);

  FlatRun run = LongestRunWithoutRise({1, 5, 4, 4, 3, 6, 2, 7});
  EXPECT_EQ(run.first, 1u);
  EXPECT_EQ(run.length, 4u);  // 5, 4, 4, 3
  EXPECT_EQ(LongestRunWithoutRise({1, 2, 3}).length, 0u);
}

}  // namespace
}  // namespace ws
