// The tile geometry table: for every tile kind at angle 0, where its openings are, which
// openings pair into a channel, and where the pipe ends sit. Art, pipe-end placement, the level
// generator and the level checker all read this one table, so they can never disagree.
//
// A tile is one unit across in its own space (centre at the origin, y up). Angles are degrees
// about the screen axis; decreasing angles turn clockwise, so a tile at -90 has turned a quarter
// turn clockwise: its Top opening now faces Right.
//
//   Straight     Left-Right                 (looks the same after a half turn)
//   Cross        Left-Right and Top-Bottom  (looks the same at every angle)
//   Curve        Bottom-Right               (a bend in the lower right corner)
//   DoubleCurve  Left-Top and Right-Bottom  (looks the same after a half turn)
//   Start        outlet Right               (the valve; never turns)
//   Goal         inlet Left                 (the container the water fills)
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "core/NodeType.h"
#include "engine/Math.h"

namespace ws {

enum class Side { Left = 0, Top = 1, Right = 2, Bottom = 3 };

constexpr Side Opposite(Side s) { return static_cast<Side>((static_cast<int>(s) + 2) % 4); }

// The side a tile's opening faces after turning by `angle` degrees (any multiple of 90;
// negative is clockwise). Left -> Top -> Right -> Bottom is the clockwise order.
constexpr Side Turned(Side s, int angle) {
  int quarters = ((-angle / 90) % 4 + 4) % 4;  // clockwise quarter turns
  return static_cast<Side>((static_cast<int>(s) + quarters) % 4);
}

// Grid step towards a side: (row change, column change); row 0 is the top row.
constexpr std::array<int, 2> Step(Side s) {
  switch (s) {
    case Side::Left: return {0, -1};
    case Side::Top: return {-1, 0};
    case Side::Right: return {0, 1};
    case Side::Bottom: return {1, 0};
  }
  return {0, 0};
}

// A water way through a tile. For the valve and the goal, `b` is empty: one opening only.
struct Channel {
  Side a;
  std::optional<Side> b;
};

struct TileShape {
  NodeType kind;
  std::vector<Channel> channels;
  // Quarter turns after which the tile looks (and connects) the same: 1, 2 or 4.
  int symmetry;
};

const TileShape& ShapeOf(NodeType kind);

// Pipe ends sit on the middle of each open edge, this far from the centre (a tile is 1 wide)...
constexpr float kPipeEndInset = 0.45f;
// ...as circles of this radius, so the ends of two neighbouring tiles (0.1 apart) overlap and
// ends on different edges of one cell (0.64 apart) never do.
constexpr float kPipeEndRadius = 0.08f;

// Local position (at angle 0) of the pipe end on a side.
Vec2 PipeEndPosition(Side s);

// The channel of `kind` turned by `angle` that has an opening facing `side`, if any, and the
// side the water leaves by (empty for the goal's inlet / valve's outlet).
struct Passage {
  int channel;
  std::optional<Side> exit;
};
std::optional<Passage> PassageFrom(NodeType kind, int angle, Side entering);

}  // namespace ws
