// The difficulty measure, the board-shape key and the breather rule.
#include "content/LevelDifficulty.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "content/LevelSolver.h"
#include "content/TileGeometry.h"

namespace ws {
namespace {

using Cell = std::pair<int, int>;

// Keeps the walk's order and repeats, which the turn and twice-passed counts rely on. A name that
// does not parse is dropped, so the result can be shorter than the walk.
std::vector<Cell> CellsOf(const LevelWalk& walk) {
  std::vector<Cell> cells;
  for (const std::string& name : walk.cells)
    if (auto rc = ParseGridPosition(name)) cells.push_back(*rc);
  return cells;
}

// Compares the step into each inner cell with the step out of it, so the two ends never count.
// (0,0), (0,1), (1,1) enters by (0,1) and leaves by (1,0): one turn.
int TurnsOf(const std::vector<Cell>& cells) {
  int turns = 0;
  for (size_t k = 1; k + 1 < cells.size(); ++k) {
    const int inRow = cells[k].first - cells[k - 1].first, inColumn = cells[k].second - cells[k - 1].second;
    const int outRow = cells[k + 1].first - cells[k].first, outColumn = cells[k + 1].second - cells[k].second;
    turns += inRow != outRow || inColumn != outColumn;
  }
  return turns;
}

// Tiles off the path with a side against a cell the water passes.
int LuresOf(const LevelDataModel& level, const std::vector<Cell>& cells) {
  std::set<Cell> onPath(cells.begin(), cells.end());
  int lures = 0;
  for (const NodeDataModel& node : level.nodeDataModels) {
    auto rc = ParseGridPosition(node.gridPosition);
    if (!rc || onPath.count(*rc) || node.nodeType == NodeType::Start || node.nodeType == NodeType::Goal) continue;
    bool beside = false;
    for (Side s : {Side::Left, Side::Top, Side::Right, Side::Bottom}) {
      auto [dr, dc] = Step(s);
      beside |= onPath.count({rc->first + dr, rc->second + dc}) > 0;
    }
    // Adds 0 or 1, so a tile touching the path on several sides still counts once.
    lures += beside;
  }
  return lures;
}

// One of the eight symmetries of a rectangle: transpose first, then flip rows and/or columns.
struct Symmetry {
  bool transpose, flipRows, flipColumns;
  const char* words;
};
// The identity must stay first: HowAlike takes the front entry as the unchanged board. A clockwise
// turn is transpose, then flip columns: on a 2 x 3 board, (0,0) lands at (0,1) of the 3 x 2
// result.
constexpr std::array<Symmetry, 8> kSymmetries{{
    {false, false, false, "the same"},
    {true, false, true, "turned a quarter turn clockwise"},
    {false, true, true, "turned a half turn"},
    {true, true, false, "turned a quarter turn counter-clockwise"},
    {false, false, true, "mirrored left to right"},
    {false, true, false, "mirrored top to bottom"},
    {true, false, false, "mirrored across its diagonal"},
    {true, true, true, "mirrored across its other diagonal"},
}};

char KindLetter(NodeType kind) {
  switch (kind) {
    case NodeType::Straight: return 's';
    case NodeType::Cross: return 'x';
    case NodeType::Curve: return 'c';
    case NodeType::DoubleCurve: return 'w';
    case NodeType::Goal: return 'G';
    case NodeType::Start: return 'V';
  }
  return '?';
}

char DirectionLetter(int dr, int dc) {
  if (dr < 0) return '^';
  if (dr > 0) return 'v';
  return dc < 0 ? '<' : '>';
}

// The board's cells as letters after a symmetry; the valve is followed by the way it pours.
std::string KeyUnder(const LevelDataModel& level, const Symmetry& s) {
  // Negative sizes become 0, or the casts to size_t below would ask for a huge vector.
  const int rows = std::max(0, level.totalRows), columns = std::max(0, level.totalColumns);
  const int outRows = s.transpose ? columns : rows, outColumns = s.transpose ? rows : columns;
  std::vector<std::string> cells(static_cast<size_t>(outRows) * static_cast<size_t>(outColumns), ".");
  auto place = [&](int r, int c) {
    if (s.transpose) std::swap(r, c);
    // The flips use the output size because the transpose has already happened.
    if (s.flipRows) r = outRows - 1 - r;
    if (s.flipColumns) c = outColumns - 1 - c;
    return static_cast<size_t>(r) * static_cast<size_t>(outColumns) + static_cast<size_t>(c);
  };
  for (const NodeDataModel& node : level.nodeDataModels) {
    auto rc = ParseGridPosition(node.gridPosition);
    if (!rc || rc->first >= rows || rc->second >= columns) continue;
    std::string& slot = cells[place(rc->first, rc->second)];
    if (slot != ".") continue;  // the first node of a cell wins, as in the loader
    slot = std::string(1, KindLetter(node.nodeType));
    if (node.nodeType == NodeType::Start) {
      auto [dr, dc] = Step(Turned(Side::Right, static_cast<int>(node.angle)));
      // The pouring direction goes through the same steps as the cell, but a flip only changes its
      // sign. Pouring right, (0,1), under a clockwise turn becomes (1,0), down.
      if (s.transpose) std::swap(dr, dc);
      if (s.flipRows) dr = -dr;
      if (s.flipColumns) dc = -dc;
      slot += DirectionLetter(dr, dc);
    }
  }
  // The size goes in front so that boards with the same run of cells but different shapes, such as
  // 1 x 4 and 2 x 2, get different keys.
  std::string key = std::to_string(outRows) + "x" + std::to_string(outColumns) + ":";
  for (const std::string& cell : cells) key += cell;
  return key;
}

// The turns a search must try along the path itself: every look of each tile on its first pass
// (two for a straight, four for a bend, ...), one on a second pass, the goal's four.
long long BaseEffort(const LevelDataModel& level, const std::vector<Cell>& cells) {
  // emplace keeps the first node of a cell, the same choice KeyUnder makes.
  std::map<Cell, NodeType> kinds;
  for (const NodeDataModel& node : level.nodeDataModels)
    if (auto rc = ParseGridPosition(node.gridPosition)) kinds.emplace(*rc, node.nodeType);
  std::set<Cell> seen;
  long long base = 0;
  // Starts at 1 to leave out the valve. A straight, a bend and the goal give 2 + 4 + 4 = 10;
  // passing a cell again adds 1.
  for (size_t k = 1; k < cells.size(); ++k) base += seen.insert(cells[k]).second ? ShapeOf(kinds[cells[k]]).symmetry : 1;
  return std::max<long long>(1, base);
}

}  // namespace

double MeasureOf(int path, int turns, int twice, int lures, long long effort, long long baseEffort, int solutions) {
  // Effort at or below the base adds nothing; zero effort gives minus infinity, which the outer
  // max also turns into 0.
  const double falseLeads = std::max(0.0, std::log2(static_cast<double>(effort) / static_cast<double>(std::max<long long>(1, baseEffort))));
  const double loose = std::log2(static_cast<double>(std::max(1, solutions)));
  // Path 6, 2 turns, 2 lures, effort 40 over base 10 and 2 solutions give 6 + 1 + 3 + 6 - 4 = 12.
  return std::max(0.0, path + 0.5 * turns + 3.0 * twice + 1.5 * lures + 3.0 * falseLeads - 4.0 * loose);
}

LevelMeasure MeasureLevel(const LevelDataModel& level) {
  LevelMeasure m;
  LevelWalk walk = WalkDesigned(level);
  if (!walk.reachesGoal) {
    LevelSolution solution = SolveLevel(level);
    if (!solution.solvable) return m;
    walk = solution.walk;
  }
  const std::vector<Cell> cells = CellsOf(walk);
  m.solvable = true;
  // The valve and the goal are not counted as path tiles.
  m.path = static_cast<int>(cells.size()) - 2;
  m.turns = TurnsOf(cells);
  // All passes less distinct cells: 9 passes over 8 cells give 1.
  m.twice = static_cast<int>(cells.size() - std::set<Cell>(cells.begin(), cells.end()).size());
  m.lures = LuresOf(level, cells);
  SolutionCount count = CountSolutions(level, kSolutionCap);
  m.effort = count.steps;
  // A walk to the goal is already in hand here, so there is at least one solution even if the
  // count comes back 0.
  m.solutions = std::max(1, count.solutions);
  m.solutionsCapped = count.solutions >= kSolutionCap;
  m.baseEffort = BaseEffort(level, cells);
  m.measure = MeasureOf(m.path, m.turns, m.twice, m.lures, m.effort, m.baseEffort, m.solutions);
  return m;
}

// Takes the smallest of the eight keys. Turned or mirrored copies produce the same eight keys, so
// they share the same smallest one.
std::string BoardShapeKey(const LevelDataModel& level) {
  std::string best;
  for (const Symmetry& s : kSymmetries) {
    std::string key = KeyUnder(level, s);
    if (best.empty() || key < best) best = std::move(key);
  }
  return best;
}

// Only `a` is moved; the first match in table order wins, so a board that is its own mirror image
// reports "the same".
std::string HowAlike(const LevelDataModel& a, const LevelDataModel& b) {
  const std::string target = KeyUnder(b, kSymmetries.front());
  for (const Symmetry& s : kSymmetries)
    if (KeyUnder(a, s) == target) return s.words;
  return {};
}

// A peak of 40 allows 24; below about 5.7 the floor is negative, so no measure from MeasureOf can
// break it.
double BreatherFloor(double peak) { return kBreatherShare * peak - kBreatherSlack; }

std::vector<ClimbBreak> BreatherBreaks(const std::vector<double>& measures) {
  std::vector<ClimbBreak> breaks;
  for (size_t i = 1; i < measures.size(); ++i) {
    size_t peak = i - 1;
    // The test before subtracting keeps the unsigned index from wrapping near the start. For i =
    // 12 the window is 2 to 11.
    for (size_t j = i > static_cast<size_t>(kBreatherWindow) ? i - kBreatherWindow : 0; j < i; ++j)
      if (measures[j] > measures[peak]) peak = j;
    const double floor = BreatherFloor(measures[peak]);
    if (measures[i] < floor) breaks.push_back({i, peak, floor});
  }
  return breaks;
}

// A run ends at a rise or at the end of the list, hence the extra pass with i equal to the size.
// {3, 5, 4, 4, 6} gives first 1, length 3. Equal lengths keep the earlier run, and a list that
// rises at every step gives length 0.
FlatRun LongestRunWithoutRise(const std::vector<double>& measures) {
  FlatRun best;
  size_t start = 0;
  for (size_t i = 1; i <= measures.size(); ++i) {
    if (i < measures.size() && measures[i] <= measures[i - 1]) continue;
    if (i - start > best.length && i - start >= 2) best = {start, i - start};
    start = i;
  }
  return best;
}

}  // namespace ws
