// libFuzzer target for level files: the bytes are a level file as the game reads it. A text the
// reader refuses must come with a reason; a text it accepts must hold only what the game relies
// on (a board of 1..16 x 1..12, each tile's cell named once and inside the board, a known kind,
// a stored quarter-turn angle, carried cells inside the board), must come back unchanged through
// the writer, must be walked by the level checker, and must load on the real board with the
// real tile templates (one tile per node, decoys on top), else the target traps.
//
// Built with -DWELLSPRING_FUZZ=ON and clang; .ci/run runs it for 20 s on fuzz/levels-corpus.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "content/BoardLayout.h"
#include "content/LevelSolver.h"
#include "content/TileTemplates.h"
#include "core/LevelData.h"
#include "core/LevelManager.h"
#include "engine/Engine.h"
#include "platform/PreferenceStore.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool StoredAngle(float a) { return a == 0 || a == -90 || a == -180 || a == -270; }

void CheckCell(const std::string& cell, const ws::LevelDataModel& level) {
  auto rc = ws::ParseGridPosition(cell);
  Check(rc.has_value());
  Check(rc->first >= 0 && rc->first < level.totalRows && rc->second >= 0 && rc->second < level.totalColumns);
}

void CheckNode(const ws::NodeDataModel& node, const ws::LevelDataModel& level) {
  Check(static_cast<int>(node.nodeType) >= 0 && static_cast<int>(node.nodeType) < ws::kNodeTypeCount);
  Check(StoredAngle(node.angle));
  CheckCell(node.gridPosition, level);
}

void CheckRecord(const ws::LevelDataModel& level) {
  Check(level.totalRows >= 1 && level.totalRows <= ws::kMaxBoardRows);
  Check(level.totalColumns >= 1 && level.totalColumns <= ws::kMaxBoardColumns);
  std::set<std::string> cells;
  for (const ws::NodeDataModel& node : level.nodeDataModels) {
    CheckNode(node, level);
    Check(cells.insert(node.gridPosition).second);
  }
  if (level.pipeOrder)
    for (const std::string& cell : *level.pipeOrder) CheckCell(cell, level);
  if (level.decoyDatas)
    for (const ws::NodeDataModel& node : *level.decoyDatas) CheckNode(node, level);
}

// The play board once per process: building the templates and the scene costs far more than a
// load, and the loader cleans the previous board itself.
struct Board {
  Board() {
    ws::PreferenceStore::SetCurrent(ws::PreferenceStore::InMemory());
    ws::RegisterTileTemplates(engine);
    layout = ws::BoardLayout::Build(engine, 0);
    loader = layout.loader.Get();
    loader->selectedLevel = [] { return 40; };  // a decoy share of 60 %
    loader->fitBoard = [this](int rows, int columns) { layout.Fit(rows, columns); };
  }
  ws::Engine engine;
  ws::BoardLayout layout;
  ws::LevelManager* loader = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Board* board = new Board;  // never destroyed: the process ends with the run
  const std::string text(reinterpret_cast<const char*>(data), size);
  ws::LevelParseResult parsed = ws::ParseLevel(text);
  if (!parsed.ok()) {
    Check(!parsed.error().empty() && parsed.warnings.empty());
    return 0;
  }
  const ws::LevelDataModel& level = parsed.value();
  CheckRecord(level);
  Check(parsed.warnings.size() <= ws::kMaxLevelWarnings + 1);

  ws::LevelParseResult again = ws::ParseLevel(ws::SerializeLevel(level));
  Check(again.ok() && again.warnings.empty() && again.value() == level);

  ws::LevelWalk walk = ws::WalkDesigned(level);
  Check(walk.reachesGoal || !walk.stop.empty());

  Check(board->loader->LoadLevel({"fuzz.txt", text}));
  size_t tiles = 0;
  for (const auto& [cell, tile] : board->loader->pipeDesigns) tiles += tile ? 1 : 0;
  Check(tiles == level.nodeDataModels.size());
  Check(board->loader->allPipes.size() >= tiles);
  board->engine.Step(1.0f / 60);  // the tiles start: scramble, pipe ends, the valve's first walk
  return 0;
}
