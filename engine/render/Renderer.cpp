// Drawing the draw list with SDL: textures for sprites, shapes and text, quads in output pixels.
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "engine/render/RasterWorker.h"
#include "engine/render/Shapes.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRaycast.h"

namespace ws {
namespace {

constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kDefaultFont = "DejaVuSans.ttf";
constexpr const char* kDefaultBoldFont = "DejaVuSans-Bold.ttf";
constexpr int kMaxTexturePixels = 4096;
constexpr long long kEvictAfterFrames = 300;  // unused this long: released
constexpr long long kEvictEvery = 60;
// Cache bounds. Beyond any of them the least recently used go first (never one drawn in this
// frame). The home screen holds ~4 MB of textures, the largest level with its screens ~8 MB.
constexpr size_t kTextureBudget = 48u << 20;  // bytes
constexpr size_t kMaxTextures = 768;
constexpr size_t kMaxFonts = 24;              // an open face with its glyph cache: ~50-200 KB
constexpr size_t kMaxLayouts = 256;
constexpr size_t kSurfaceBudget = 8u << 20;   // CPU rasters of radial fills, bytes
constexpr Color kPlaceholder{1, 0, 1, 1};

// Pixel sizes are bucketed so animated sizes reuse rasterisations: exact below 32 px, then
// steps of 1/16 of the power of two below the size, rounded up.
int Bucket(float px) {
  int n = static_cast<int>(std::ceil(px - 0.01f));
  n = std::clamp(n, 1, kMaxTexturePixels);
  int p = 1;
  while (p * 2 <= n) p *= 2;
  int step = std::max(1, p / 16);
  return std::min(kMaxTexturePixels, (n + step - 1) / step * step);
}

// While something grows or shrinks, it is rasterised at a few size classes only: 16 px and
// below share the 16 px raster, then powers of the square root of two (23, 32, 45, 64, 91, 128,
// 181, 256 ...), the class at or above the size, scaled down by the renderer. A pop-in from
// nothing to 200 px makes 9 rasters instead of ~60 buckets; at rest the exact bucket is drawn.
int SizeClass(float px) {
  constexpr float kSmallest = 16;
  if (px <= kSmallest) return static_cast<int>(kSmallest);
  float steps = std::ceil(2 * std::log2(px / kSmallest) - 1e-3f);
  int n = static_cast<int>(std::ceil(kSmallest * std::exp2(steps / 2) - 1e-3f));
  return std::clamp(n, 1, kMaxTexturePixels);
}

float Round(float v) { return std::floor(v + 0.5f); }

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); }

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

bool EndsWith(const std::string& s, const char* suffix) {
  std::string x(suffix);
  if (s.size() < x.size()) return false;
  std::string tail = s.substr(s.size() - x.size());
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == x;
}

struct CachedTexture {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  size_t bytes = 0;
  long long lastUsed = 0;
  float fill = -1;      // radial fills: the amount the pixels were cut for
  bool opaque = false;  // no transparent pixel: axis-aligned opaque draws skip blending
  uint64_t serial = 0;  // new pixels, new serial: a frame that draws the same serials looks the same
};

// One step of a frame as it goes to SDL. A frame is recorded first and sent only when it differs
// from the frame last sent (or a repaint was asked for), so a screen whose animations move by
// less than a pixel, or not at all, costs no drawing and no present.
struct DrawCmd {
  enum class Kind : uint8_t { Clear, Clip, Copy } kind = Kind::Copy;
  SDL_Texture* texture = nullptr;
  uint64_t serial = 0;
  SDL_Rect src{0, 0, 0, 0};   // Clip: the clip rect; Clear: w, h = the output size
  SDL_FRect dst{0, 0, 0, 0};
  double angle = 0;
  int flip = 0;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  bool blend = true;
  bool operator==(const DrawCmd& o) const {
    return kind == o.kind && serial == o.serial && texture == o.texture && SDL_RectEquals(&src, &o.src) &&
           dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w && dst.h == o.dst.h && angle == o.angle &&
           flip == o.flip && r == o.r && g == o.g && b == o.b && a == o.a && blend == o.blend;
  }
};

struct CachedSurface {
  SDL_Surface* surface = nullptr;
  long long lastUsed = 0;
};

struct CachedFont {
  TTF_Font* font = nullptr;
  long long lastUsed = 0;
};

// What a drawable measured in output pixels the last time it was drawn: whether its size is
// changing from one frame to the next (an animation) decides between size classes and exact
// rasters.
struct SeenSize {
  long long frame = 0;
  float w = 0, h = 0;
  bool animating = false;
};

// What a label looked like last time; laying out again costs a measure per word.
struct CachedLayout {
  TextLayout layout;
  float pixelScale = 1;  // the font scale the layout was made at (autoShrink may lower it)
  long long lastUsed = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

struct SdlRenderer::Impl : TextMeasurer {
  Engine& engine;
  SDL_Renderer* sdl;
  bool ttfReady = false;
  Stats stats;
  Letterbox box;
  SDL_Rect viewport{0, 0, 0, 0};
  bool drawn = false;
  long long frame = 0;
  long long lastEvict = 0;
  DrawList list;

  std::unordered_map<std::string, CachedTexture> textures;
  std::unordered_map<std::string, CachedSurface> surfaces;  // CPU rasters for radial fills
  // Pixel sprites (captured frames) by texture key: their buffers, so a texture goes as soon as
  // its sprite is gone instead of waiting for the unused-texture sweep.
  std::unordered_map<std::string, std::weak_ptr<const std::vector<uint8_t>>> pixelOwners;
  std::vector<Uint32> pieScratch;
  std::unordered_map<std::string, CachedFont> fonts;
  std::unordered_map<std::string, std::shared_ptr<const std::string>> fileBytes;  // font and SVG files
  std::unique_ptr<RasterWorker> worker;  // progressive mode: SVGs rasterise off the main thread
  std::unordered_map<std::string, CachedLayout> layouts;
  std::set<std::string> reported;  // problems already logged once
  std::vector<DrawCmd> cmds, sentCmds;  // this frame's steps; the last frame sent to SDL
  bool sentStale = true;                // the output may not hold sentCmds (nothing sent yet, caches cleared)
  bool skipUnchanged = true;
  uint64_t nextSerial = 1;
  // Sizes drawables were drawn at, by drawable (the address is only a hint: a new object at an
  // old address is at worst drawn at a size class for one frame).
  std::unordered_map<const Component*, SeenSize> seen;
  bool animating = false;        // the item being drawn changes size this frame
  bool anyAnimating = false;     // some item did: one more frame draws it exact once it stops
  size_t surfaceBytes = 0;

  // The label being laid out: fonts for the measurer.
  std::string labelFont;

  // Clip state, to avoid resetting the same rect for every item.
  std::optional<SDL_Rect> currentClip;

  Impl(Engine& e, SDL_Renderer* r) : engine(e), sdl(r) {
    if (TTF_Init() == 0) {
      ttfReady = true;
    } else {
      Log::Error(std::string("renderer: SDL_ttf failed to start (") + TTF_GetError() + "); labels will not be drawn");
    }
  }

  ~Impl() override {
    worker.reset();  // joins the thread before the caches go
    ReleaseAll();
    if (ttfReady) TTF_Quit();
  }

  void ReleaseAll() {
    for (auto& [k, t] : textures) SDL_DestroyTexture(t.texture);
    textures.clear();
    for (auto& [k, sf] : surfaces) SDL_FreeSurface(sf.surface);
    surfaces.clear();
    surfaceBytes = 0;
    seen.clear();
    for (auto& [k, f] : fonts) TTF_CloseFont(f.font);
    fonts.clear();
    layouts.clear();
    sentCmds.clear();
    sentStale = true;
    stats.textureBytes = 0;
    stats.textures = 0;
  }

  void ReportOnce(const std::string& key, const std::string& message) {
    if (reported.insert(key).second) Log::Error(message);
  }

  // ---- textures ----

  static bool Opaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
    for (int y = 0; y < s->h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x)
        if ((row[x] & s->format->Amask) != s->format->Amask) return false;
    }
    return true;
  }

  CachedTexture* Remember(const std::string& key, SDL_Surface* surface) {
    if (!surface) return nullptr;
    bool opaque = Opaque(surface);
    SDL_Texture* t = SDL_CreateTextureFromSurface(sdl, surface);
    int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!t) {
      ReportOnce("texture:" + key, std::string("renderer: could not make a texture for ") + key + " (" +
                                       SDL_GetError() + "); it is not drawn");
      return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    CachedTexture& c = textures[key];
    if (c.texture) {
      SDL_DestroyTexture(c.texture);
      stats.textureBytes -= c.bytes;
    }
    c = CachedTexture{t, w, h, static_cast<size_t>(w) * h * 4, frame, -1, opaque, nextSerial++};
    stats.textureBytes += c.bytes;
    stats.textures = textures.size();
    return &c;
  }

  CachedTexture* Find(const std::string& key) {
    auto it = textures.find(key);
    if (it == textures.end()) return nullptr;
    it->second.lastUsed = frame;
    return &it->second;
  }

  CachedTexture* White() {
    if (auto* t = Find("white")) return t;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_FillRect(s, nullptr, 0xffffffffu);
    return Remember("white", s);
  }

  std::shared_ptr<const std::string> Bytes(const std::string& path) {
    auto it = fileBytes.find(path);
    if (it != fileBytes.end()) return it->second;
    auto data = ReadFile(path);
    if (!data) return nullptr;
    return fileBytes[path] = std::make_shared<const std::string>(std::move(*data));
  }

  static std::string AssetPath(const std::string& relative) {
    if (!relative.empty() && relative.front() == '/') return relative;
    return Sprites::AssetDir() + "/" + relative;
  }

  // A sprite's raster at a bucketed size: its cache key and how to make it.
  struct SpriteRaster {
    std::string key;
    int w = 1, h = 1;
    float radius = 0;      // rounded rectangles
    std::string path;      // files
    bool svg = false;
  };

  SpriteRaster RasterFor(const SpriteData& s, float pxW, float pxH) {
    SpriteRaster r;
    r.w = animating ? SizeClass(pxW) : Bucket(pxW);
    r.h = animating ? SizeClass(pxH) : Bucket(pxH);
    std::string size = std::to_string(r.w) + "x" + std::to_string(r.h);
    switch (s.kind) {
      case SpriteData::Kind::SolidRect: r.key = "solid:" + size; break;
      case SpriteData::Kind::RoundedRect: {
        float scale = std::min(r.w / std::max(1.0f, s.pixelSize.x), r.h / std::max(1.0f, s.pixelSize.y));
        r.radius = Round(s.cornerRadius * scale);
        r.key = "rr:" + size + "r" + std::to_string(static_cast<int>(r.radius));
        break;
      }
      case SpriteData::Kind::Circle: r.key = "circle:" + size; break;
      case SpriteData::Kind::Pixels:  // one texture at the natural size, scaled when drawn
        r.w = std::max(1, static_cast<int>(s.pixelSize.x));
        r.h = std::max(1, static_cast<int>(s.pixelSize.y));
        r.key = "pixels:" + std::to_string(s.pixelsId);
        break;
      case SpriteData::Kind::File:
        r.path = AssetPath(s.path);
        r.svg = EndsWith(r.path, ".svg");
        r.key = r.svg ? "svg:" + r.path + "@" + size : "img:" + r.path;  // bitmaps load once and scale
        break;
    }
    return r;
  }

  // Makes the raster (a new surface the caller owns), or nullptr when its file fails.
  SDL_Surface* Rasterise(const SpriteData& s, const SpriteRaster& r) {
    switch (s.kind) {
      case SpriteData::Kind::SolidRect: {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, r.w, r.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (out) SDL_FillRect(out, nullptr, 0xffffffffu);
        return out;
      }
      case SpriteData::Kind::RoundedRect: stats.shapesRasterised++; return RasteriseRoundedRect(r.w, r.h, r.radius);
      case SpriteData::Kind::Circle: stats.shapesRasterised++; return RasteriseEllipse(r.w, r.h);
      case SpriteData::Kind::Pixels: return PixelSurface(s, r);
      case SpriteData::Kind::File: break;
    }
    if (reported.count("file:" + r.path)) return nullptr;
    SDL_Surface* surface = nullptr;
    if (r.svg) {
      if (auto bytes = Bytes(r.path)) {
        surface = RasteriseSvg(*bytes, r.w, r.h);
        stats.svgRasterised++;
      }
    } else {
      surface = IMG_Load(r.path.c_str());
    }
    if (!surface)
      ReportOnce("file:" + r.path, "renderer: cannot load " + r.path + " (" + SDL_GetError() + "); drawing a placeholder");
    return surface;
  }

  // A sprite's own RGBA pixels as an ARGB surface (the caller owns it).
  static SDL_Surface* PixelSurface(const SpriteData& s, const SpriteRaster& r) {
    if (!s.pixels || s.pixels->size() != static_cast<size_t>(r.w) * r.h * 4) return nullptr;
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(s.pixels->data()), r.w, r.h, 32,
                                                           r.w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!view) return nullptr;
    SDL_Surface* out = SDL_ConvertSurfaceFormat(view, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(view);
    return out;
  }

  // The texture for a sprite seen at pxW x pxH output pixels.
  CachedTexture* SpriteTexture(const SpriteData& s, float pxW, float pxH) {
    if (s.kind == SpriteData::Kind::SolidRect) return White();
    SpriteRaster r = RasterFor(s, pxW, pxH);
    if (auto* t = Find(r.key)) return t;
    if (worker && r.svg) return StandIn(s, r);
    if (s.kind == SpriteData::Kind::Pixels) pixelOwners[r.key] = s.pixels;
    return Remember(r.key, Rasterise(s, r));
  }

  // Textures of pixel sprites nobody holds any more.
  void DropOrphanedPixels() {
    for (auto it = pixelOwners.begin(); it != pixelOwners.end();) {
      if (!it->second.expired()) {
        ++it;
        continue;
      }
      if (auto t = textures.find(it->first); t != textures.end()) {
        stats.textureBytes -= t->second.bytes;
        SDL_DestroyTexture(t->second.texture);
        textures.erase(t);
      }
      if (auto sf = surfaces.find(it->first); sf != surfaces.end()) {
        surfaceBytes -= SurfaceBytes(sf->second.surface);
        SDL_FreeSurface(sf->second.surface);
        surfaces.erase(sf);
      }
      it = pixelOwners.erase(it);
    }
    stats.textures = textures.size();
  }

  // Progressive mode: the crisp raster is queued on the worker; meanwhile the largest raster of
  // the same file draws scaled, or, for the first sight of a big file, a quick small one (a
  // full-screen background: ~1.5 ms instead of ~20).
  CachedTexture* StandIn(const SpriteData& s, const SpriteRaster& r) {
    if (reported.count("file:" + r.path)) return nullptr;
    auto bytes = Bytes(r.path);
    constexpr int kQuickArea = 160 * 160;  // below this the crisp raster is as quick as any
    if (!bytes || r.w * r.h <= kQuickArea) return Remember(r.key, Rasterise(s, r));  // (reports a missing file)
    if (!worker->InFlight(r.key)) worker->Submit({r.key, r.path, bytes, r.w, r.h});
    CachedTexture* best = nullptr;
    std::string prefix = "svg:" + r.path + "@";
    for (auto& [key, t] : textures)
      if (key.compare(0, prefix.size(), prefix) == 0 && (!best || t.w * t.h > best->w * best->h)) best = &t;
    if (best) {
      best->lastUsed = frame;
      return best;
    }
    // Small enough to take a millisecond or two; a frame or two of softness, then crisp.
    constexpr float kQuickPixels = 40000;
    float k = std::min(0.5f, std::sqrt(kQuickPixels / (static_cast<float>(r.w) * r.h)));
    SpriteRaster quick = r;
    quick.w = std::max(1, static_cast<int>(r.w * k));
    quick.h = std::max(1, static_cast<int>(r.h * k));
    quick.key = prefix + std::to_string(quick.w) + "x" + std::to_string(quick.h);
    if (CachedTexture* t = Find(quick.key)) return t;
    return Remember(quick.key, TrimPartialEdge(Rasterise(s, quick)));
  }

  // An SVG rasterised at a size that is not a whole multiple of its own leaves its last column
  // or row partly covered; on an otherwise opaque raster that edge alone would make every
  // draw of it blend (a full-screen background: ~2.5 ms of the first frame in software). The
  // stand-in loses that sliver instead: under 1 % of its width, for the frames before the
  // crisp raster. Takes and returns an owned surface.
  static SDL_Surface* TrimPartialEdge(SDL_Surface* s) {
    if (!s || !s->format->Amask || s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s) || s->w < 8 || s->h < 8) return s;
    const Uint32 full = s->format->Amask;
    auto at = [s](int x, int y) { return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x]; };
    for (int y = 0; y < s->h - 1; ++y)
      for (int x = 0; x < s->w - 1; ++x)
        if ((at(x, y) & full) != full) return s;  // transparent inside: drawn blended anyway
    bool lastColumn = false, lastRow = false;
    for (int y = 0; y < s->h; ++y) lastColumn |= (at(s->w - 1, y) & full) != full;
    for (int x = 0; x < s->w; ++x) lastRow |= (at(x, s->h - 1) & full) != full;
    if (!lastColumn && !lastRow) return s;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, s->w - lastColumn, s->h - lastRow, 32, s->format->format);
    if (!out) return s;
    for (int y = 0; y < out->h; ++y)
      std::memcpy(static_cast<Uint8*>(out->pixels) + y * out->pitch, static_cast<const Uint8*>(s->pixels) + y * s->pitch,
                  static_cast<size_t>(out->w) * 4);
    SDL_FreeSurface(s);
    return out;
  }

  // Crisp rasters finished by the worker become textures here, on the rendering thread.
  void CollectRasters() {
    if (!worker) return;
    for (RasterWorker::Result& res : worker->TakeResults()) {
      if (!res.surface) continue;
      stats.svgRasterised++;
      Remember(res.key, res.surface);
    }
  }

  static size_t SurfaceBytes(const SDL_Surface* sf) { return static_cast<size_t>(sf->pitch) * sf->h; }

  // The raster on the CPU, for effects drawn into pixels (radial fills); cached like textures.
  SDL_Surface* SpriteSurface(const SpriteData& s, float pxW, float pxH) {
    SpriteRaster r = RasterFor(s, pxW, pxH);
    if (auto it = surfaces.find(r.key); it != surfaces.end()) {
      it->second.lastUsed = frame;
      return it->second.surface;
    }
    SDL_Surface* raw = Rasterise(s, r);
    if (!raw) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!argb) return nullptr;
    surfaces[r.key] = CachedSurface{argb, frame};
    surfaceBytes += SurfaceBytes(argb);
    return argb;
  }

  // ---- drawing primitives ----

  void Record(const CachedTexture& tex, const SDL_Rect& src, const SDL_FRect& dst, double angle, int flip, Color c,
              bool blend) {
    DrawCmd d;
    d.texture = tex.texture;
    d.serial = tex.serial;
    d.src = src;
    d.dst = dst;
    d.angle = angle;
    d.flip = flip;
    d.r = ToByte(c.r);
    d.g = ToByte(c.g);
    d.b = ToByte(c.b);
    d.a = ToByte(c.a);
    d.blend = blend;
    cmds.push_back(d);
  }

  // Sends a recorded frame to SDL.
  // Copies that a later opaque, straight, unblended copy hides entirely are not sent: the
  // loading screen's backdrop lies under its panel's own sky, two full-screen copies where one
  // shows. Only covers of at least a quarter of the output are looked for, so this stays a
  // few comparisons a draw.
  static std::vector<bool> HiddenCopies(const std::vector<DrawCmd>& frameCmds) {
    std::vector<bool> hidden(frameCmds.size(), false);
    if (frameCmds.empty() || frameCmds[0].kind != DrawCmd::Kind::Clear) return hidden;
    const float bigArea = static_cast<float>(frameCmds[0].src.w) * frameCmds[0].src.h / 4;
    // The part of the output each copy can touch: its rectangle inside the clip of its time.
    std::vector<SDL_FRect> reach(frameCmds.size());
    std::optional<SDL_FRect> clip;
    for (size_t i = 0; i < frameCmds.size(); ++i) {
      const DrawCmd& d = frameCmds[i];
      if (d.kind == DrawCmd::Kind::Clear) clip.reset();
      if (d.kind == DrawCmd::Kind::Clip) clip = SDL_FRect{float(d.src.x), float(d.src.y), float(d.src.w), float(d.src.h)};
      if (d.kind != DrawCmd::Kind::Copy) continue;
      SDL_FRect r = d.dst;
      if (d.angle != 0) {  // a turned quad reaches past its own rectangle: it may only be hidden by the whole output
        const float len = std::sqrt(r.w * r.w + r.h * r.h);
        r = {r.x + r.w / 2 - len / 2, r.y + r.h / 2 - len / 2, len, len};
      }
      if (clip) {
        SDL_FRect cut;
        r = SDL_IntersectFRect(&r, &*clip, &cut) ? cut : SDL_FRect{r.x, r.y, 0, 0};
      }
      reach[i] = r;
    }
    std::vector<SDL_FRect> covers;  // opaque copies after the one looked at
    for (size_t i = frameCmds.size(); i-- > 0;) {
      const DrawCmd& d = frameCmds[i];
      if (d.kind != DrawCmd::Kind::Copy) continue;
      const SDL_FRect& r = reach[i];
      for (const SDL_FRect& c : covers)
        if (r.x >= c.x && r.y >= c.y && r.x + r.w <= c.x + c.w && r.y + r.h <= c.y + c.h) {
          hidden[i] = true;
          break;
        }
      if (!hidden[i] && !d.blend && d.angle == 0 && r.w * r.h >= bigArea) covers.push_back(r);
    }
    return hidden;
  }

  void Send(const std::vector<DrawCmd>& frameCmds) {
    const std::vector<bool> hidden = HiddenCopies(frameCmds);
    for (size_t i = 0; i < frameCmds.size(); ++i) {
      const DrawCmd& d = frameCmds[i];
      if (hidden[i]) continue;
      switch (d.kind) {
        case DrawCmd::Kind::Clear:
          SDL_RenderSetClipRect(sdl, nullptr);
          SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
          SDL_SetRenderDrawColor(sdl, d.r, d.g, d.b, 255);
          SDL_RenderClear(sdl);
          break;
        case DrawCmd::Kind::Clip: SDL_RenderSetClipRect(sdl, &d.src); break;
        case DrawCmd::Kind::Copy:
          SDL_SetTextureColorMod(d.texture, d.r, d.g, d.b);
          SDL_SetTextureAlphaMod(d.texture, d.a);
          SDL_SetTextureBlendMode(d.texture, d.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
          if (d.angle == 0 && d.flip == 0)
            SDL_RenderCopyF(sdl, d.texture, &d.src, &d.dst);
          else
            SDL_RenderCopyExF(sdl, d.texture, &d.src, &d.dst, d.angle, nullptr, static_cast<SDL_RendererFlip>(d.flip));
          break;
      }
    }
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_RenderFlush(sdl);
  }

  // Draws the `src` part of a texture onto the local rectangle `local`, mapped by T (local ->
  // output pixels). Handles rotation and mirroring; axis-aligned quads snap to whole pixels so
  // edges stay crisp and neighbouring slices meet without seams.
  void Quad(const CachedTexture& tex, SDL_Rect src, Rect local, const Affine& T, Color c, bool flipX = false,
            bool flipY = false) {
    if (c.a <= 0.002f || src.w <= 0 || src.h <= 0) return;
    Vec2 ex = T.ApplyVector({local.w, 0}), ey = T.ApplyVector({0, local.h});
    float w = ex.Length(), h = ey.Length();
    if (w < 0.01f || h < 0.01f) return;
    Vec2 centre = T.Apply(local.Center());
    Vec2 u = ex / w;
    Vec2 down{-u.y, u.x};
    bool vflip = (ey.x * down.x + ey.y * down.y) > 0;  // local up runs along texture-down: mirrored
    bool hflip = local.w < 0;
    if (flipX) hflip = !hflip;
    if (flipY) vflip = !vflip;
    double angle = std::atan2(u.y, u.x) * kRad2Deg;
    if (std::fabs(std::fabs(angle) - 180) < 0.01) {  // half a turn is both flips: drawn straight
      angle = 0;
      hflip = !hflip;
      vflip = !vflip;
    }
    bool straight = std::fabs(angle) < 0.01;
    // Opaque art drawn straight needs no blending (several times faster in software); rotated,
    // its corners are transparent, so it blends like everything else.
    bool blend = !(tex.opaque && straight && c.a >= 0.999f);
    int flip = (hflip ? SDL_FLIP_HORIZONTAL : 0) | (vflip ? SDL_FLIP_VERTICAL : 0);
    stats.drawCalls++;
    if (straight) {
      float x0 = Round(centre.x - w / 2), x1 = Round(centre.x + w / 2);
      float y0 = Round(centre.y - h / 2), y1 = Round(centre.y + h / 2);
      if (x1 <= x0 || y1 <= y0) return;
      Record(tex, src, SDL_FRect{x0, y0, x1 - x0, y1 - y0}, 0, flip, c, blend);
      return;
    }
    Record(tex, src, SDL_FRect{centre.x - w / 2, centre.y - h / 2, w, h}, angle, flip, c, blend);
  }

  static SDL_Rect Whole(const CachedTexture& t) { return {0, 0, t.w, t.h}; }

  // A sprite (or a plain rectangle when null) over `local`.
  // The texture to draw a sprite (null: a plain rectangle) with at pxW x pxH output pixels. A
  // sprite whose file is missing draws as a magenta rectangle, tinted into `c`.
  CachedTexture* TextureFor(const SpriteData* s, float pxW, float pxH, Color& c) {
    CachedTexture* tex = s ? SpriteTexture(*s, pxW, pxH) : White();
    if ((s && IsPlaceholder(*s)) || !tex) c = Multiply(c, kPlaceholder);
    return tex ? tex : White();
  }

  void DrawSprite(const SpriteData* s, Rect local, const Affine& T, Color c, bool flipX = false, bool flipY = false) {
    Vec2 px{T.ApplyVector({local.w, 0}).Length(), T.ApplyVector({0, local.h}).Length()};
    if (s && s->kind == SpriteData::Kind::RoundedRect && DrawRoundedSliced(*s, local, T, c, px)) return;
    if (CachedTexture* tex = TextureFor(s, px.x, px.y, c)) Quad(*tex, Whole(*tex), local, T, c, flipX, flipY);
  }

  // A big rounded rectangle is drawn as nine slices of a small raster (its corners, a one-pixel
  // middle) instead of a raster of its whole size: a 540 x 720 panel with 43 px corners is 33 KB
  // instead of 1.5 MB, and a popup scaling in makes no big rasters at all. The corners are the
  // same pixels as a whole-size raster's (same radius, same anti-aliasing); edges and middle are
  // flat.
  // False for small ones, which keep one texture and one copy.
  bool DrawRoundedSliced(const SpriteData& s, Rect local, const Affine& T, Color c, Vec2 px) {
    constexpr float kSliceArea = 96 * 96;  // below this a whole raster costs little
    if (px.x * px.y < kSliceArea || local.w == 0 || local.h == 0) return false;
    float scale = std::min(px.x / std::max(1.0f, s.pixelSize.x), px.y / std::max(1.0f, s.pixelSize.y));
    int rad = static_cast<int>(Round(s.cornerRadius * scale));
    const int corner = rad + 2, n = 2 * corner + 1;
    float kx = px.x / std::fabs(local.w), ky = px.y / std::fabs(local.h);
    float cw = corner / kx, ch = corner / ky;
    if (2 * cw >= std::fabs(local.w) || 2 * ch >= std::fabs(local.h)) return false;
    std::string key = "rr:" + std::to_string(n) + "x" + std::to_string(n) + "r" + std::to_string(rad);
    CachedTexture* tex = Find(key);
    if (!tex) {
      stats.shapesRasterised++;
      tex = Remember(key, RasteriseRoundedRect(n, n, static_cast<float>(rad)));
    }
    if (!tex) return false;
    Rect r = local;
    if (r.w < 0) { r.x += r.w; r.w = -r.w; }
    if (r.h < 0) { r.y += r.h; r.h = -r.h; }
    float xs[4] = {r.x, r.x + cw, r.x + r.w - cw, r.x + r.w};
    float ys[4] = {r.y, r.y + ch, r.y + r.h - ch, r.y + r.h};  // local, bottom to top
    int us[4] = {0, corner, corner + 1, n};
    int vs[4] = {n, corner + 1, corner, 0};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        Rect part{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
        SDL_Rect src{us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]};
        Quad(*tex, src, part, T, c);
      }
    return true;
  }

  // Sprites::FromFile returns a solid rectangle that keeps the path when the file is missing.
  static bool IsPlaceholder(const SpriteData& s) { return s.kind == SpriteData::Kind::SolidRect && !s.path.empty(); }

  // ---- images ----

  void DrawImage(Image& img, SceneObject& obj, const Affine& T, float alpha) {
    Color c = img.color;
    if (auto* b = obj.GetComponent<Button>(); b && !b->interactable) c = Multiply(c, b->disabledTint);
    c.a *= alpha;
    if (c.a <= 0.002f) return;
    Rect r = obj.LocalRect();
    const SpriteData* s = img.sprite.get();
    if (img.preserveAspect && s && img.type != Image::Type::Sliced && s->pixelSize.x > 0 && s->pixelSize.y > 0)
      r = FitAspect(r, s->pixelSize.x / s->pixelSize.y);
    switch (img.type) {
      case Image::Type::Simple: DrawSprite(s, r, T, c); break;
      case Image::Type::Sliced: DrawSliced(s, r, T, c); break;
      case Image::Type::Filled: DrawFilled(img, s, r, T, c); break;
    }
  }

  static Rect FitAspect(Rect r, float aspect) {
    if (r.w <= 0 || r.h <= 0) return r;
    if (r.w / r.h > aspect) {
      float w = r.h * aspect;
      return {r.x + (r.w - w) / 2, r.y, w, r.h};
    }
    float h = r.w / aspect;
    return {r.x, r.y + (r.h - h) / 2, r.w, h};
  }

  // Nine-slice: corners keep their size, edges stretch one way, the centre both ways. Borders
  // are natural pixels of the sprite, shown at one canvas unit per pixel (at 100 pixels per
  // unit). A rounded rectangle without borders slices at its corner radius.
  void DrawSliced(const SpriteData* s, Rect r, const Affine& T, Color c) {
    if (!s) return DrawSprite(s, r, T, c);
    float L = s->borderLeft, B = s->borderBottom, R = s->borderRight, Tp = s->borderTop;
    if (s->kind == SpriteData::Kind::RoundedRect && L + B + R + Tp <= 0) L = B = R = Tp = s->cornerRadius;
    if (L + B + R + Tp <= 0 || s->kind == SpriteData::Kind::SolidRect) return DrawSprite(s, r, T, c);
    float unitsPerPixel = 100.0f / std::max(0.01f, s->pixelsPerUnit);
    // The texture is the whole sprite at its natural size, in output pixels.
    float kx = T.ApplyVector({1, 0}).Length() * unitsPerPixel, ky = T.ApplyVector({0, 1}).Length() * unitsPerPixel;
    CachedTexture* tex = SpriteTexture(*s, s->pixelSize.x * kx, s->pixelSize.y * ky);
    if (!tex) return DrawSprite(nullptr, r, T, Multiply(c, kPlaceholder));  // the file failed to load
    float lw = L * unitsPerPixel, rw = R * unitsPerPixel, bh = B * unitsPerPixel, th = Tp * unitsPerPixel;
    if (lw + rw > r.w && lw + rw > 0) { float k = r.w / (lw + rw); lw *= k; rw *= k; }
    if (bh + th > r.h && bh + th > 0) { float k = r.h / (bh + th); bh *= k; th *= k; }
    float sx = tex->w / std::max(1.0f, s->pixelSize.x), sy = tex->h / std::max(1.0f, s->pixelSize.y);
    float xs[4] = {r.x, r.x + lw, r.x + r.w - rw, r.x + r.w};
    float ys[4] = {r.y, r.y + bh, r.y + r.h - th, r.y + r.h};  // local, bottom to top
    int us[4] = {0, static_cast<int>(Round(L * sx)), tex->w - static_cast<int>(Round(R * sx)), tex->w};
    int vs[4] = {tex->h, tex->h - static_cast<int>(Round(B * sy)), static_cast<int>(Round(Tp * sy)), 0};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        Rect part{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
        SDL_Rect src{us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]};
        if (part.w <= 0 || part.h <= 0) continue;
        Quad(*tex, src, part, T, c);
      }
  }

  void DrawFilled(Image& img, const SpriteData* s, Rect r, const Affine& T, Color c) {
    float f = Clamp01(img.fillAmount);
    if (f <= 0) return;
    Vec2 px{T.ApplyVector({r.w, 0}).Length(), T.ApplyVector({0, r.h}).Length()};
    CachedTexture* tex = TextureFor(s, px.x, px.y, c);
    if (!tex) return;
    if (img.fillMethod == Image::FillMethod::Radial360) return DrawRadial(img, s, r, T, c, f);
    SDL_Rect src = Whole(*tex);
    Rect part = r;
    if (img.fillMethod == Image::FillMethod::Horizontal) {
      part.w = r.w * f;
      int sw = static_cast<int>(Round(tex->w * f));
      if (img.fillOrigin == 1) {
        part.x = r.x + r.w - part.w;
        src.x = tex->w - sw;
      }
      src.w = sw;
    } else {
      part.h = r.h * f;
      int sh = static_cast<int>(Round(tex->h * f));
      if (img.fillOrigin == 1) part.y = r.y + r.h - part.h;  // from the top: the texture's first rows
      else src.y = tex->h - sh;                              // from the bottom: its last rows
      src.h = sh;
    }
    Quad(*tex, src, part, T, c);
  }

  // A pie of the image, origin 0 top, 1 right, 2 bottom, 3 left. The pie is cut into the
  // sprite's pixels on the CPU rather than drawn as a textured triangle fan: SDL's software
  // renderer (headless pictures, the dummy driver) warps textures on large triangles by a few
  // pixels. One texture per image is kept and refilled only when the amount changes; a 200 px
  // pie costs about 0.1 ms to cut.
  void DrawRadial(Image& img, const SpriteData* s, Rect r, const Affine& T, Color c, float f) {
    if (f >= 1) return DrawSprite(s, r, T, c);
    Vec2 px{T.ApplyVector({r.w, 0}).Length(), T.ApplyVector({0, r.h}).Length()};
    SpriteData plain;
    const SpriteData& sprite = s ? *s : plain;
    if (IsPlaceholder(sprite)) c = Multiply(c, kPlaceholder);
    SDL_Surface* src = SpriteSurface(sprite, px.x, px.y);
    if (!src) return DrawSprite(nullptr, r, T, Multiply(c, kPlaceholder));
    int origin = std::clamp(img.fillOrigin, 0, 3);
    std::ostringstream k;
    k << "radial:" << static_cast<const void*>(&img) << ":" << RasterFor(sprite, px.x, px.y).key << ":" << origin
      << (img.fillClockwise ? "cw" : "ccw");
    std::string key = k.str();
    CachedTexture* tex = Find(key);
    if (!tex || tex->w != src->w || tex->h != src->h) {
      SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, src->w, src->h);
      if (!t) return;
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
      if (tex) {
        SDL_DestroyTexture(tex->texture);
        stats.textureBytes -= tex->bytes;
      }
      textures[key] = CachedTexture{t, src->w, src->h, static_cast<size_t>(src->w) * src->h * 4, frame, -1, false, 0};
      tex = &textures[key];
      stats.textureBytes += tex->bytes;
      stats.textures = textures.size();
    }
    if (tex->fill != f) {
      CutPie(src, origin, img.fillClockwise, f, pieScratch);
      SDL_UpdateTexture(tex->texture, nullptr, pieScratch.data(), src->w * 4);
      tex->fill = f;
      tex->serial = nextSerial++;
    }
    Quad(*tex, Whole(*tex), r, T, c);
  }

  // Copies `src` into `out` keeping only the pie: `f` of a full turn from the origin. Edges
  // are anti-aliased by the distance to the two cut lines.
  static void CutPie(SDL_Surface* src, int origin, bool clockwise, float f, std::vector<Uint32>& out) {
    static constexpr float kOrigins[4] = {90, 0, 270, 180};
    float a0 = kOrigins[origin] * kDeg2Rad, a1 = a0 + (clockwise ? -1 : 1) * f * 2 * kPi;
    Vec2 s{std::cos(a0), std::sin(a0)}, e{std::cos(a1), std::sin(a1)};
    float sign = clockwise ? -1.0f : 1.0f;
    bool wide = f > 0.5f;  // more than half a turn: the union of two half-planes, not their meet
    int w = src->w, h = src->h;
    out.resize(static_cast<size_t>(w) * h);
    float cx = w / 2.0f, cy = h / 2.0f;
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
      float py = cy - (y + 0.5f);  // y up
      for (int x = 0; x < w; ++x) {
        float pxl = x + 0.5f - cx;
        float ds = sign * (s.x * py - s.y * pxl);   // inside the start line
        float de = -sign * (e.x * py - e.y * pxl);  // inside the end line
        float cs = std::clamp(0.5f + ds, 0.0f, 1.0f), ce = std::clamp(0.5f + de, 0.0f, 1.0f);
        float cover = wide ? std::max(cs, ce) : std::min(cs, ce);
        Uint32 p = row[x];
        auto a = static_cast<Uint32>(std::lround(((p >> 24) & 0xff) * cover));
        out[static_cast<size_t>(y) * w + x] = (a << 24) | (p & 0xffffffu);
      }
    }
  }

  // ---- fonts and text ----

  std::string FontPath(const std::string& requested, bool bold) {
    if (requested.empty()) {
      std::string file = bold ? kDefaultBoldFont : kDefaultFont;
      std::string inAssets = Sprites::AssetDir() + "/fonts/" + file;
      if (std::filesystem::exists(inAssets)) return inAssets;
      return std::string(kSystemFontDir) + file;
    }
    if (requested.front() == '/') return requested;
    std::string direct = Sprites::AssetDir() + "/" + requested;
    if (std::filesystem::exists(direct)) return direct;
    return Sprites::AssetDir() + "/fonts/" + requested;
  }

  // A font at a pixel size (SDL_ttf sizes are points at 72 dpi, so points == pixels).
  TTF_Font* Font(const std::string& requested, bool bold, int px, int outline = 0) {
    if (!ttfReady) return nullptr;
    px = std::clamp(px, 1, 1024);
    std::string key = requested + "|" + (bold ? "b" : "r") + "|" + std::to_string(px) + "|" + std::to_string(outline);
    if (auto it = fonts.find(key); it != fonts.end()) {
      it->second.lastUsed = frame;
      return it->second.font;
    }
    std::string path = FontPath(requested, bold);
    auto bytes = Bytes(path);
    bool synthBold = bold && !requested.empty();
    if (!bytes && !requested.empty()) {
      ReportOnce("font:" + path, "renderer: font " + requested + " not found; using the default font");
      return Font("", bold, px, outline);
    }
    if (!bytes) {
      ReportOnce("font:" + path, "renderer: default font " + path + " not found; labels will not be drawn");
      return nullptr;
    }
    TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, px);
    if (!f) {
      ReportOnce("font:" + path, "renderer: cannot open font " + path + " (" + TTF_GetError() + ")");
      return nullptr;
    }
    stats.fontsOpened++;
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (synthBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    if (outline > 0) TTF_SetFontOutline(f, outline);
    fonts[key] = CachedFont{f, frame};
    return f;
  }

  static int Px(float size) { return std::max(1, static_cast<int>(Round(size))); }

  TTF_Font* FontFor(const TextStyle& s) { return Font(labelFont, s.bold, Px(s.size)); }

  float Width(const TextStyle& style, std::string_view text) override {
    TTF_Font* f = FontFor(style);
    if (!f || text.empty()) return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(f, std::string(text).c_str(), &w, &h);
    return static_cast<float>(w);
  }

  FontMetrics Metrics(const TextStyle& style) override {
    TTF_Font* f = FontFor(style);
    if (!f) return {style.size * 0.8f, style.size * 0.2f, style.size * 1.2f};
    return {static_cast<float>(TTF_FontAscent(f)), static_cast<float>(-TTF_FontDescent(f)),
            static_cast<float>(TTF_FontLineSkip(f))};
  }

  float SpriteWidth(const std::string& name, float height) override {
    ::ws::Sprite s = Label::InlineSprite(name);
    if (!s || s->pixelSize.y <= 0) return height;
    return height * s->pixelSize.x / s->pixelSize.y;
  }

  CachedTexture* TextTexture(const TextStyle& s, const std::string& text, int outline) {
    int px = Px(s.size);
    std::string key = "text:" + labelFont + "|" + (s.bold ? "b" : "r") + "|" + std::to_string(px) + "|" +
                      std::to_string(outline) + "|" + text;
    if (auto* t = Find(key)) return t;
    TTF_Font* f = Font(labelFont, s.bold, px, outline);
    if (!f) return nullptr;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    stats.textRendered++;
    if (!surface) return nullptr;
    return Remember(key, surface);
  }

  std::vector<TextPiece> Scaled(const std::vector<TextPiece>& pieces, float k) {
    std::vector<TextPiece> out = pieces;
    for (auto& p : out) p.style.size *= k;
    return out;
  }

  // Lays the label out at pixel scale k (font pixels per label unit), shrinking to fit the
  // box when asked: the largest whole font size that fits, found by bisection.
  CachedLayout LayoutLabel(const Label& label, const std::vector<TextPiece>& pieces, const TextStyle& base, float k,
                           float boxW, float boxH) {
    float wrapW = label.wrap ? boxW : 0;
    TextStyle pxBase = base;
    pxBase.size = base.size * k;
    TextLayout full = LayoutText(Scaled(pieces, k), pxBase, *this, wrapW);
    if (!label.autoShrink || full.Fits(boxW, boxH)) return {std::move(full), k, frame};
    const int fullPx = Px(base.size * k);
    auto layoutAt = [&](int px) {
      float km = k * static_cast<float>(px) / static_cast<float>(fullPx);
      TextStyle b = base;
      b.size = base.size * km;
      return CachedLayout{LayoutText(Scaled(pieces, km), b, *this, wrapW), km, frame};
    };
    // Smallest size we go down to; below it the text overflows rather than vanish.
    int lo = std::max(1, std::min(fullPx, 6)), hi = fullPx;
    CachedLayout best = layoutAt(lo);
    while (hi - lo > 1) {
      int mid = (lo + hi) / 2;
      CachedLayout trial = layoutAt(mid);
      if (trial.layout.Fits(boxW, boxH)) {
        lo = mid;
        best = std::move(trial);
      } else {
        hi = mid;
      }
    }
    return best;
  }

  void DrawLabel(Label& label, SceneObject& obj, const Affine& T, float alpha) {
    Color c = label.color;
    c.a *= alpha;
    if (c.a <= 0.002f || label.text.empty() || !ttfReady) return;
    float kx = T.ApplyVector({1, 0}).Length(), ky = T.ApplyVector({0, 1}).Length();
    if (kx < 1e-4f || ky < 1e-4f) return;
    if (animating && label.fontSize > 0) {
      // Laid out and rendered at the font's size class, the quads scaled back down to the size
      // seen: a growing label opens a font per class, not per frame.
      float px = label.fontSize * ky;
      float k = static_cast<float>(SizeClass(px)) / px;
      kx *= k;
      ky *= k;
    }
    Rect r = obj.LocalRect();
    float boxW = r.w * kx, boxH = r.h * ky;
    labelFont = label.font;
    // Tags replace the colour; the label's own alpha (and fades) multiply every run.
    TextStyle base{label.color.WithAlpha(1), label.bold, label.fontSize};

    std::ostringstream sig;
    sig << label.text << '\x1f' << label.fontSize << '|' << label.bold << label.richText << label.wrap << label.autoShrink
        << '|' << label.font << '|' << static_cast<int>(label.alignment) << '|' << Round(boxW) << 'x' << Round(boxH) << '|' << ky << '|' << label.color.r << ','
        << label.color.g << ',' << label.color.b << ',' << label.color.a;
    std::string key = sig.str();
    auto it = layouts.find(key);
    if (it == layouts.end()) {
      auto pieces = ParseRichText(label.text, base, label.richText);
      CachedLayout made = LayoutLabel(label, pieces, base, ky, boxW, boxH);
      PlaceText(made.layout, boxW, boxH, label.alignment);
      it = layouts.emplace(key, std::move(made)).first;
    }
    it->second.lastUsed = frame;
    const CachedLayout& laid = it->second;

    // Segment boxes in label-local units: x from the rect's left, y down from its top.
    auto localBox = [&](float x, float y, float w, float h) {
      return Rect{r.x + x / kx, r.y + r.h - (y + h) / ky, w / kx, h / ky};
    };
    int outline = label.outlineWidth > 0 && label.outlineColor.a > 0 ? std::max(1, Px(label.outlineWidth * ky)) : 0;
    if (outline > 0) {
      Color oc = label.outlineColor;
      oc.a *= alpha;
      for (const LaidLine& line : laid.layout.lines)
        for (const LaidSegment& s : line.segments) {
          if (s.isSprite || IsBlank(s.text)) continue;
          if (CachedTexture* t = TextTexture(s.style, s.text, outline)) {
            Color segc = oc;
            segc.a *= label.color.a * s.style.color.a;
            Quad(*t, Whole(*t), localBox(s.x - outline, s.y - outline, static_cast<float>(t->w), static_cast<float>(t->h)), T, segc);
          }
        }
    }
    for (const LaidLine& line : laid.layout.lines)
      for (const LaidSegment& s : line.segments) {
        if (s.isSprite) {
          ::ws::Sprite inl = Label::InlineSprite(s.text);
          if (!inl) {
            ReportOnce("inline:" + s.text, "label: no inline sprite named '" + s.text + "'; leaving a gap");
            continue;
          }
          DrawSprite(inl.get(), localBox(s.x, s.y, s.width, s.height), T, Color{1, 1, 1, c.a});
          continue;
        }
        if (IsBlank(s.text)) continue;
        if (CachedTexture* t = TextTexture(s.style, s.text, 0)) {
          Color segc = s.style.color;
          segc.a *= c.a;
          Quad(*t, Whole(*t), localBox(s.x, s.y, static_cast<float>(t->w), static_cast<float>(t->h)), T, segc);
        }
      }
  }

  static bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char ch) { return ch == ' ' || ch == '\t'; });
  }

  // ---- the frame ----

  bool SetClip(const std::optional<Rect>& clip, const Affine& pass) {
    SDL_Rect want = viewport;
    if (clip) {
      Vec2 a = pass.Apply({clip->x, clip->y}), b = pass.Apply({clip->x + clip->w, clip->y + clip->h});
      int x0 = static_cast<int>(Round(std::min(a.x, b.x))), x1 = static_cast<int>(Round(std::max(a.x, b.x)));
      int y0 = static_cast<int>(Round(std::min(a.y, b.y))), y1 = static_cast<int>(Round(std::max(a.y, b.y)));
      SDL_Rect c{x0, y0, x1 - x0, y1 - y0};
      if (!SDL_IntersectRect(&c, &viewport, &want)) return false;
    }
    if (!currentClip || !SDL_RectEquals(&*currentClip, &want)) {
      DrawCmd d;
      d.kind = DrawCmd::Kind::Clip;
      d.src = want;
      cmds.push_back(d);
      currentClip = want;
    }
    return true;
  }

  // The canvases behind the world are the scene's backdrop. Where the window is wider than the
  // portrait screen they carry on into the bars: copies of the screen's width side by side, every
  // other one mirrored, so the art meets itself without a seam. Pictures only: text would read
  // backwards in a mirrored copy.
  void DrawBackdropIntoBars(const std::vector<CanvasItem>& items, const Affine& canvasPass, int outW, int outH) {
    const float width = box.Width();
    if (items.empty() || box.x < 0.5f || width < 1) return;
    const SDL_Rect screen = viewport;
    for (int side : {-1, 1})
      for (int k = 1; side < 0 ? box.x - (k - 1) * width > 0 : box.x + k * width < outW; ++k) {
        float left = box.x + side * k * width;
        int x0 = std::max(0, static_cast<int>(Round(left))), x1 = std::min(outW, static_cast<int>(Round(left + width)));
        if (side < 0) x1 = std::min(x1, screen.x);
        if (side > 0) x0 = std::max(x0, screen.x + screen.w);
        if (x1 <= x0) continue;
        viewport = {x0, 0, x1 - x0, outH};  // SetClip keeps each copy inside its own strip
        Affine shift{1, 0, 0, 1, side * k * width, 0};
        Affine pass = shift * canvasPass;
        if (k % 2 == 1) {
          float centre = left + width / 2;
          pass = Affine{-1, 0, 0, 1, 2 * centre, 0} * pass;
        }
        for (const CanvasItem& item : items)
          if (!dynamic_cast<Label*>(item.drawable)) DrawItem(item, pass);
      }
    viewport = screen;
  }

  void DrawItem(const CanvasItem& item, const Affine& pass) {
    if (item.alpha <= 0.002f) return;
    Component* d = item.drawable;
    SceneObject& obj = *item.object;
    Affine T = pass * obj.LocalToWorld();
    if (!SetClip(item.clip, pass)) return;
    animating = SizeChanging(*item.drawable, obj, T);
    anyAnimating = anyAnimating || animating;
    if (auto* sr = dynamic_cast<SpriteRenderer*>(d)) {
      Color c = sr->color;
      c.a *= item.alpha;
      Vec2 size = sr->DrawSize();
      DrawSprite(sr->sprite.get(), Rect{-size.x / 2, -size.y / 2, size.x, size.y}, T, c, sr->flipX, sr->flipY);
    } else if (auto* img = dynamic_cast<Image*>(d)) {
      DrawImage(*img, obj, T, item.alpha);
    } else if (auto* label = dynamic_cast<Label*>(d)) {
      DrawLabel(*label, obj, T, item.alpha);
    }
  }

  // Whether the drawable's size in output pixels differs from the engine frame before (drawn
  // then too). A first sight, or a draw after frames that were not drawn (headless pictures), is
  // at rest: exact rasters. A second draw in one frame (CaptureWorld) keeps the frame's answer.
  bool SizeChanging(const Component& drawable, const SceneObject& obj, const Affine& T) {
    Rect rect = obj.LocalRect();
    Vec2 size{rect.w, rect.h};
    if (auto* sr = dynamic_cast<const SpriteRenderer*>(&drawable)) size = sr->DrawSize();
    float w = T.ApplyVector({size.x, 0}).Length(), h = T.ApplyVector({0, size.y}).Length();
    const long long now = engine.FrameNumber();
    auto [it, first] = seen.try_emplace(&drawable);
    SeenSize& s = it->second;
    if (!first && s.frame == now) return s.animating;
    bool consecutive = !first && s.frame == now - 1;
    s.animating = consecutive && (std::fabs(w - s.w) > 0.01f || std::fabs(h - s.h) > 0.01f);
    s.frame = now;
    s.w = w;
    s.h = h;
    return s.animating;
  }

  Camera* MainCamera() {
    for (Camera* c : engine.FindObjectsOfType<Camera>())
      if (c->Enabled()) return c;
    return nullptr;
  }

  void Render(bool screenCanvases = true) {
    // The age clock of the caches: one tick a draw, and it keeps up with the engine's frames, so
    // a texture unused while the game stepped without drawing is as old as its time says.
    frame = std::max(frame + 1, engine.FrameNumber());
    stats.frames++;
    CollectRasters();
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(sdl, &outW, &outH) != 0 || outW <= 0 || outH <= 0) return;
    Vec2 screen = engine.ScreenSize();
    box = FitLetterbox(screen, static_cast<float>(outW), static_cast<float>(outH));
    int vx0 = static_cast<int>(Round(box.x)), vy0 = static_cast<int>(Round(box.y));
    viewport = {vx0, vy0, static_cast<int>(Round(box.x + box.Width())) - vx0, static_cast<int>(Round(box.y + box.Height())) - vy0};
    Camera* cam = MainCamera();
    Color bg = cam ? cam->backgroundColor : Camera{}.backgroundColor;

    currentClip.reset();
    cmds.clear();
    // The whole output, bars included, takes the camera's background; the backdrop then reaches
    // into the bars too, so a landscape or fullscreen window shows the scene's art, not black.
    DrawCmd clear;
    clear.kind = DrawCmd::Kind::Clear;
    clear.src = {0, 0, outW, outH};
    clear.r = ToByte(bg.r);
    clear.g = ToByte(bg.g);
    clear.b = ToByte(bg.b);
    cmds.push_back(clear);

    CollectDrawList(engine, list);
    anyAnimating = false;
    float s = box.scale;
    Affine canvasPass{s, 0, 0, -s, box.x + screen.x / 2 * s, box.y + screen.y / 2 * s};
    DrawBackdropIntoBars(list.behindWorld, canvasPass, outW, outH);
    for (const CanvasItem& item : list.behindWorld) DrawItem(item, canvasPass);
    if (cam) {
      float upp = screen.y > 0 ? 2 * cam->orthographicSize / screen.y : 1;
      float k = s / upp;
      Vec3 p = cam->Object().Position();
      Affine worldPass{k, 0, 0, -k, box.x + screen.x / 2 * s - p.x * k, box.y + screen.y / 2 * s + p.y * k};
      for (const CanvasItem& item : list.world) DrawItem(item, worldPass);
    }
    if (screenCanvases)
      for (const CanvasItem& item : list.overlay) DrawItem(item, canvasPass);
    currentClip.reset();
    animating = false;
    // Something was drawn at a size class: the frame after it stops is drawn exact, even when
    // nothing else asks for one.
    if (anyAnimating) engine.MarkDirty();
    const bool repaint = engine.TakeRepaint() || sentStale || !skipUnchanged;
    if (repaint || cmds != sentCmds) {
      Send(cmds);
      std::swap(cmds, sentCmds);
      sentStale = false;
      drawn = true;
    } else {
      stats.framesUnchanged++;  // the output already shows this frame: nothing sent, nothing to present
    }
    if (!pixelOwners.empty()) DropOrphanedPixels();
    if (frame - lastEvict >= kEvictEvery || OverBudget()) {
      lastEvict = frame;
      Evict();
    }
  }

  bool OverBudget() const {
    return stats.textureBytes > kTextureBudget || textures.size() > kMaxTextures || fonts.size() > kMaxFonts ||
           layouts.size() > kMaxLayouts || surfaceBytes > kSurfaceBudget;
  }

  // Keys of a cache, least recently used first, leaving out what this frame used.
  template <typename Map>
  std::vector<std::string> OldestFirst(const Map& m) const {
    std::vector<std::pair<long long, std::string>> byAge;
    for (auto& [k, v] : m)
      if (v.lastUsed < frame) byAge.emplace_back(v.lastUsed, k);
    std::sort(byAge.begin(), byAge.end());
    std::vector<std::string> keys;
    for (auto& [used, k] : byAge) keys.push_back(k);
    return keys;
  }

  void DropTexture(const std::string& key) {
    auto it = textures.find(key);
    if (it == textures.end() || key == "white") return;
    stats.textureBytes -= it->second.bytes;
    SDL_DestroyTexture(it->second.texture);
    textures.erase(it);
  }

  void DropSurface(const std::string& key) {
    auto it = surfaces.find(key);
    if (it == surfaces.end()) return;
    surfaceBytes -= SurfaceBytes(it->second.surface);
    SDL_FreeSurface(it->second.surface);
    surfaces.erase(it);
  }

  void DropFont(const std::string& key) {
    auto it = fonts.find(key);
    if (it == fonts.end()) return;
    TTF_CloseFont(it->second.font);
    fonts.erase(it);
  }

  // Least recently used first until every cache is within its bounds.
  void EvictOverBudget() {
    if (stats.textureBytes > kTextureBudget || textures.size() > kMaxTextures)
      for (const std::string& k : OldestFirst(textures)) {
        if (stats.textureBytes <= kTextureBudget && textures.size() <= kMaxTextures) break;
        DropTexture(k);
      }
    if (surfaceBytes > kSurfaceBudget)
      for (const std::string& k : OldestFirst(surfaces)) {
        if (surfaceBytes <= kSurfaceBudget) break;
        DropSurface(k);
      }
    if (fonts.size() > kMaxFonts)
      for (const std::string& k : OldestFirst(fonts)) {
        if (fonts.size() <= kMaxFonts) break;
        DropFont(k);
      }
    if (layouts.size() > kMaxLayouts)
      for (const std::string& k : OldestFirst(layouts)) {
        if (layouts.size() <= kMaxLayouts) break;
        layouts.erase(k);
      }
  }

  void Evict() {
    for (auto it = seen.begin(); it != seen.end();)
      it = frame - it->second.frame > kEvictAfterFrames && engine.FrameNumber() - it->second.frame > kEvictAfterFrames
               ? seen.erase(it)
               : std::next(it);
    for (auto it = textures.begin(); it != textures.end();) {
      if (frame - it->second.lastUsed > kEvictAfterFrames && it->first != "white") {
        stats.textureBytes -= it->second.bytes;
        SDL_DestroyTexture(it->second.texture);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = surfaces.begin(); it != surfaces.end();) {
      if (frame - it->second.lastUsed > kEvictAfterFrames) {
        surfaceBytes -= SurfaceBytes(it->second.surface);
        SDL_FreeSurface(it->second.surface);
        it = surfaces.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = fonts.begin(); it != fonts.end();) {
      if (frame - it->second.lastUsed > kEvictAfterFrames) {
        TTF_CloseFont(it->second.font);
        it = fonts.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = layouts.begin(); it != layouts.end();)
      it = frame - it->second.lastUsed > kEvictAfterFrames ? layouts.erase(it) : std::next(it);
    EvictOverBudget();
    stats.textures = textures.size();
    stats.fonts = fonts.size();
    stats.layouts = layouts.size();
  }

  // After a present the output's contents are undefined on some drivers, and a frame that was
  // not sent left them so: reads send the last frame again first.
  void EnsureOutputHoldsFrame() {
    if (!drawn && !sentCmds.empty()) Send(sentCmds);
  }

  Sprite CaptureFrame() {
    EnsureOutputHoldsFrame();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl, &w, &h) != 0 || w <= 0 || h <= 0) {
      Log::Error(std::string("capture: the renderer has no output (") + SDL_GetError() + ")");
      return nullptr;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    if (SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
      Log::Error(std::string("capture: cannot read the frame back (") + SDL_GetError() + ")");
      return nullptr;
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the screen is opaque
    return Sprites::FromPixels(w, h, std::move(rgba));
  }

  bool SavePng(const std::string& path) {
    EnsureOutputHoldsFrame();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl, &w, &h) != 0 || w <= 0 || h <= 0) {
      Log::Error("screenshot " + path + ": the renderer has no output (" + SDL_GetError() + "); nothing written");
      return false;
    }
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
      Log::Error("screenshot " + path + ": out of memory for " + std::to_string(w) + "x" + std::to_string(h));
      return false;
    }
    bool ok = SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
    if (!ok) Log::Error("screenshot " + path + ": cannot read the frame back (" + SDL_GetError() + ")");
    // Written under a temporary name and renamed: a reader never sees half a picture, and a
    // failed write leaves an older file of that name as it was.
    std::string partial = path + ".part";
    if (ok && IMG_SavePNG(shot, partial.c_str()) != 0) {
      Log::Error("screenshot " + path + ": cannot write the PNG (" + IMG_GetError() + ")");
      ok = false;
    }
    SDL_FreeSurface(shot);
    if (ok) {
      std::filesystem::rename(partial, path, ec);
      if (ec) {
        Log::Error("screenshot " + path + ": cannot put the PNG in place (" + ec.message() + ")");
        ok = false;
      }
    }
    if (!ok) std::filesystem::remove(partial, ec);
    return ok;
  }
};

// ---------------------------------------------------------------------------------------------

SdlRenderer::SdlRenderer(Engine& engine, SDL_Renderer* renderer) : impl_(std::make_unique<Impl>(engine, renderer)) {}
SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::Render() { impl_->Render(); }

bool SdlRenderer::TakeFrameDrawn() {
  bool d = impl_->drawn;
  impl_->drawn = false;
  return d;
}

bool SdlRenderer::SavePng(const std::string& path) { return impl_->SavePng(path); }
std::shared_ptr<const SpriteData> SdlRenderer::CaptureFrame() { return impl_->CaptureFrame(); }

std::shared_ptr<const SpriteData> SdlRenderer::CaptureWorld() {
  impl_->Render(false);
  Sprite shot = impl_->CaptureFrame();
  impl_->Render(true);
  return shot;
}
const Letterbox& SdlRenderer::LastLetterbox() const { return impl_->box; }
const SdlRenderer::Stats& SdlRenderer::GetStats() const { return impl_->stats; }
void SdlRenderer::ClearCaches() { impl_->ReleaseAll(); }

void SdlRenderer::Rebind(SDL_Renderer* renderer) {
  impl_->ReleaseAll();
  impl_->sdl = renderer;
}

void SdlRenderer::SetProgressiveRasters(bool on) {
  if (!on) {
    impl_->worker.reset();
    return;
  }
  if (impl_->worker) return;
  Engine* engine = &impl_->engine;
  // Runs on the worker thread: the work queue is the thread-safe way back, and posting wakes an
  // idle window loop so the crisp raster shows without waiting for input.
  impl_->worker = std::make_unique<RasterWorker>([engine] { engine->Work().Post([engine] { engine->RequestRedraw(); }); });
}
void SdlRenderer::SetSkipUnchangedFrames(bool on) { impl_->skipUnchanged = on; }
SDL_Renderer* SdlRenderer::Sdl() const { return impl_->sdl; }

}  // namespace ws
