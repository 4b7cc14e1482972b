// The level checker: the water walk over a level record and the search for solving turns.
#include "content/LevelSolver.h"

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "content/TileGeometry.h"

namespace ws {
namespace {

const char* SideName(Side s) {
  switch (s) {
    case Side::Left: return "left";
    case Side::Top: return "up";
    case Side::Right: return "right";
    case Side::Bottom: return "down";
  }
  return "?";
}

std::string CellName(int row, int column) { return std::to_string(row) + "-" + std::to_string(column); }

// The level's nodes by cell. A record from ParseLevel is already checked; anything else is
// read the same forgiving way (nodes naming no cell of the board are left out, the first node
// for a cell wins).
class Board {
 public:
  explicit Board(const LevelDataModel& level) : level_(level), rows_(level.totalRows), columns_(level.totalColumns) {
    if (rows_ < 0 || columns_ < 0) rows_ = columns_ = 0;
    nodeAt_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(columns_), -1);
    for (size_t i = 0; i < level.nodeDataModels.size(); ++i) {
      auto rc = ParseGridPosition(level.nodeDataModels[i].gridPosition);
      if (!rc || rc->first >= rows_ || rc->second >= columns_) continue;
      int& slot = nodeAt_[Index(rc->first, rc->second)];
      if (slot >= 0) continue;
      slot = static_cast<int>(i);
      NodeType kind = level.nodeDataModels[i].nodeType;
      if (kind == NodeType::Start && valve_ < 0) {
        valve_ = slot;
        valveRow_ = rc->first;
        valveColumn_ = rc->second;
      }
      if (kind == NodeType::Goal) hasGoal_ = true;
    }
  }

  bool Inside(int r, int c) const { return r >= 0 && c >= 0 && r < rows_ && c < columns_; }
  size_t Index(int r, int c) const { return static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c); }
  int NodeAt(int r, int c) const { return Inside(r, c) ? nodeAt_[Index(r, c)] : -1; }
  NodeType Kind(int node) const { return level_.nodeDataModels[static_cast<size_t>(node)].nodeType; }
  size_t Cells() const { return nodeAt_.size(); }
  int Valve() const { return valve_; }
  int ValveRow() const { return valveRow_; }
  int ValveColumn() const { return valveColumn_; }
  bool HasGoal() const { return hasGoal_; }

 private:
  const LevelDataModel& level_;
  int rows_, columns_;
  std::vector<int> nodeAt_;
  int valve_ = -1, valveRow_ = 0, valveColumn_ = 0;
  bool hasGoal_ = false;
};

Side Outlet(int valveAngle) { return Turned(ShapeOf(NodeType::Start).channels.front().a, valveAngle); }

std::vector<int> DesignedAngles(const LevelDataModel& level) {
  std::vector<int> angles;
  for (const NodeDataModel& n : level.nodeDataModels) angles.push_back(static_cast<int>(n.angle));
  return angles;
}

// The depth-first search over turns, following the water from the valve: each choice of turns
// that brings the water to the goal goes to `found` with the angles that make it (the goal's
// included; tiles off that way keep theirs), which answers whether to stop there. A tile the
// water passes twice (a crossing, a double curve) keeps the turn chosen on its first pass. Each
// turn tried is a step; the search ends after `maxSteps` of them. Solving stops at the first
// way through; counting goes on to its cap.
class TurnSearch {
 public:
  using Found = std::function<bool(const std::vector<int>& angles)>;
  TurnSearch(const Board& board, std::vector<int> angles, long long maxSteps, Found found)
      : board_(board), angles_(std::move(angles)), fixed_(angles_.size(), 0), entered_(board.Cells() * 4, 0),
        maxSteps_(maxSteps), found_(std::move(found)) {
    // Valves never turn, a second one no more than the first.
    for (size_t i = 0; i < fixed_.size(); ++i) fixed_[i] = board.Kind(static_cast<int>(i)) == NodeType::Start;
  }

  // From the valve's outlet.
  void Run() { From(board_.ValveRow(), board_.ValveColumn(), Outlet(angles_[static_cast<size_t>(board_.Valve())])); }

  long long Steps() const { return steps_; }
  bool Stopped() const { return stopped_; }
  bool OutOfSteps() const { return steps_ >= maxSteps_; }

 private:
  // The water leaves (row, column) towards `out`.
  void From(int row, int column, Side out) {
    auto [dr, dc] = Step(out);
    int r = row + dr, c = column + dc;
    int node = board_.NodeAt(r, c);
    if (node < 0) return;
    auto n = static_cast<size_t>(node);
    Side entering = Opposite(out);
    size_t key = board_.Index(r, c) * 4 + static_cast<size_t>(entering);
    if (entered_[key]) return;  // a loop: the walk in play stops there too
    NodeType kind = board_.Kind(node);
    int turns = fixed_[n] ? 1 : ShapeOf(kind).symmetry;
    for (int q = 0; q < turns && !stopped_ && !OutOfSteps(); ++q) {
      ++steps_;
      int angle = fixed_[n] ? angles_[n] : -90 * q;
      std::optional<Passage> passage = PassageFrom(kind, angle, entering);
      if (!passage) continue;
      if (kind != NodeType::Goal && !passage->exit) continue;  // into a valve: the water goes no further
      char wasFixed = fixed_[n];
      int before = angles_[n];
      fixed_[n] = 1;
      angles_[n] = angle;
      if (kind == NodeType::Goal) {
        stopped_ = found_(angles_);
      } else {
        entered_[key] = 1;
        From(r, c, *passage->exit);
        entered_[key] = 0;
      }
      fixed_[n] = wasFixed;
      angles_[n] = before;
    }
  }

  const Board& board_;
  std::vector<int> angles_;
  std::vector<char> fixed_;
  std::vector<char> entered_;
  long long steps_ = 0;
  long long maxSteps_;
  Found found_;
  bool stopped_ = false;
};

}  // namespace

LevelWalk WalkLevel(const LevelDataModel& level, const std::vector<int>& angles) {
  LevelWalk walk;
  Board board(level);
  if (board.Valve() < 0) {
    walk.stop = "the board has no valve";
    return walk;
  }
  if (angles.size() != level.nodeDataModels.size()) {
    walk.stop = "one angle per tile is needed";
    return walk;
  }
  int row = board.ValveRow(), column = board.ValveColumn();
  Side out = Outlet(angles[static_cast<size_t>(board.Valve())]);
  walk.cells.push_back(CellName(row, column));
  std::vector<char> entered(board.Cells() * 4, 0);
  for (;;) {
    auto [dr, dc] = Step(out);
    int r = row + dr, c = column + dc;
    if (!board.Inside(r, c)) {
      walk.stop = "the water leaves the board from " + CellName(row, column) + " going " + SideName(out);
      return walk;
    }
    int node = board.NodeAt(r, c);
    if (node < 0) {
      walk.stop = "no tile in " + CellName(r, c);
      return walk;
    }
    Side entering = Opposite(out);
    size_t key = board.Index(r, c) * 4 + static_cast<size_t>(entering);
    if (entered[key]) {
      walk.stop = "the water runs in a loop back into " + CellName(r, c);
      return walk;
    }
    entered[key] = 1;
    std::optional<Passage> passage = PassageFrom(board.Kind(node), angles[static_cast<size_t>(node)], entering);
    if (!passage) {
      walk.stop = "the tile in " + CellName(r, c) + " has no opening towards " + CellName(row, column);
      return walk;
    }
    walk.cells.push_back(CellName(r, c));
    if (board.Kind(node) == NodeType::Goal) {
      walk.reachesGoal = true;
      return walk;
    }
    if (!passage->exit) {
      walk.stop = "the water runs into a valve in " + CellName(r, c);
      return walk;
    }
    out = *passage->exit;
    row = r;
    column = c;
  }
}

LevelWalk WalkDesigned(const LevelDataModel& level) { return WalkLevel(level, DesignedAngles(level)); }

LevelSolution SolveLevel(const LevelDataModel& level, long long maxSteps) {
  LevelSolution solution;
  solution.angles = DesignedAngles(level);
  Board board(level);
  if (board.Valve() < 0) {
    solution.problem = "the board has no valve";
    return solution;
  }
  if (!board.HasGoal()) {
    solution.problem = "the board has no goal";
    return solution;
  }
  std::vector<int> way;
  TurnSearch search(board, solution.angles, maxSteps, [&way](const std::vector<int>& angles) {
    way = angles;
    return true;  // the first way through will do
  });
  search.Run();
  solution.steps = search.Steps();
  if (!search.Stopped()) {
    solution.problem = search.OutOfSteps() ? "the search stopped after " + std::to_string(maxSteps) + " steps"
                                           : "no turns of the tiles lead the water from the valve to the goal";
    return solution;
  }
  solution.angles = std::move(way);
  solution.walk = WalkLevel(level, solution.angles);
  solution.solvable = solution.walk.reachesGoal;
  if (!solution.solvable) solution.problem = "internal: the found turns do not walk to the goal (" + solution.walk.stop + ")";
  return solution;
}

}  // namespace ws

namespace ws {
namespace {

int QuarterOf(int angle) { return ((-angle / 90) % 4 + 4) % 4; }  // clockwise quarter turns

// The branch-and-bound search for the fewest taps. Like TurnSearch, it follows the water from the
// valve; each tile's first turn costs its taps from its starting angle.
class TapSearch {
 public:
  TapSearch(const Board& board, const std::vector<int>& from, long long maxSteps)
      : board_(board), from_(from), angles_(from), fixed_(from.size(), 0),
        entered_(board.Cells() * 4, 0), maxSteps_(maxSteps) {
    for (size_t i = 0; i < fixed_.size(); ++i) fixed_[i] = board.Kind(static_cast<int>(i)) == NodeType::Start;
  }

  void From(int row, int column, Side out, int cost) {
    auto [dr, dc] = Step(out);
    int r = row + dr, c = column + dc;
    int node = board_.NodeAt(r, c);
    if (node < 0) return;
    auto n = static_cast<size_t>(node);
    Side entering = Opposite(out);
    size_t key = board_.Index(r, c) * 4 + static_cast<size_t>(entering);
    if (entered_[key]) return;
    NodeType kind = board_.Kind(node);
    int turns = fixed_[n] ? 1 : ShapeOf(kind).symmetry;
    for (int q = 0; q < turns; ++q) {
      if (++steps_ > maxSteps_) return;
      int angle = fixed_[n] ? angles_[n] : from_[n] - 90 * q;  // q taps from the starting angle
      int total = cost + (fixed_[n] ? 0 : q);
      if (found_ && total >= best_) continue;
      std::optional<Passage> passage = PassageFrom(kind, angle, entering);
      if (!passage) continue;
      char wasFixed = fixed_[n];
      int before = angles_[n];
      fixed_[n] = 1;
      angles_[n] = angle;
      if (kind == NodeType::Goal) {
        found_ = true;
        best_ = total;
        bestAngles_ = angles_;
      } else if (passage->exit) {
        entered_[key] = 1;
        From(r, c, *passage->exit, total);
        entered_[key] = 0;
      }
      fixed_[n] = wasFixed;
      angles_[n] = before;
    }
  }

  bool Found() const { return found_; }
  int Best() const { return best_; }
  const std::vector<int>& BestAngles() const { return bestAngles_; }
  long long Steps() const { return steps_; }
  bool GaveUp() const { return steps_ > maxSteps_; }

 private:
  const Board& board_;
  const std::vector<int>& from_;
  std::vector<int> angles_;
  std::vector<char> fixed_;
  std::vector<char> entered_;
  long long steps_ = 0;
  long long maxSteps_;
  bool found_ = false;
  int best_ = 0;
  std::vector<int> bestAngles_;
};

std::optional<Side> SideTowards(std::pair<int, int> from, std::pair<int, int> to) {
  for (Side s : {Side::Left, Side::Top, Side::Right, Side::Bottom}) {
    auto [dr, dc] = Step(s);
    if (from.first + dr == to.first && from.second + dc == to.second) return s;
  }
  return std::nullopt;
}

// The first angle (0, -90, ...) under which `kind` carries every (entering, leaving) pass.
std::optional<int> AngleCarrying(NodeType kind, const std::vector<std::pair<Side, std::optional<Side>>>& passes) {
  for (int q = 0; q < 4; ++q) {
    bool all = true;
    for (auto [entering, leaving] : passes) {
      std::optional<Passage> p = PassageFrom(kind, -90 * q, entering);
      if (!p || p->exit != leaving) all = false;
    }
    if (all) return -90 * q;
  }
  return std::nullopt;
}

}  // namespace

int TapsBetween(NodeType kind, int from, int to) {
  int symmetry = ShapeOf(kind).symmetry;
  return ((QuarterOf(to) - QuarterOf(from)) % symmetry + symmetry) % symmetry;
}

TapCount MinimumTaps(const LevelDataModel& level, long long maxSteps) {
  return MinimumTapsFrom(level, DesignedAngles(level), maxSteps);
}

TapCount MinimumTapsFrom(const LevelDataModel& level, const std::vector<int>& from, long long maxSteps) {
  TapCount result;
  result.angles = from;
  Board board(level);
  if (board.Valve() < 0 || !board.HasGoal() || from.size() != level.nodeDataModels.size()) return result;
  TapSearch search(board, from, maxSteps);
  search.From(board.ValveRow(), board.ValveColumn(), Outlet(from[static_cast<size_t>(board.Valve())]), 0);
  result.steps = search.Steps();
  result.proven = !search.GaveUp();
  result.solvable = search.Found();
  if (result.solvable) {
    result.taps = search.Best();
    result.angles = search.BestAngles();
  }
  return result;
}

TapCount MinimumTapsToWin(const LevelDataModel& level, const std::vector<int>& from, long long maxSteps) {
  TapCount best = MinimumTapsFrom(level, from, maxSteps);
  if (!best.solvable || best.taps > 0) return best;
  // Solved as it stands: the first tap goes to some tile, then the fewest from there.
  best.solvable = false;
  long long steps = best.steps;
  for (size_t i = 0; i < from.size(); ++i) {
    if (level.nodeDataModels[i].nodeType == NodeType::Start) continue;  // valves never turn
    std::vector<int> tapped = from;
    tapped[i] -= 90;
    TapCount after = MinimumTapsFrom(level, tapped, maxSteps);
    steps += after.steps;
    if (!after.solvable || (best.solvable && 1 + after.taps >= best.taps)) continue;
    best = after;  // its angles start from `tapped`, so they hold the first tap too
    best.taps += 1;
    if (best.taps == 1) break;  // nothing is cheaper than one tap
  }
  best.steps = steps;
  return best;
}

SolutionCount CountSolutions(const LevelDataModel& level, int cap, long long maxSteps) {
  SolutionCount count;
  Board board(level);
  if (board.Valve() < 0 || !board.HasGoal() || cap < 1) return count;
  TurnSearch search(board, DesignedAngles(level), maxSteps, [&count, cap](const std::vector<int>&) {
    return ++count.solutions >= cap;
  });
  search.Run();
  count.steps = search.Steps();
  count.complete = !search.Stopped() && !search.OutOfSteps();
  return count;
}

DesignedLevel DesignAnglesFromPath(const LevelDataModel& crawled) {
  DesignedLevel result;
  const auto& nodes = crawled.nodeDataModels;
  if (nodes.size() < 2 || nodes[0].nodeType != NodeType::Start || nodes[1].nodeType != NodeType::Goal) {
    result.error = "the record does not start with a valve and a goal";
    return result;
  }
  // The path in water order: valve, the path cells, goal.
  std::vector<size_t> order{0};
  for (size_t i = 2; i < nodes.size(); ++i) order.push_back(i);
  order.push_back(1);
  std::vector<std::pair<int, int>> cells;
  for (size_t i : order) {
    auto rc = ParseGridPosition(nodes[i].gridPosition);
    if (!rc || rc->first >= crawled.totalRows || rc->second >= crawled.totalColumns) {
      result.error = "cell '" + nodes[i].gridPosition + "' is not a cell of the board";
      return result;
    }
    cells.push_back(*rc);
  }
  // Every pass through each cell: the side the water enters by and the side it leaves by.
  std::map<std::pair<int, int>, std::vector<std::pair<Side, std::optional<Side>>>> passes;
  std::map<std::pair<int, int>, size_t> firstNode;
  std::vector<Side> steps;
  for (size_t k = 0; k + 1 < cells.size(); ++k) {
    std::optional<Side> s = SideTowards(cells[k], cells[k + 1]);
    if (!s) {
      result.error = "path cells " + CellName(cells[k].first, cells[k].second) + " and " +
                     CellName(cells[k + 1].first, cells[k + 1].second) + " are not neighbours";
      return result;
    }
    steps.push_back(*s);
  }
  if (Outlet(static_cast<int>(nodes[0].angle)) != steps.front()) {
    result.error = "the valve in " + nodes[0].gridPosition + " does not pour towards " + CellName(cells[1].first, cells[1].second);
    return result;
  }
  for (size_t k = 1; k < cells.size(); ++k) {
    std::optional<Side> leaving = k + 1 < cells.size() ? std::optional<Side>(steps[k]) : std::nullopt;
    passes[cells[k]].push_back({Opposite(steps[k - 1]), leaving});
    firstNode.emplace(cells[k], order[k]);
  }
  LevelDataModel level = crawled;
  level.nodeDataModels = {nodes[0]};
  level.pipeOrder.emplace();
  for (const auto& cell : cells) level.pipeOrder->push_back(CellName(cell.first, cell.second));
  std::set<std::pair<int, int>> listed{cells.front()};
  // Goal second, then the tiles in the order the water first reaches them.
  std::vector<size_t> listOrder{cells.size() - 1};
  for (size_t k = 1; k + 1 < cells.size(); ++k) listOrder.push_back(k);
  for (size_t k : listOrder) {
    if (!listed.insert(cells[k]).second) continue;
    NodeDataModel node = nodes[firstNode[cells[k]]];
    std::optional<int> angle = AngleCarrying(node.nodeType, passes[cells[k]]);
    if (!angle) {
      result.error = std::string("the ") + NodeTypeName(node.nodeType) + " in " + node.gridPosition +
                     " cannot carry the water the way the path goes";
      return result;
    }
    node.angle = static_cast<float>(*angle);
    level.nodeDataModels.push_back(node);
  }
  LevelWalk walk = WalkDesigned(level);
  if (!walk.reachesGoal || walk.cells != *level.pipeOrder) {
    result.error = "the designed angles do not lead the water along the path (" + (walk.stop.empty() ? "another way" : walk.stop) + ")";
    return result;
  }
  result.level = std::move(level);
  return result;
}

}  // namespace ws
