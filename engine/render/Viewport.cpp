// Logical screen sizing and letterboxing.
#include "engine/render/Viewport.h"

namespace ws {

Vec2 LogicalSizeForWindow(float windowW, float windowH, Vec2 design) {
  if (windowW <= 0 || windowH <= 0) return design;
  // Taller than the design aspect: keep the width, grow the height. Otherwise bars.
  if (windowH * design.x > windowW * design.y) return {design.x, design.x * windowH / windowW};
  return design;
}

Letterbox FitLetterbox(Vec2 logical, float outW, float outH) {
  Letterbox box;
  box.logical = logical;
  if (logical.x <= 0 || logical.y <= 0 || outW <= 0 || outH <= 0) return box;
  box.scale = std::min(outW / logical.x, outH / logical.y);
  box.x = (outW - logical.x * box.scale) / 2;
  box.y = (outH - logical.y * box.scale) / 2;
  return box;
}

}  // namespace ws
