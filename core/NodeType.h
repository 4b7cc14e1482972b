// Tile kinds as stored in level files (their integer values are the stored form).
#pragma once

#include <optional>
#include <string>

namespace ws {

enum class NodeType { Straight = 0, Cross = 1, Curve = 2, DoubleCurve = 3, Goal = 4, Start = 5 };

constexpr int kNodeTypeCount = 6;

inline std::optional<NodeType> NodeTypeFromInt(long v) {
  if (v < 0 || v >= kNodeTypeCount) return std::nullopt;
  return static_cast<NodeType>(v);
}

inline const char* NodeTypeName(NodeType t) {
  switch (t) {
    case NodeType::Straight: return "Straight";
    case NodeType::Cross: return "Cross";
    case NodeType::Curve: return "Curve";
    case NodeType::DoubleCurve: return "DoubleCurve";
    case NodeType::Goal: return "Goal";
    case NodeType::Start: return "Start";
  }
  return "?";
}

}  // namespace ws
