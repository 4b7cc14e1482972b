// The level generator: a random path walked across the board, retried until it is as long as
// the difficulty asks, written in the crawler's grid format; for a climb, a few such boards per
// level, measured, and the one that fits the level's target kept.
#include "tools/levelgen/LevelGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>

#include "content/LevelDifficulty.h"
#include "content/LevelSolver.h"
#include "content/TileGeometry.h"

namespace ws {
namespace {

// The largest board that stays comfortable to tap at 540 x 960: the play scene's board box is
// 500 x 700 pixels there (5 x 7 units of 100 pixels), so 7 columns give 71-pixel cells and 10
// rows 70-pixel cells, about 7.5 mm on a 240-dpi phone, just above the 7 mm touch guides take
// as the least; an eighth column (62 pixels) or an eleventh row (64) would fall below it.
constexpr int kMaxRows = 10;
constexpr int kMaxColumns = 7;
constexpr int kAttempts = 4000;

// SplitMix64: small, fast and the same on every platform (std distributions are not).
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  bool Chance(double p) { return Unit() < p; }

 private:
  uint64_t state_;
};

struct Knobs {
  int rows, columns, length;
  double turn;         // chance that a new tile bends the water
  double revisit;      // weight of crossing an earlier tile again
  double crossShare;   // single-pass straights drawn as crossings
  double doubleShare;  // single-pass curves drawn as double curves
  double touch = 1;    // weight of a step beside tiles laid earlier, per such tile (a way to cut across)
  // Weight of a second pass through a bend, which makes it a double curve passed twice. Such a
  // tile always gives a second way through: turned the other way it joins the first run to the
  // second and skips the loop between them (a crossing passed twice has one look only).
  double bendRevisit = 1;
};

Knobs KnobsFor(double d, Rng& rng) {
  Knobs k{};
  // Sizes grow with d, with a little jitter so neighbouring levels differ.
  double jitter = rng.Unit() * 0.8 - 0.4;
  k.rows = std::clamp(static_cast<int>(std::lround(3 + d * 6 + jitter)), 3, kMaxRows);
  k.columns = std::clamp(static_cast<int>(std::lround(3 + d * 4 + jitter * 0.5)), 3, kMaxColumns);
  if (d < 0.12) k.rows = k.columns = 3;
  const int cells = k.rows * k.columns;
  k.length = std::max(1, static_cast<int>(std::lround(cells * (0.3 + 0.5 * d))));
  k.turn = d < 0.12 ? 0 : 0.3 + 0.4 * d;
  if (d < 0.12) k.length = 1;
  const double crossing = d < 0.3 ? 0 : (d - 0.3) / 0.7;
  k.revisit = 0.15 + 0.6 * crossing;
  if (crossing == 0) k.revisit = 0;
  k.crossShare = 0.35 * crossing;
  k.doubleShare = 0.3 * crossing;
  return k;
}

struct Cell {
  int passes = 0;
  std::array<Side, 2> first{};  // the first pass: entering, leaving
  bool fixed = false;           // the valve or the goal
};

struct Walk {
  int rows = 0, columns = 0;
  std::vector<Cell> cells;
  int startRow = 0, startColumn = 0;
  Side outlet = Side::Right;
  std::vector<std::pair<int, int>> path;  // the tiles in water order, a cell passed twice twice
  int goalRow = 0, goalColumn = 0;

  Cell& At(int r, int c) { return cells[static_cast<size_t>(r * columns + c)]; }
  bool Inside(int r, int c) const { return r >= 0 && c >= 0 && r < rows && c < columns; }
};

Side TurnLeft(Side s) { return static_cast<Side>((static_cast<int>(s) + 3) % 4); }
Side TurnRight(Side s) { return static_cast<Side>((static_cast<int>(s) + 1) % 4); }

// The side left free by a cell's first pass and the water entering by `entering`, if that
// entering side is free too.
std::optional<Side> SecondPassExit(const Cell& cell, Side entering) {
  if (cell.passes != 1 || cell.fixed || entering == cell.first[0] || entering == cell.first[1]) return std::nullopt;
  for (Side s : {Side::Left, Side::Top, Side::Right, Side::Bottom})
    if (s != entering && s != cell.first[0] && s != cell.first[1]) return s;
  return std::nullopt;
}

// Tiles already laid beside (r, c), not counting the one the water comes from.
int TilesBeside(Walk& w, int r, int c, int fromRow, int fromColumn) {
  int n = 0;
  for (Side s : {Side::Left, Side::Top, Side::Right, Side::Bottom}) {
    auto [dr, dc] = Step(s);
    const int br = r + dr, bc = c + dc;
    if (w.Inside(br, bc) && !(br == fromRow && bc == fromColumn) && w.At(br, bc).passes > 0) ++n;
  }
  return n;
}

// One random walk; nullopt when it runs into a dead end before it is long enough.
std::optional<Walk> TryWalk(const Knobs& k, Rng& rng) {
  Walk w;
  w.rows = k.rows;
  w.columns = k.columns;
  w.cells.assign(static_cast<size_t>(k.rows * k.columns), Cell{});
  w.startRow = rng.Below(k.rows);
  w.startColumn = rng.Below(k.columns);
  w.At(w.startRow, w.startColumn).fixed = true;
  w.At(w.startRow, w.startColumn).passes = 2;
  int r = w.startRow, c = w.startColumn;
  Side out = static_cast<Side>(rng.Below(4));
  w.outlet = out;
  for (;;) {
    auto [dr, dc] = Step(out);
    int nr = r + dr, nc = c + dc;
    if (!w.Inside(nr, nc)) return std::nullopt;
    Cell& next = w.At(nr, nc);
    Side entering = Opposite(out);
    if (next.passes == 0 && static_cast<int>(w.path.size()) >= k.length) {
      next.fixed = true;
      next.passes = 2;
      w.goalRow = nr;
      w.goalColumn = nc;
      return w;
    }
    if (next.passes == 0) {
      // Choose where the water leaves the new tile: on, or a quarter turn either way, among the
      // sides that lead to a cell it may enter.
      std::vector<std::pair<Side, double>> choices;
      for (Side s : {out, TurnLeft(out), TurnRight(out)}) {
        auto [er, ec] = Step(s);
        int tr = nr + er, tc = nc + ec;
        if (!w.Inside(tr, tc)) continue;
        const Cell& target = w.At(tr, tc);
        double weight = s == out ? 1 - k.turn : k.turn / 2;
        if (target.passes == 0 && k.touch < 1) weight *= std::pow(k.touch, TilesBeside(w, tr, tc, nr, nc));
        if (target.passes == 0) choices.push_back({s, weight});
        else if (k.revisit > 0 && SecondPassExit(target, Opposite(s))) {
          const bool bend = target.first[0] != Opposite(target.first[1]);
          if (!bend || k.bendRevisit > 0) choices.push_back({s, weight * k.revisit * (bend ? k.bendRevisit : 1)});
        }
      }
      double total = 0;
      for (auto& [s, weight] : choices) total += weight;
      if (total <= 0) return std::nullopt;
      double pick = rng.Unit() * total;
      Side exit = choices.back().first;
      for (auto& [s, weight] : choices) {
        if (pick < weight) {
          exit = s;
          break;
        }
        pick -= weight;
      }
      next.passes = 1;
      next.first = {entering, exit};
      out = exit;
    } else {
      std::optional<Side> exit = SecondPassExit(next, entering);
      if (!exit) return std::nullopt;
      next.passes = 2;
      out = *exit;
    }
    w.path.push_back({nr, nc});
    r = nr;
    c = nc;
  }
}

// "10" straight, "20" curve, "30" crossing, "40" double curve, "00" an empty cell.
std::string CodeOf(const Cell& cell, bool twice, Rng& rng, const Knobs& k) {
  bool straight = cell.first[0] == Opposite(cell.first[1]);
  if (twice) return straight ? "30" : "40";
  if (straight) return rng.Chance(k.crossShare) ? "30" : "10";
  return rng.Chance(k.doubleShare) ? "40" : "20";
}

int AngleCode(Side outlet) {
  switch (outlet) {
    case Side::Right: return 0;
    case Side::Bottom: return 1;
    case Side::Left: return 2;
    case Side::Top: return 3;
  }
  return 0;
}

std::string Format(double d) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.3f", d);
  return buffer;
}

// The cell codes of a walk, row by row ("00" where no tile is).
std::vector<std::string> CodesOf(Walk& w, Rng& rng, const Knobs& k) {
  std::vector<std::string> codes(static_cast<size_t>(w.rows * w.columns), "00");
  for (const auto& [r, c] : w.path) {
    Cell& cell = w.At(r, c);
    std::string& code = codes[static_cast<size_t>(r * w.columns + c)];
    if (code == "00") code = CodeOf(cell, cell.passes == 2, rng, k);
  }
  return codes;
}

std::string SourceText(const Walk& w, const std::vector<std::string>& codes, int number, double difficulty) {
  std::string text = "level " + std::to_string(number) + " difficulty " + Format(difficulty) + "\n";
  text += std::to_string(w.rows) + "\n" + std::to_string(w.columns) + "\n";
  for (const std::string& code : codes) text += code + "\n";
  text += "path\n";
  text += std::to_string(w.startRow) + " " + std::to_string(w.startColumn) + " " + std::to_string(AngleCode(w.outlet)) + "\n";
  for (const auto& [r, c] : w.path) text += std::to_string(r) + " " + std::to_string(c) + "\n";
  text += std::to_string(w.goalRow) + " " + std::to_string(w.goalColumn) + "\n";
  return text;
}

uint64_t LevelSeed(uint64_t seed, int number) {
  Rng mix(seed ^ (static_cast<uint64_t>(number) * 0xD1B54A32D192ED03ull));
  return mix.Next();
}

// ---- the climb ----

// How many boards are drawn for each level of a climb; the one that fits best is kept.
constexpr int kClimbCandidates = 48;

NodeType KindOfCode(const std::string& code) {
  if (code == "20") return NodeType::Curve;
  if (code == "30") return NodeType::Cross;
  if (code == "40") return NodeType::DoubleCurve;
  return NodeType::Straight;
}

std::string CellName(int r, int c) { return std::to_string(r) + "-" + std::to_string(c); }

// The record the crawler makes of this walk, with the angles --design-angles gives it.
std::optional<LevelDataModel> RecordOf(const Walk& w, const std::vector<std::string>& codes) {
  LevelDataModel crawled;
  crawled.totalRows = w.rows;
  crawled.totalColumns = w.columns;
  crawled.nodeDataModels.push_back({NodeType::Start, CellName(w.startRow, w.startColumn), -90.0f * static_cast<float>(AngleCode(w.outlet))});
  crawled.nodeDataModels.push_back({NodeType::Goal, CellName(w.goalRow, w.goalColumn), 0});
  for (const auto& [r, c] : w.path)
    crawled.nodeDataModels.push_back({KindOfCode(codes[static_cast<size_t>(r * w.columns + c)]), CellName(r, c), 0});
  DesignedLevel designed = DesignAnglesFromPath(crawled);
  return designed.level;
}

// The knobs of a climb board at progress p (0 at the first level, 1 at the last): the largest
// boards, more and more of the cells on the path, more bends and crossings.
Knobs ClimbKnobs(double p, Rng& rng) {
  Knobs k{};
  k.columns = kMaxColumns;
  k.rows = rng.Chance(std::clamp((p - 0.1) * 2.5, 0.0, 1.0)) ? kMaxRows : kMaxRows - 1;
  const double fill = 0.6 + 0.1 * p + rng.Unit() * 0.3;  // of the cells
  k.length = static_cast<int>(std::lround(k.rows * k.columns * fill));
  k.turn = 0.45 + 0.25 * p;
  k.revisit = 0.35 + 0.6 * p;
  k.crossShare = 0.2 + 0.25 * p;
  k.doubleShare = 0.15 + 0.25 * p;
  k.touch = 0.3;
  k.bendRevisit = 0;
  return k;
}

struct Candidate {
  std::string text;
  LevelMeasure measure;
  std::string shape;
  LevelDataModel level;
};

// The play scene counts the fewest taps from the scrambled board at every level start (for the
// stars), within 400,000 search steps. A kept board must be solved from each of a few
// scrambles in far fewer, so no scramble a player gets comes near that budget.
constexpr long long kScrambleSteps = 40'000;
constexpr int kScrambles = 4;

bool QuickFromScrambles(const LevelDataModel& level, Rng& rng) {
  for (int k = 0; k < kScrambles; ++k) {
    std::vector<int> from;
    for (const NodeDataModel& n : level.nodeDataModels)
      from.push_back(n.nodeType == NodeType::Start ? static_cast<int>(n.angle) : -90 * rng.Below(4));
    TapCount count = MinimumTapsFrom(level, from, kScrambleSteps);
    if (!count.solvable || !count.proven) return false;
  }
  return true;
}

std::optional<Candidate> DrawCandidate(Knobs k, Rng& rng, int number) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0 && attempt % 200 == 0 && k.length > 1) k.length -= 2;
    std::optional<Walk> w = TryWalk(k, rng);
    if (!w) continue;
    std::vector<std::string> codes = CodesOf(*w, rng, k);
    std::optional<LevelDataModel> record = RecordOf(*w, codes);
    if (!record) return std::nullopt;
    Candidate c;
    c.measure = MeasureLevel(*record);
    c.shape = BoardShapeKey(*record);
    c.text = SourceText(*w, codes, number, 0);
    c.level = std::move(*record);
    return c;
  }
  return std::nullopt;
}

// What a candidate costs against a target: its distance from it, plus a penalty for a second
// way through (kLoosePenalty measure points, and 6 more per doubling of the ways, so a board
// with two ways beats one with ten), and one no fit outweighs for falling below the breather
// rule's floor. Half-full boards often have a single way through; the fullest, crossing
// themselves a dozen times, almost never do, and there the fewest ways wins.
constexpr double kLoosePenalty = 30;

double CostOf(const Candidate& c, double target, double floor) {
  double cost = std::abs(c.measure.measure - target);
  if (c.measure.solutions != 1) cost += kLoosePenalty + 6 * std::log2(static_cast<double>(c.measure.solutions));
  if (c.measure.measure < floor) cost += 1000;
  return cost;
}

}  // namespace

double ClimbTarget(const ClimbDef& def, int i) {
  const double p = def.count > 1 ? static_cast<double>(i) / (def.count - 1) : 0;
  const double base = def.startMeasure + (def.endMeasure - def.startMeasure) * p;
  const int rising = std::max(1, def.cycle - def.breathers);
  const int position = i % std::max(1, def.cycle);
  if (position < rising) return base * (0.94 + (rising > 1 ? 0.12 * position / (rising - 1) : 0));
  return base * (0.84 + 0.04 * (position - rising));  // the breathers: easier, then climbing back
}

std::vector<ClimbSource> GenerateClimb(const ClimbDef& def) {
  std::vector<ClimbSource> climb;
  std::vector<double> measures;
  std::set<std::string> shapes;
  for (int i = 0; i < def.count; ++i) {
    const int number = def.firstNumber + i;
    Rng rng(LevelSeed(def.seed, number));
    const double p = def.count > 1 ? static_cast<double>(i) / (def.count - 1) : 0;
    const double target = ClimbTarget(def, i);
    double peak = def.previousPeak;
    for (size_t j = measures.size() > static_cast<size_t>(kBreatherWindow) ? measures.size() - kBreatherWindow : 0; j < measures.size(); ++j)
      peak = std::max(peak, measures[j]);
    const double floor = BreatherFloor(peak);
    std::vector<Candidate> drawn;
    for (int n = 0; n < kClimbCandidates; ++n) {
      std::optional<Candidate> c = DrawCandidate(ClimbKnobs(p, rng), rng, number);
      if (c && c->measure.solvable && !shapes.count(c->shape)) drawn.push_back(std::move(*c));
    }
    std::stable_sort(drawn.begin(), drawn.end(),
                     [&](const Candidate& a, const Candidate& b) { return CostOf(a, target, floor) < CostOf(b, target, floor); });
    std::optional<Candidate> best;
    for (Candidate& c : drawn)
      if (QuickFromScrambles(c.level, rng)) {
        best = std::move(c);
        break;
      }
    if (!best) continue;  // no board could be drawn: the numbers close up, the crawler numbers them anew
    char header[96];
    std::snprintf(header, sizeof header, "level %d measure %.1f target %.1f", number, best->measure.measure, target);
    best->text.replace(0, best->text.find('\n'), header);
    shapes.insert(best->shape);
    measures.push_back(best->measure.measure);
    climb.push_back({{number, p, best->text}, target, best->measure.measure, best->measure.solutions});
  }
  return climb;
}

double DifficultyAt(const LevelGenDef& def, int i) {
  double t = def.count > 1 ? static_cast<double>(i) / (def.count - 1) : 0;
  if (def.curve == DifficultyCurve::Smooth) t = t * t * (3 - 2 * t);
  return std::clamp(def.from + (def.to - def.from) * t, 0.0, 1.0);
}

GeneratedSource GenerateLevelSource(uint64_t seed, int number, double difficulty) {
  Rng rng(LevelSeed(seed, number));
  Knobs k = KnobsFor(difficulty, rng);
  for (int attempt = 0;; ++attempt) {
    // Long paths on crowded boards take many tries; every few hundred failures ask a bit less.
    if (attempt > 0 && attempt % 400 == 0 && k.length > 1) --k.length;
    if (std::optional<Walk> w = TryWalk(k, rng)) return {number, difficulty, SourceText(*w, CodesOf(*w, rng, k), number, difficulty)};
    if (attempt > kAttempts) k.length = 1;
  }
}

std::vector<GeneratedSource> GenerateLevelSources(const LevelGenDef& def) {
  std::vector<GeneratedSource> sources;
  for (int i = 0; i < def.count; ++i) sources.push_back(GenerateLevelSource(def.seed, def.firstNumber + i, DifficultyAt(def, i)));
  return sources;
}

}  // namespace ws
