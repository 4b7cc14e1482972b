// The procedural window icon: each pixel is 4 x 4 supersampled for smooth edges.
#include "engine/host/WindowIcon.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace ws {
namespace {

// Draws the icon one pixel at a time into a new SDL surface. The shape tests work in unit-square
// coordinates, so the same picture comes out at any size. MakeWindowIcon runs them at 16 points
// per pixel, later shapes painting over earlier ones, then turns the sums into one colour and
// alpha.
struct Rgb {
  float r, g, b;
};

// Shapes in a unit square (0..1, y down).
bool InTile(float x, float y) {
  const float r = 0.22f;
  // Distances past the inner square left after taking r off each side. At the corner (0, 0) both
  // are 0.22, hypot gives 0.31 and the point is out; at (0, 0.5) only qx is positive, so the edge
  // stays in.
  float qx = std::fabs(x - 0.5f) - (0.5f - r), qy = std::fabs(y - 0.5f) - (0.5f - r);
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) <= r;
}

// A circle with a cone above it whose sides touch the circle.
struct Drop {
  float cx = 0.5f, cy = 0.50f, rad = 0.20f, tipY = 0.10f;
  float tanHalf, tangentY;
  Drop() {
    float d = cy - tipY, halfAngle = std::asin(rad / d);
    // Here d is 0.40, so the half angle is asin(0.5) = 30 degrees and tangentY is 0.10 + 0.40 *
    // 0.75 = 0.40. Cone and circle are both about 0.173 wide to each side there, so the outline
    // has no step.
    tanHalf = std::tan(halfAngle);
    tangentY = tipY + d * std::cos(halfAngle) * std::cos(halfAngle);
  }
  bool Contains(float x, float y) const {
    float dx = x - cx, dy = y - cy;
    if (dx * dx + dy * dy <= rad * rad) return true;
    return y >= tipY && y <= tangentY && std::fabs(dx) <= (y - tipY) * tanHalf;
  }
};

bool InHighlight(float x, float y) {
  float dx = x - 0.43f, dy = y - 0.53f;
  return dx * dx + dy * dy <= 0.055f * 0.055f;
}

bool InPipe(float x, float y) { return y >= 0.72f && y <= 0.86f && x >= 0.16f && x <= 0.84f; }
bool InPipeMouth(float x, float y) { return y >= 0.68f && y <= 0.90f && ((x >= 0.12f && x <= 0.22f) || (x >= 0.78f && x <= 0.88f)); }

}  // namespace

SDL_Surface* MakeWindowIcon(int size) {
  size = std::max(8, size);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  const Rgb tile{0.07f, 0.35f, 0.45f}, drop{0.50f, 0.89f, 0.94f}, white{1, 1, 1}, pipe{0.78f, 0.80f, 0.82f};
  constexpr int kSub = 4;
  const Drop dropShape;
  for (int py = 0; py < size; ++py) {
    // The pitch counts bytes and may exceed size * 4, so the row is found through a byte pointer.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + py * s->pitch);
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          float x = (px + (sx + 0.5f) / kSub) / size, y = (py + (sy + 0.5f) / kSub) / size;
          if (!InTile(x, y)) continue;
          Rgb c = tile;
          if (InPipe(x, y) || InPipeMouth(x, y)) c = pipe;
          if (dropShape.Contains(x, y)) c = InHighlight(x, y) ? white : drop;
          r += c.r; g += c.g; b += c.b; a += 1;
        }
      float n = kSub * kSub;
      auto byte = [](float v) { return static_cast<Uint32>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
      // Colour averaged over the covered samples (straight alpha), coverage as alpha.
      float cover = a > 0 ? a : 1;
      // With 4 of 16 samples covered, alpha is 64 while the colour stays at full strength. An
      // uncovered pixel divides by 1 instead of 0 and comes out fully transparent.
      row[px] = (byte(a / n) << 24) | (byte(r / cover) << 16) | (byte(g / cover) << 8) | byte(b / cover);
    }
  }
  return s;
}

}  // namespace ws
