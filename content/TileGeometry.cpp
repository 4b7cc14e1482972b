// The tile geometry table.
#include "content/TileGeometry.h"

namespace ws {

// Looks up each tile kind's openings in one fixed table and answers from it where water entering a
// turned tile leaves.
const TileShape& ShapeOf(NodeType kind) {
  // Rows are indexed by the enum's value, so their order must match NodeType.
  static const TileShape kShapes[kNodeTypeCount] = {
      {NodeType::Straight, {{Side::Left, Side::Right}}, 2},
      {NodeType::Cross, {{Side::Left, Side::Right}, {Side::Top, Side::Bottom}}, 1},
      {NodeType::Curve, {{Side::Bottom, Side::Right}}, 4},
      {NodeType::DoubleCurve, {{Side::Left, Side::Top}, {Side::Right, Side::Bottom}}, 2},
      {NodeType::Goal, {{Side::Left, std::nullopt}}, 4},
      {NodeType::Start, {{Side::Right, std::nullopt}}, 4},
  };
  return kShapes[static_cast<int>(kind)];
}

Vec2 PipeEndPosition(Side s) {
  switch (s) {
    case Side::Left: return {-kPipeEndInset, 0};
    case Side::Top: return {0, kPipeEndInset};
    case Side::Right: return {kPipeEndInset, 0};
    case Side::Bottom: return {0, -kPipeEndInset};
  }
  return {0, 0};
}

std::optional<Passage> PassageFrom(NodeType kind, int angle, Side entering) {
  const TileShape& shape = ShapeOf(kind);
  for (size_t i = 0; i < shape.channels.size(); ++i) {
    const Channel& ch = shape.channels[i];
    // Curve at -90: Bottom turns to Left and Right to Bottom, so entering by Left gives channel 0,
    // exit Bottom.
    Side a = Turned(ch.a, angle);
    if (a == entering) return Passage{static_cast<int>(i), ch.b ? std::optional<Side>(Turned(*ch.b, angle)) : std::nullopt};
    if (ch.b && Turned(*ch.b, angle) == entering) return Passage{static_cast<int>(i), a};
  }
  // No opening on that side; a one-opening tile instead returns a Passage whose exit is empty.
  return std::nullopt;
}

}  // namespace ws
