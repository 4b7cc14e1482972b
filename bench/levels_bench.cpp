// The level pipeline: generating 300 level sources and converting them with the crawler (with
// the angles designed along each path, in memory), and checking every shipped level the way
// check-levels does (parse, solve, fewest taps, designed walk).
//   generate + convert 300          target <= 100 ms
//   check all shipped levels        target <= 1 s on one core
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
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
      DesignedLevel designed = DesignAnglesFromPath(*crawled.level);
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
      LevelSolution solution = SolveLevel(*parsed.level);
      TapCount count = MinimumTaps(*parsed.level);
      solved += solution.solvable && WalkDesigned(*parsed.level).reachesGoal;
      taps += count.taps;
    }
    if (solved != static_cast<int>(texts.size())) state.SkipWithError("a shipped level is not solved");
    benchmark::DoNotOptimize(taps);
  }
  state.counters["levels"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_CheckShippedLevels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
