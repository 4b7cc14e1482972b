// The designed board as a level file, and a level file as a design.
//
// A design becomes a record in the loader's format: the board size, one node per placed cell
// (GetNodeData), the recorded pipeOrder, and the locked cells' tiles as decoyDatas. A lock
// marks a tile as a decoy: it is not one of the level's tiles (the checker and the game leave
// it out), it is carried in decoyDatas for the designer, and opening the file puts it back
// locked. A locked empty cell carries nothing and is not saved.
//
// Node order is the writer's form of the shipped files: valves, goals, the path's tiles in
// pipeOrder's order (each once), then the other tiles in the order the opened file listed them,
// then new tiles row by row. An opened shipped level therefore saves back byte for byte.
//
// Files are written as "<folder>/<n>.txt" through a temporary file in the same folder, synced,
// then linked into place (a new number) or renamed over the old file (only when the caller
// said so), so a failed write never leaves a half file and never replaces another level.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/LevelData.h"

namespace ws {

class LevelDesignManager;

// The design as a level record. `openedOrder` lists the cells of the opened file's nodes.
LevelDataModel LevelOfDesign(const LevelDesignManager& manager, const std::vector<std::string>& openedOrder);

// What a level file in `folder` holds under `number`.
std::filesystem::path LevelFilePath(const std::filesystem::path& folder, int number);
// One more than the highest "<n>.txt" in the folder (1 for an empty or missing folder); nullopt
// when that would pass kLastLevelNumber, the last number the game reads.
std::optional<int> NextFreeLevelNumber(const std::filesystem::path& folder);

struct SaveOutcome {
  enum class Kind { Written, Unchanged, Exists, Failed } kind = Kind::Failed;
  std::filesystem::path path;
  std::string message;  // for the designer: what happened, what to do
};

// Writes `text` as level `number` of `folder` (made when missing). An existing file with other
// text is left alone (Exists) unless `replace`; an identical one is Unchanged. On any failure
// (a folder that cannot be made or written, a full disk) nothing of the folder changes.
SaveOutcome SaveLevelText(const std::filesystem::path& folder, int number, const std::string& text, bool replace);

struct OpenedDesign {
  std::optional<LevelDataModel> level;
  std::string text;     // the file as read
  std::string error;    // why it was not opened
  std::vector<std::string> warnings;  // entries the loader would skip
};

// Reads a level file as the loader does (size limit, ParseLevel).
OpenedDesign ReadDesignFile(const std::filesystem::path& path);

// Puts a record on the manager's grid: the size, a fresh grid, pipeOrder, every node placed
// with CreateNodeFace at its angle, every decoy placed and locked. Nodes of kinds without a
// palette entry are skipped (none are: the palette has every kind). Returns the node order.
std::vector<std::string> PlaceDesign(LevelDesignManager& manager, const LevelDataModel& level);

}  // namespace ws
