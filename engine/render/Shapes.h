// Anti-aliased shapes rasterised on the CPU into white ARGB surfaces; the renderer tints them
// with colour modulation, so one surface serves every colour. Coverage is taken from the
// signed distance to the edge (one pixel of soft edge), which is cheap and looks clean at any
// size. A 256 x 256 rounded rectangle takes well under a millisecond.
#pragma once

struct SDL_Surface;

namespace ws {

// Returns nullptr only when SDL cannot allocate the surface. The caller frees the surface.
SDL_Surface* RasteriseRoundedRect(int w, int h, float radius);
SDL_Surface* RasteriseEllipse(int w, int h);

}  // namespace ws
