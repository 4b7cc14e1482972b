// The largest board (12 columns x 16 rows, every cell filled with a serpentine path):
//   load + build                      target <= 2 ms
//   one frame while a tile turns      target <= 150 us (headless: no drawing)
//   one path walk after a turn        target <= 20 us
#include <benchmark/benchmark.h>

#include "content/TileGeometry.h"
#include "content/TileTemplates.h"
#include "core/GridController.h"
#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "core/PipeHead.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "foundation/EventManager.h"

namespace {

using namespace ws;

// The angle at which `kind` joins `in` to `out`.
float AngleJoining(NodeType kind, Side in, std::optional<Side> out) {
  // Tries the four quarter turns and keeps the first whose passage, entered from `in`, leaves by
  // `out`. An empty `out` asks for a passage with no exit, as the goal needs. The 0 after the loop
  // means no turn fitted, which a caller cannot tell from a match at 0.
  for (int a : {0, -90, -180, -270}) {
    auto p = PassageFrom(kind, a, in);
    if (p && p->exit == out) return static_cast<float>(a);
  }
  return 0;
}

// Valve at 0-0, then row by row left-right / right-left through every cell, goal at 15-0.
LevelDataModel Serpentine(int rows, int cols) {
  LevelDataModel level;
  level.totalRows = rows;
  level.totalColumns = cols;
  level.nodeDataModels.push_back({NodeType::Start, "0-0", 0});
  // The goal is entered from the right because the last row runs right to left. That holds for an
  // even number of rows: with 16, the last index is 15, which is odd.
  level.nodeDataModels.push_back({NodeType::Goal, std::to_string(rows - 1) + "-0", AngleJoining(NodeType::Goal, Side::Right, std::nullopt)});
  for (int r = 0; r < rows; ++r) {
    bool east = r % 2 == 0;
    for (int i = 0; i < cols; ++i) {
      // Here i counts steps along the path and c is the column. With 12 columns, step 0 of row 1
      // is column 11, right below the end of row 0.
      int c = east ? i : cols - 1 - i;
      if ((r == 0 && c == 0) || (r == rows - 1 && c == 0)) continue;
      Side in = east ? Side::Left : Side::Right;
      // A row's first cell is entered from above and its last leaves downwards, which links the
      // rows. In row 0, column 11 goes from Left to Bottom, and in row 1 the same column goes from
      // Top to Left, so both are curves.
      if (i == 0 && r > 0) in = Side::Top;
      Side out = east ? Side::Right : Side::Left;
      if (i == cols - 1) out = Side::Bottom;
      NodeType kind = (in == Opposite(out)) ? NodeType::Straight : NodeType::Curve;
      level.nodeDataModels.push_back({kind, std::to_string(r) + "-" + std::to_string(c), AngleJoining(kind, in, out)});
    }
  }
  return level;
}

// The engine is declared before the host because the host is constructed from it and must be
// destroyed first.
struct Board {
  Engine engine;
  HeadlessHost host{engine};
  LevelManager* loader = nullptr;
  LevelText text;
  Board() {
    RegisterTileTemplates(engine);
    engine.CreateObject("Camera")->AddComponent<Camera>();
    SceneObject* plane = engine.CreateObject("Plane");
    auto* sprite = plane->AddComponent<SpriteRenderer>();
    sprite->size = {5, 6.67f};
    auto* grid = engine.CreateObject("Grid")->AddComponent<GridController>();
    grid->gridParent = Ref<SceneObject>(engine.CreateObject("GridParent"));
    grid->gridPlane = Ref<SpriteRenderer>(sprite);
    SceneObject* root = engine.CreateObject("LevelRoot");
    loader = root->AddComponent<LevelManager>();
    root->AddComponent<LevelMN>();
    loader->gridNodeTemplate = kBoardCellTemplate;
    // The casts rely on the node types being numbered from 0 without gaps.
    for (int k = 0; k < kNodeTypeCount; ++k)
      loader->pipeDataGroup[static_cast<NodeType>(k)] = TileTemplateName(static_cast<NodeType>(k));
    // The level is turned into text once here, so the load benchmark does not pay for building it.
    text = {"serpentine", SerializeLevel(Serpentine(kMaxBoardRows, kMaxBoardColumns))};
  }
  // Loads and sets every tile to its solving angle.
  void LoadSolved() {
    loader->LoadLevel(text);
    host.RunFrames(1);
    for (auto& t : loader->allPipes) {
      // Empty references, temporary tiles and still ones keep the angle they were loaded with.
      if (!t || t->isTemp || t->IsStill()) continue;
      t->currentRotation = t->completeRotation;
      // The next angle is kept a quarter turn below the current one, so a tile solved at -90 has
      // -180 next.
      t->nextRotation = t->currentRotation - 90;
      t->Object().SetRotation(t->currentRotation);
    }
    // The tiles were turned directly rather than by a frame, so the triggers are refreshed once
    // after the last of them, before a caller walks the path.
    Physics::Refresh();
  }
};

void BM_LoadLargestBoard(benchmark::State& state) {
  Board b;
  for (auto _ : state) {
    b.loader->LoadLevel(b.text);
    // Only LoadLevel is timed; the frame that clears up after it runs with the clock stopped.
    state.PauseTiming();
    b.host.Step();  // frees the previous board, as the frame after a load does
    state.ResumeTiming();
  }
  state.counters["tiles"] = static_cast<double>(b.loader->allPipes.size());
}
BENCHMARK(BM_LoadLargestBoard)->Unit(benchmark::kMillisecond);

void BM_FrameWhileATileTurns(benchmark::State& state) {
  Board b;
  b.LoadSolved();
  // The pointer is fetched once and stays usable because this benchmark does not load another
  // level.
  ThePie* tile = b.loader->allPipes[5].Get();
  for (auto _ : state) {
    // The tile is pressed again whenever it is no longer turning, so the measured frames do not
    // drift into idle ones. The press itself falls within the measured time.
    if (!tile->isRotate) {
      tile->isOperation = true;
      tile->OnPointerDown();
    }
    b.host.Step();
  }
}
BENCHMARK(BM_FrameWhileATileTurns)->Unit(benchmark::kMicrosecond);

void BM_PathWalkAfterATurn(benchmark::State& state) {
  Board b;
  b.LoadSolved();
  auto* start = b.engine.FindObjectOfType<PipeExtendStart>();
  bool reached = start->WalkPath();
  // A walk that stops early would be shorter and report too good a time. After SkipWithError the
  // loop below runs no iterations.
  if (!reached) state.SkipWithError("the serpentine does not reach the goal");
  // Nothing changes between iterations, so each one repeats the same full walk; DoNotOptimize
  // keeps the compiler from discarding its result.
  for (auto _ : state) benchmark::DoNotOptimize(start->WalkPath());
  state.counters["channels"] = static_cast<double>(start->completedPipes.size());
}
BENCHMARK(BM_PathWalkAfterATurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
