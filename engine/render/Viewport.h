// Where the logical screen lands in the output: the window hosts and the renderer share this
// arithmetic so a mouse position and a drawn pixel always agree.
//
// The game is designed for a 540 x 960 portrait screen. A window taller than 9:16 gets a
// taller logical screen (540 wide, 540 * h / w high) so tall phones show more; a wider window
// keeps 540 x 960 and shows bars at the sides (letterbox).
#pragma once

#include "engine/Math.h"

namespace ws {

constexpr Vec2 kDesignScreen{540, 960};

// The logical screen for a window of the given size (in window coordinates).
Vec2 LogicalSizeForWindow(float windowW, float windowH, Vec2 design = kDesignScreen);

// The logical screen fitted, centred and uniformly scaled, into an output of `outW` x `outH`.
struct Letterbox {
  float x = 0, y = 0;  // top-left of the logical screen in output units
  float scale = 1;     // output units per logical pixel
  Vec2 logical{};
  float Width() const { return logical.x * scale; }
  float Height() const { return logical.y * scale; }
  // Output (y down) -> logical screen (y down); points in the bars land outside 0..logical.
  Vec2 ToLogical(Vec2 output) const { return {(output.x - x) / scale, (output.y - y) / scale}; }
  Vec2 ToOutput(Vec2 logicalPoint) const { return {x + logicalPoint.x * scale, y + logicalPoint.y * scale}; }
};
Letterbox FitLetterbox(Vec2 logical, float outW, float outH);

}  // namespace ws
