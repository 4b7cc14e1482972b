// SDL_image and SDL_ttf opened at run time, with failing stand-ins when they are missing
// (engine/render/DrawingLibraries.h).
#include "engine/render/DrawingLibraries.h"

#include <cstring>
#include <string>

#include "engine/RuntimeLibrary.h"
#include "engine/render/RendererImpl.h"

namespace ws {
namespace {

// Why a library is missing, for SDL_GetError after a stand-in's failure. Written once, while
// its table is made, before any stand-in can run.
std::string gImageMissing, gFontMissing;

int FailWith(const std::string& why) { return SDL_SetError("%s", why.c_str()); }

// Fills every entry, so callers need no null check before a call. The lambdas capture nothing, as
// only such lambdas convert to plain function pointers; that is why the reason is read from a
// global.
ImageLibrary ImageStandIns() {
  ImageLibrary s;
  s.load = [](const char*) -> SDL_Surface* {
    FailWith(gImageMissing);
    return nullptr;
  };
  s.loadSizedSvg = [](SDL_RWops*, int, int) -> SDL_Surface* {  // the caller closes the stream
    FailWith(gImageMissing);
    return nullptr;
  };
  s.savePng = [](SDL_Surface*, const char*) { return FailWith(gImageMissing); };
  s.loadRw = [](SDL_RWops* rw, int freeSource) -> SDL_Surface* {
    // A nonzero freeSource hands the stream over even when loading fails, so it must be closed
    // here or it would leak.
    if (rw && freeSource) SDL_RWclose(rw);
    FailWith(gImageMissing);
    return nullptr;
  };
  s.loadAnimationRw = [](SDL_RWops* rw, int freeSource) -> IMG_Animation* {
    if (rw && freeSource) SDL_RWclose(rw);
    FailWith(gImageMissing);
    return nullptr;
  };
  s.freeAnimation = [](IMG_Animation*) {};
  return s;
}

// The same scheme for fonts: opening yields null, and the calls that return nothing do nothing.
FontLibrary FontStandIns() {
  FontLibrary s;
  s.init = [] { return FailWith(gFontMissing); };
  s.quit = [] {};
  s.openFontRw = [](SDL_RWops* rw, int freeSource, int) -> TTF_Font* {
    if (rw && freeSource) SDL_RWclose(rw);  // as the real call does, on failure too
    FailWith(gFontMissing);
    return nullptr;
  };
  s.closeFont = [](TTF_Font*) {};
  s.setHinting = [](TTF_Font*, int) {};
  s.setStyle = [](TTF_Font*, int) {};
  s.setOutline = [](TTF_Font*, int) {};
  // The width and height are left unwritten, so a caller must check for -1 before using them.
  s.sizeUtf8 = [](TTF_Font*, const char*, int*, int*) { return FailWith(gFontMissing); };
  s.renderUtf8Blended = [](TTF_Font*, const char*, SDL_Color) -> SDL_Surface* {
    FailWith(gFontMissing);
    return nullptr;
  };
  s.ascent = [](const TTF_Font*) { return 0; };
  s.descent = [](const TTF_Font*) { return 0; };
  s.lineSkip = [](const TTF_Font*) { return 0; };
  return s;
}

ImageLibrary LoadImageLibrary() {
  ImageLibrary a;
  RuntimeLibrary lib = RuntimeLibrary::Open("libSDL2_image-2.0.so.0", "SDL_image");
  if (lib.Resolve("IMG_Load", &a.load) && lib.Resolve("IMG_LoadSizedSVG_RW", &a.loadSizedSvg) &&
      lib.Resolve("IMG_SavePNG", &a.savePng) && lib.Resolve("IMG_Load_RW", &a.loadRw) &&
      lib.Resolve("IMG_LoadAnimation_RW", &a.loadAnimationRw) && lib.Resolve("IMG_FreeAnimation", &a.freeAnimation))
    return a;
  gImageMissing = lib.Error();
  return ImageStandIns();
}

FontLibrary LoadFontLibrary() {
  FontLibrary a;
  RuntimeLibrary lib = RuntimeLibrary::Open("libSDL2_ttf-2.0.so.0", "SDL_ttf");
  if (lib.Resolve("TTF_Init", &a.init) && lib.Resolve("TTF_Quit", &a.quit) &&
      lib.Resolve("TTF_OpenFontRW", &a.openFontRw) && lib.Resolve("TTF_CloseFont", &a.closeFont) &&
      lib.Resolve("TTF_SetFontHinting", &a.setHinting) && lib.Resolve("TTF_SetFontStyle", &a.setStyle) &&
      lib.Resolve("TTF_SetFontOutline", &a.setOutline) && lib.Resolve("TTF_SizeUTF8", &a.sizeUtf8) &&
      lib.Resolve("TTF_RenderUTF8_Blended", &a.renderUtf8Blended) && lib.Resolve("TTF_FontAscent", &a.ascent) &&
      lib.Resolve("TTF_FontDescent", &a.descent) && lib.Resolve("TTF_FontLineSkip", &a.lineSkip))
    return a;
  gFontMissing = lib.Error();
  return FontStandIns();
}

}  // namespace

const ImageLibrary& Img() {
  static const ImageLibrary loaded = LoadImageLibrary();
  return loaded;
}

const FontLibrary& Ttf() {
  static const FontLibrary loaded = LoadFontLibrary();
  return loaded;
}

// The two calls are made only for their side effect of filling the static tables; a later Img() or
// Ttf() then just returns a reference.
void PreloadDrawingLibraries() {
  Img();
  Ttf();
  // Every window run's first screen has labels in both faces.
  render_detail::PrefetchFile(render_detail::DefaultFontPath(false));
  render_detail::PrefetchFile(render_detail::DefaultFontPath(true));
}

// Reads the file, draws it, converts it to RGBA and copies the rows out tightly packed. Each
// failing step leaves a null that the next one passes along, so all failures end in the same empty
// vector. A square picture asked for at 100 x 50 would be fitted to 50 x 50 and also give an empty
// result.
std::vector<uint8_t> RasteriseAssetSvg(const std::string& relativePath, int w, int h) {
  if (w <= 0 || h <= 0) return {};
  std::optional<std::string> svg = render_detail::ReadFile(Sprites::AssetDir() + "/" + relativePath);
  if (!svg) return {};
  // The stream points into svg's bytes without copying them, so svg must stay alive until the
  // stream is closed.
  SDL_RWops* rw = SDL_RWFromConstMem(svg->data(), static_cast<int>(svg->size()));
  SDL_Surface* drawn = rw ? Img().loadSizedSvg(rw, w, h) : nullptr;
  // loadSizedSvg leaves the stream open whether or not it succeeds, so it is closed here in both
  // cases.
  if (rw) SDL_RWclose(rw);
  // RGBA32 names the byte order in memory, R first, on either endianness.
  SDL_Surface* rgba = drawn ? SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  SDL_FreeSurface(drawn);
  std::vector<uint8_t> out;
  // SDL_image fits the picture into the size asked for, keeping its shape: a surface of another
  // size is not what the caller laid out.
  if (rgba && rgba->w == w && rgba->h == h && !SDL_MUSTLOCK(rgba)) {
    out.resize(static_cast<size_t>(w) * h * 4);
    // Copied row by row because the surface's pitch may include padding, which the packed output
    // must not have.
    for (int y = 0; y < h; ++y)
      std::memcpy(out.data() + static_cast<size_t>(y) * w * 4, static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                  static_cast<size_t>(w) * 4);
  }
  SDL_FreeSurface(rgba);
  return out;
}

}  // namespace ws
