/*
 * Solves the loaded level by comparing each tile's present rotation with the angle its level
 * record gives, counted in quarter turns and modulo the shape's symmetry. The grid and loader
 * instances are looked up on each call, so nothing is kept between calls and a missing one ends
 * the call early. NextSolvingTap only names the point to tap and leaves tapping and waiting to its
 * caller, while SolveByTaps drives the host itself, a tap and then ten frames.
 */
#include "content/AutoPlayer.h"

#include <cmath>
#include <string>

#include "content/TileGeometry.h"
#include "core/GridController.h"
#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"

namespace ws {
namespace {

// Rounds to the nearest quarter turn and wraps into 0..3, so small drift in the angle does no
// harm: -90 gives -1, then 3, the same as 270.
int Quarter(float degrees) { return ((static_cast<int>(std::lround(degrees / 90)) % 4) + 4) % 4; }

bool Completed() {
  LevelMN* controller = LevelMN::Instance();
  return controller && controller->completed;
}

}  // namespace

ThePie* TileInCell(const char* cell) {
  GridController* grid = GridController::Instance();
  if (!grid) return nullptr;
  SceneObject* c = grid->GridNodes.Find(cell);
  if (!c) return nullptr;
  LevelManager* loader = LevelManager::Instance();
  if (!loader) return nullptr;
  // Tiles are matched to the cell by position in the plane, so a tile standing off its cell's
  // centre is not found.
  for (auto& t : loader->allPipes)
    if (t && (t->Object().Position().xy() - c->Position().xy()).Length() < 1e-3f) return t.Get();
  return nullptr;
}

std::optional<Vec2> NextSolvingTap() {
  LevelManager* loader = LevelManager::Instance();
  if (!loader || Completed()) return std::nullopt;
  for (const NodeDataModel& node : loader->levelData.nodeDataModels) {
    if (node.nodeType == NodeType::Start) continue;
    ThePie* tile = TileInCell(node.gridPosition.c_str());
    if (!tile) continue;
    int symmetry = ShapeOf(node.nodeType).symmetry;
    // With symmetry 2, a tile at 270 designed for 90 differs by 2 quarters, and 2 % 2 is 0, so it
    // needs no tap. The difference may be negative, which is harmless as it is only compared with
    // zero.
    if ((Quarter(tile->Object().Rotation()) - Quarter(node.angle)) % symmetry != 0) return tile->Object().Position().xy();
  }
  return std::nullopt;
}

int SolveByTaps(HeadlessHost& host) {
  LevelManager* loader = LevelManager::Instance();
  if (!loader) return 0;
  const LevelDataModel level = loader->levelData;  // a copy: a win may clean the board
  int taps = 0;
  for (const NodeDataModel& node : level.nodeDataModels) {
    if (node.nodeType == NodeType::Start || Completed()) continue;
    ThePie* tile = TileInCell(node.gridPosition.c_str());
    if (!tile) continue;
    int symmetry = ShapeOf(node.nodeType).symmetry;
    // Four taps are a full circle; the bound also ends the loop when a tile does not respond to
    // taps.
    for (int tap = 0; tap < 4 && !Completed(); ++tap) {
      if ((Quarter(tile->Object().Rotation()) - Quarter(node.angle)) % symmetry == 0) break;
      host.TapWorld(tile->Object().Position().xy());
      ++taps;
      host.RunFrames(10);  // a quarter turn takes 9 frames
      // Looked up again because the frames just run may have removed the tile, leaving the old
      // pointer dangling.
      tile = TileInCell(node.gridPosition.c_str());
      if (!tile) break;
    }
  }
  return taps;
}

int LargestLevelIndex(const LevelManager& loader) {
  int best = 0;
  long bestCells = 0;
  for (size_t i = 0; i < loader.levels.size(); ++i) {
    LevelParseResult parsed = ParseLevel(LevelManager::TextOf(loader.levels[i]));
    if (!parsed.ok()) continue;
    long cells = static_cast<long>(parsed.value().totalRows) * parsed.value().totalColumns;
    // The strict comparison keeps the earliest of equally large levels. Levels that fail to parse
    // are passed over, and 0 comes back when none parses.
    if (cells > bestCells) bestCells = cells, best = static_cast<int>(i);
  }
  return best;
}

}  // namespace ws
