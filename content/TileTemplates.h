// Templates of the board: one tile per kind (built from the tile geometry table), the board
// cell, and the burst shown where a tile goes away.
#pragma once

#include <string>

#include "core/NodeType.h"

namespace ws {

class Engine;

void RegisterTileTemplates(Engine& engine);
std::string TileTemplateName(NodeType kind);  // "Pipe-Straight", ...
inline constexpr const char* kBoardCellTemplate = "BoardCell";
inline constexpr const char* kBurstTemplate = "PipeBurst";

}  // namespace ws
