// The level pipeline: generating 300 level sources and converting them with the crawler (with
// the angles designed along each path, in memory), and checking every shipped level the way
// check-levels does (parse, solve, fewest taps, designed walk).
//   generate + convert 300          target <= 100 ms
//   check all shipped levels        target <= 1 s on one core
//   fewest taps from a scramble     target well under 1 ms on the largest board (it runs once
//                                   at every level start, for the stars)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "content/LevelSolver.h"
#include "editor/LevelCrawler.h"
#include "engine/ui/Sprite.h"
#include "tools/levelgen/LevelGenerator.h"

namespace {

using namespace ws;

void BM_GenerateAndConvert300(benchmark::State& state) {
  LevelGenDef def{2026, 300, 1, 0, 1, DifficultyCurve::Linear};
  for (auto _ : state) {
    size_t bytes = 0;
    for (const GeneratedSource& source : GenerateLevelSources(def)) {
      CrawlResult crawled = CrawlLevel(std::to_string(source.number), source.text);
      DesignedLevel designed = DesignAnglesFromPath(crawled.value());
      if (!designed.ok()) state.SkipWithError(designed.error.c_str());
      bytes += SerializeLevel(*designed.level).size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_GenerateAndConvert300)->Unit(benchmark::kMillisecond);

std::vector<std::string> ShippedTexts() {
  std::vector<std::string> texts;
  const std::filesystem::path folder = std::filesystem::path(Sprites::AssetDir()) / "Levels";
  for (int n = 1; std::filesystem::exists(folder / (std::to_string(n) + ".txt")); ++n) {
    std::ifstream in(folder / (std::to_string(n) + ".txt"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    texts.push_back(s.str());
  }
  return texts;
}

void BM_CheckShippedLevels(benchmark::State& state) {
  const std::vector<std::string> texts = ShippedTexts();
  for (auto _ : state) {
    int solved = 0, taps = 0;
    for (const std::string& text : texts) {
      LevelParseResult parsed = ParseLevel(text);
      LevelSolution solution = SolveLevel(parsed.value());
      TapCount count = MinimumTaps(parsed.value());
      solved += solution.solvable && WalkDesigned(parsed.value()).reachesGoal;
      taps += count.taps;
    }
    if (solved != static_cast<int>(texts.size())) state.SkipWithError("a shipped level is not solved");
    benchmark::DoNotOptimize(taps);
  }
  state.counters["levels"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_CheckShippedLevels)->Unit(benchmark::kMillisecond);

// The board as a level starts: every tile but the valve at a random quarter turn other than its
// designed one (a designed angle drawn comes a quarter turn back), as the tiles scramble in play.
std::vector<int> Scrambled(const LevelDataModel& level, std::mt19937& rng) {
  std::vector<int> angles;
  for (const NodeDataModel& n : level.nodeDataModels) {
    int designed = static_cast<int>(n.angle);
    int a = -90 * static_cast<int>(rng() % 4);
    if (n.nodeType != NodeType::Start && a == designed) a += 90;
    angles.push_back(n.nodeType == NodeType::Start ? designed : a);
  }
  return angles;
}

// Fewest taps from 64 scrambles of one shipped level; arg = level number (30 the last
// hand-made, 1000 the last of the set).
void BM_FewestTapsFromScramble(benchmark::State& state) {
  const std::vector<std::string> texts = ShippedTexts();
  const size_t at = static_cast<size_t>(state.range(0) - 1);
  if (at >= texts.size()) {
    state.SkipWithError("no such shipped level");
    return;
  }
  LevelDataModel level = ParseLevel(texts[at]).value();
  std::mt19937 rng(1);
  std::vector<std::vector<int>> scrambles;
  for (int i = 0; i < 64; ++i) scrambles.push_back(Scrambled(level, rng));
  long long steps = 0;
  size_t next = 0;
  for (auto _ : state) {
    TapCount count = MinimumTapsFrom(level, scrambles[next++ % scrambles.size()]);
    if (!count.solvable || !count.proven) state.SkipWithError("a scramble was not solved");
    steps += count.steps;
  }
  state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FewestTapsFromScramble)->Arg(1)->Arg(30)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Every shipped level from 8 scrambles each: the longest search of the set (counters: its level
// and steps), so a new set is known to stay inside the level start's step budget.
void BM_FewestTapsEveryShippedLevel(benchmark::State& state) {
  const std::vector<std::string> texts = ShippedTexts();
  std::vector<LevelDataModel> levels;
  for (const std::string& text : texts) levels.push_back(ParseLevel(text).value());
  long long worst = 0;
  size_t worstLevel = 0;
  for (auto _ : state) {
    std::mt19937 rng(1);
    for (size_t i = 0; i < levels.size(); ++i)
      for (int k = 0; k < 8; ++k) {
        TapCount count = MinimumTapsFrom(levels[i], Scrambled(levels[i], rng));
        if (!count.solvable || !count.proven) state.SkipWithError("a scramble was not solved");
        if (count.steps > worst) worst = count.steps, worstLevel = i + 1;
      }
  }
  state.counters["worst_level"] = static_cast<double>(worstLevel);
  state.counters["worst_steps"] = static_cast<double>(worst);
}
BENCHMARK(BM_FewestTapsEveryShippedLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
