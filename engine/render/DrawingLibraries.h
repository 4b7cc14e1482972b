// SDL_image and SDL_ttf, opened at run time (engine/RuntimeLibrary.h) rather than with the
// program: with the image codecs, FreeType, HarfBuzz and GLib they bring they are ~20
// libraries, ~1.3 ms before `main`. A window run opens them on a thread of their own while
// SDL's video starts (PreloadDrawingLibraries); everything else opens them at the first call.
//
// The tables hold the few calls the renderer and the tools make. A library that cannot be
// loaded gets stand-ins that fail as its own calls fail (null, -1; SDL_GetError says which
// library is missing), so every caller's existing failure path applies: labels are not drawn,
// pictures draw as placeholders, a PNG is not written, each with its log line.
#pragma once

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ws {

struct ImageLibrary {
  decltype(&IMG_Load) load = nullptr;
  decltype(&IMG_LoadSizedSVG_RW) loadSizedSvg = nullptr;
  decltype(&IMG_SavePNG) savePng = nullptr;
  // Downloaded pictures and clips (the cross-promotion), decoded from memory.
  decltype(&IMG_Load_RW) loadRw = nullptr;
  decltype(&IMG_LoadAnimation_RW) loadAnimationRw = nullptr;
  decltype(&IMG_FreeAnimation) freeAnimation = nullptr;
};

struct FontLibrary {
  decltype(&TTF_Init) init = nullptr;
  decltype(&TTF_Quit) quit = nullptr;
  decltype(&TTF_OpenFontRW) openFontRw = nullptr;
  decltype(&TTF_CloseFont) closeFont = nullptr;
  decltype(&TTF_SetFontHinting) setHinting = nullptr;
  decltype(&TTF_SetFontStyle) setStyle = nullptr;
  decltype(&TTF_SetFontOutline) setOutline = nullptr;
  decltype(&TTF_SizeUTF8) sizeUtf8 = nullptr;
  decltype(&TTF_RenderUTF8_Blended) renderUtf8Blended = nullptr;
  decltype(&TTF_FontAscent) ascent = nullptr;
  decltype(&TTF_FontDescent) descent = nullptr;
  decltype(&TTF_FontLineSkip) lineSkip = nullptr;
};

// Loaded once, by the first caller on any thread; never null.
const ImageLibrary& Img();
const FontLibrary& Ttf();
// Loads both now and reads the default fonts' files ahead (a window run, on a worker while
// video starts).
void PreloadDrawingLibraries();
// An SVG of the asset folder rasterised at w x h as RGBA bytes (rows from the top), for a
// picture wanted before the renderer exists; empty when the file cannot be read or SDL_image
// cannot draw it (the renderer reports such a file when it draws it). Any thread.
std::vector<uint8_t> RasteriseAssetSvg(const std::string& relativePath, int w, int h);

}  // namespace ws
