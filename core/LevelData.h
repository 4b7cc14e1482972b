// Level files: a small JSON record of one board. Members, in the order they are written:
//   totalRows, totalColumns   the board size in cells
//   nodeDataModels            the tiles: {nodeType, gridPosition "row-column", angle}
//   pipeOrder                 the designed path order (carried, not read in play); may be null
//   decoyDatas                designer-placed decoys (carried, not read in play); may be null
// Angles are whole quarter turns 0, -90, -180, -270; integers are read like -90.0.
//
// Reading stages the whole record and checks it before anyone builds from it, so a broken file
// never leaves half a board: ParseLevel returns the record or a reason naming what is wrong.
// Only what play reads can refuse a level: a bad entry of pipeOrder or decoyDatas (a stale cell
// the level editor left behind, a decoy off the board) is skipped with a warning instead.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/NodeType.h"
#include "engine/Result.h"

namespace ws {

struct NodeDataModel {
  NodeType nodeType = NodeType::Straight;
  std::string gridPosition;
  float angle = 0;
  bool operator==(const NodeDataModel&) const = default;
};

struct LevelDataModel {
  int totalRows = 0;
  int totalColumns = 0;
  std::vector<NodeDataModel> nodeDataModels;
  std::optional<std::vector<std::string>> pipeOrder;
  std::optional<std::vector<NodeDataModel>> decoyDatas;
  bool operator==(const LevelDataModel&) const = default;
};

// The largest board the game lays out (columns x rows); bigger files are refused.
constexpr int kMaxBoardColumns = 12;
constexpr int kMaxBoardRows = 16;

// The record, or why it was refused.
struct LevelParseResult : Result<LevelDataModel> {
  // Entries of the carried members that were skipped, each "<member>[i]: <what>; skipped".
  // At most kMaxLevelWarnings are listed; one more line then counts the rest.
  std::vector<std::string> warnings;
};

constexpr size_t kMaxLevelWarnings = 10;

// Parses and validates: JSON object, sizes 1..max, nodeDataModels present, every node's kind
// known, every position "r-c" inside the board. Nodes for an already used cell are dropped
// (the first one wins), as the loader always did. pipeOrder and decoyDatas are checked the same
// way, but a bad entry is left out (and a member that is not a list is read as absent) with a
// warning, since play never reads them.
LevelParseResult ParseLevel(const std::string& text);

// Indented JSON in the member order above, null members written as null, followed by one line
// ending; angles are written with a decimal point (-90.0).
std::string SerializeLevel(const LevelDataModel& level);

// "r-c" -> (row, column) when both are decimal numbers.
std::optional<std::pair<int, int>> ParseGridPosition(const std::string& text);

}  // namespace ws
