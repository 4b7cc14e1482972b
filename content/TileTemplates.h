// Templates of the board: one tile per kind (built from the tile geometry table), the board
// cell, and the burst shown where a tile goes away.
#pragma once

#include <string>

#include "core/NodeType.h"
#include "engine/Math.h"

namespace ws {

class Engine;

void RegisterTileTemplates(Engine& engine);

// The tints over the tile art (multiplied into the sprites). The ordinary look leaves the art as
// drawn and tints the glow only by its opacity; the colour-blind look turns the cyan water into
// a deep blue, the glow into a stronger pale blue and the copper pipes a step towards amber, so
// water, glow and pipe differ on the blue/yellow axis and in lightness, which red/green colour
// blindness keeps (tools/colour-blind-sim.py shows a screenshot as such a player sees it).
struct WaterLookTints {
  Color water;
  Color glow;
  Color pipe;
};
WaterLookTints WaterLook(bool colourBlind);
// Puts the stored look (PlayAidSettings) on every tile of the board, and the glow where it
// belongs now: what the settings switches call.
void RestyleBoard(Engine& engine);
std::string TileTemplateName(NodeType kind);  // "Pipe-Straight", ...
inline constexpr const char* kBoardCellTemplate = "BoardCell";
inline constexpr const char* kBurstTemplate = "PipeBurst";

}  // namespace ws
