// CPU rasterisation of the code-drawn sprite shapes.
#include "engine/render/Shapes.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace ws {
namespace {

SDL_Surface* NewWhiteSurface(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
  return s;
}

template <typename Coverage>
void Fill(SDL_Surface* s, Coverage coverage) {
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      float c = std::clamp(coverage(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
      auto a = static_cast<Uint32>(std::lround(c * 255));
      row[x] = (a << 24) | 0xffffffu;
    }
  }
}

}  // namespace

SDL_Surface* RasteriseRoundedRect(int w, int h, float radius) {
  SDL_Surface* s = NewWhiteSurface(w, h);
  if (!s) return nullptr;
  float hw = s->w / 2.0f, hh = s->h / 2.0f;
  float r = std::clamp(radius, 0.0f, std::min(hw, hh));
  Fill(s, [&](float px, float py) {
    // Signed distance to a rounded box centred at the surface centre.
    float qx = std::fabs(px - hw) - (hw - r), qy = std::fabs(py - hh) - (hh - r);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    float inside = std::min(std::max(qx, qy), 0.0f);
    return 0.5f - (outside + inside - r);
  });
  return s;
}

SDL_Surface* RasteriseEllipse(int w, int h) {
  SDL_Surface* s = NewWhiteSurface(w, h);
  if (!s) return nullptr;
  float rx = s->w / 2.0f, ry = s->h / 2.0f;
  float rmin = std::min(rx, ry);
  Fill(s, [&](float px, float py) {
    float nx = (px - rx) / rx, ny = (py - ry) / ry;
    // Distance in normalised space scaled back by the smaller radius: exact for circles, close
    // enough at the edge of mild ellipses.
    float d = (std::sqrt(nx * nx + ny * ny) - 1) * rmin;
    return 0.5f - d;
  });
  return s;
}

}  // namespace ws
