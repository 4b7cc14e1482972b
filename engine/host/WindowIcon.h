// The window icon, drawn in code so the window needs no asset file: a water drop falling
// into a pipe on a rounded teal tile.
#pragma once

struct SDL_Surface;

namespace ws {

// A size x size ARGB surface (the caller frees it), or nullptr when SDL cannot allocate one.
SDL_Surface* MakeWindowIcon(int size = 64);

}  // namespace ws
