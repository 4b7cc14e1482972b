// What the renderer's own source files share and nobody else includes: its cache records, the
// size rules, and SdlRenderer::Impl, whose members are defined in Renderer.cpp and in the
// file named after each section below.
#pragma once

#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "engine/render/DrawingLibraries.h"
#include "engine/render/RasterWorker.h"
#include "engine/render/Shapes.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRaycast.h"

namespace ws {
namespace render_detail {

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
constexpr size_t kTrimAfterBytes = 4u << 20;  // released rasters after which the heap is trimmed,
constexpr long long kTrimEvery = 60;           // at most once in this many frames (~1 ms a time)
constexpr size_t kMaxFileSprites = 1024;    // paths of file sprites worked out, ~200 bytes each
constexpr size_t kSurfaceBudget = 8u << 20;   // CPU rasters of radial fills, bytes
constexpr Color kPlaceholder{1, 0, 1, 1};

// Pixel sizes are bucketed so animated sizes reuse rasterisations: exact below 32 px, then
// steps of 1/16 of the power of two below the size, rounded up.
inline int Bucket(float px) {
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
inline int SizeClass(float px) {
  constexpr float kSmallest = 16;
  if (px <= kSmallest) return static_cast<int>(kSmallest);
  float steps = std::ceil(2 * std::log2(px / kSmallest) - 1e-3f);
  int n = static_cast<int>(std::ceil(kSmallest * std::exp2(steps / 2) - 1e-3f));
  return std::clamp(n, 1, kMaxTexturePixels);
}

inline float Round(float v) { return std::floor(v + 0.5f); }

inline Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); }

inline Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The whole file in one read into a string of its size: a font is ~700 KB, and a stream copy
// through a growing buffer cost ~1 ms of the first frame for each of the two the game uses.
inline std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return std::nullopt;
  return bytes;
}

// The default face's file (`assets/fonts/` first, then the system font folders: FontSearch.h).
std::string DefaultFontPath(bool bold);
// A window run reads the default fonts ahead, on a worker while its video starts (~1 ms of its
// first frame); the first renderer to want such a file takes it from here instead of reading it.
void PrefetchFile(const std::string& path);
std::optional<std::string> TakePrefetchedFile(const std::string& path);

inline bool EndsWith(const std::string& s, const char* suffix) {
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
  bool white = false;   // every pixel opaque white: drawn straight as a filled rectangle (Copy)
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
  bool white = false;  // the texture is all opaque white (follows from the serial: not compared)
  // Drawn while its size changes (a pop-in): scaled as it is drawn, not stretched to a texture
  // of its own each frame (RendererDamage.cpp).
  bool transient = false;
  bool operator==(const DrawCmd& o) const {
    return kind == o.kind && serial == o.serial && texture == o.texture && transient == o.transient &&
           SDL_RectEquals(&src, &o.src) &&
           dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w && dst.h == o.dst.h && angle == o.angle &&
           flip == o.flip && r == o.r && g == o.g && b == o.b && a == o.a && blend == o.blend;
  }
};

// A straight copy drawn at another size than its texture's, stretched once into a texture of
// exactly the drawn size (RendererDamage.cpp), keyed by what decides its pixels.
struct ScaledKey {
  uint64_t serial = 0;
  int sx = 0, sy = 0, sw = 0, sh = 0, w = 0, h = 0;
  bool operator==(const ScaledKey&) const = default;
};

struct ScaledKeyHash {
  size_t operator()(const ScaledKey& k) const {
    size_t h = std::hash<uint64_t>()(k.serial);
    for (int v : {k.sx, k.sy, k.sw, k.sh, k.w, k.h}) h = h * 1000003u ^ std::hash<int>()(v);
    return h;
  }
};

struct ScaledCopy {
  SDL_Texture* texture = nullptr;
  size_t bytes = 0;
  long long usedAt = 0;  // the send that last drew or kept it
};

// A copy drawn at a quarter turn or mirrored (angle a whole multiple of 90 degrees), turned once
// into a texture of its own and then drawn straight (RendererDamage.cpp), keyed by what decides
// its pixels and where they land: the source's pixels and part, the drawn size (SDL turns about
// the float rectangle's centre) and the turn.
struct TurnedKey {
  uint64_t serial = 0;
  int sx = 0, sy = 0, sw = 0, sh = 0;
  float w = 0, h = 0;
  double angle = 0;
  int flip = 0;
  bool operator==(const TurnedKey&) const = default;
};

struct TurnedKeyHash {
  size_t operator()(const TurnedKey& k) const {
    size_t h = std::hash<uint64_t>()(k.serial);
    for (int v : {k.sx, k.sy, k.sw, k.sh, k.flip}) h = h * 1000003u ^ std::hash<int>()(v);
    h = h * 1000003u ^ std::hash<float>()(k.w);
    h = h * 1000003u ^ std::hash<float>()(k.h);
    return h * 1000003u ^ std::hash<double>()(k.angle);
  }
};

struct TurnedCopy {
  SDL_Texture* texture = nullptr;  // null: SDL's own turn is drawn (the placement could not be had)
  SDL_Rect at{0, 0, 0, 0};         // where it lands, from the copy's whole-pixel corner
  size_t bytes = 0;
  long long usedAt = 0;            // the send that last drew or kept it
};

// Where SDL's software renderer puts the pixels of a w x h copy drawn at a quarter turn or
// mirrored: turned pixel (x, y) is source pixel (x0 + xx * x + xy * y, y0 + yx * x + yy * y), and
// the turned box lies at `at` from the drawn rectangle's whole-pixel corner. Found once per size
// and turn by drawing a probe (RendererDamage.cpp).
struct TurnPlacement {
  bool ok = false;
  SDL_Rect at{0, 0, 0, 0};
  int x0 = 0, xx = 0, xy = 0, y0 = 0, yx = 0, yy = 0;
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

// A file sprite's path as drawn, by sprite (checked against the sprite's own path, so a new
// sprite at an old address is worked out again).
struct FileSprite {
  std::string path, assetDir, resolved;
  bool svg = false;
  // The cache key of its raster at the size last drawn: a sprite at rest is looked up at one
  // size frame after frame, and building the key cost three strings a draw.
  std::string key;
  int keyW = 0, keyH = 0;
};

// What a label looked like last time; laying out again costs a measure per word.
struct CachedLayout {
  TextLayout layout;
  float pixelScale = 1;  // the font scale the layout was made at (autoShrink may lower it)
  long long lastUsed = 0;
};

}  // namespace render_detail

// The renderer's files read the records and helpers above unqualified.
using namespace render_detail;

struct SdlRenderer::Impl : TextMeasurer {
  Engine& engine;
  SDL_Renderer* sdl;
  bool ttfReady = false;
  std::optional<Uint32> opaqueFormat;  // OpaqueTextureFormat, once found (reset by Rebind)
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
  std::unordered_map<const SpriteData*, FileSprite> fileSprites;
  std::set<std::string> reported;  // problems already logged once
  std::vector<DrawCmd> cmds, sentCmds;  // this frame's steps; the last frame sent to SDL
  // HiddenCopies of cmds and of sentCmds (each frame's worked out once: it is diffed against the
  // next frame too); sentHidden is used only while its size is sentCmds'.
  std::vector<bool> cmdsHidden, sentHidden;
  bool sentStale = true;                // the output may not hold sentCmds (nothing sent yet, caches cleared)
  bool skipUnchanged = true;
  uint64_t nextSerial = 1;
  // Sizes drawables were drawn at, by drawable (the address is only a hint: a new object at an
  // old address is at worst drawn at a size class for one frame).
  std::unordered_map<const Component*, SeenSize> seen;
  bool animating = false;        // the item being drawn changes size this frame
  bool anyAnimating = false;     // some item did: one more frame draws it exact once it stops
  size_t surfaceBytes = 0;
  size_t releasedSinceTrim = 0;  // bytes of rasters freed since the heap was last trimmed
  long long lastTrim = 0;

  // The label being laid out: fonts for the measurer.
  std::string labelFont;

  // Clip state, to avoid resetting the same rect for every item.
  std::optional<SDL_Rect> currentClip;

  // Damage-limited drawing (RendererDamage.cpp): on for SDL's software renderer, whose output
  // keeps its pixels from one frame to the next.
  bool damageLimiting = false;
  std::vector<SDL_Rect> damage;  // what the last frame sent changed; empty: the whole output
  std::unordered_map<ScaledKey, ScaledCopy, ScaledKeyHash> scaled;
  size_t scaledBytes = 0;
  std::unordered_map<TurnedKey, TurnedCopy, TurnedKeyHash> turned;
  size_t turnedBytes = 0;
  bool turnCopies = true;
  // Placements by size and turn (the key's serial and source corner unused): a board's tiles
  // share a handful.
  std::unordered_map<TurnedKey, TurnPlacement, TurnedKeyHash> placements;
  long long sends = 0;

  Impl(Engine& e, SDL_Renderer* r);
  ~Impl() override;
  void ReleaseAll();
  void ReportOnce(const std::string& key, const std::string& message);

  // ---- textures (RendererTextures.cpp) ----

  static bool Opaque(SDL_Surface* s);
  // The format opaque rasters take on the way to a texture: a software window's own (see
  // Remember), else SDL_PIXELFORMAT_UNKNOWN (kept as rasterised). Found at the first texture.
  Uint32 OpaqueTextureFormat();
  static bool AllWhite(SDL_Surface* s);
  CachedTexture* Remember(const std::string& key, SDL_Surface* surface);
  CachedTexture* Find(const std::string& key);
  CachedTexture* White();
  std::shared_ptr<const std::string> Bytes(const std::string& path);
  static std::string AssetPath(const std::string& relative);

  // A sprite's raster at a bucketed size: its cache key and how to make it.
  struct SpriteRaster {
    std::string key;
    int w = 1, h = 1;
    float radius = 0;      // rounded rectangles
    std::string path;      // files
    bool svg = false;
  };

  SpriteRaster RasterFor(const SpriteData& s, float pxW, float pxH);
  SDL_Surface* Rasterise(const SpriteData& s, const SpriteRaster& r);
  static SDL_Surface* PixelSurface(const SpriteData& s, const SpriteRaster& r);
  CachedTexture* SpriteTexture(const SpriteData& s, float pxW, float pxH);
  void DropOrphanedPixels();
  CachedTexture* StandIn(const SpriteData& s, const SpriteRaster& r);
  static SDL_Surface* TrimPartialEdge(SDL_Surface* s);
  void CollectRasters();
  // SVG rasters a frame needs now are made together (RendererTextures.cpp): while a frame is
  // first recorded each one missing is noted instead of made, then all are made at once on a
  // few threads and the frame is recorded again with them (a shop's 44 faces and icons: ~16 ms
  // on one thread).
  struct WantedRaster {
    std::string key, path;
    std::shared_ptr<const std::string> svg;
    int w = 0, h = 0;
    SDL_Surface* surface = nullptr;
    std::string error;  // SDL's error, read on the thread that failed
  };
  bool noteRasters = false;
  std::vector<WantedRaster> wantedRasters;
  size_t wantedFrom = 0;           // the first recording's copies before the first raster noted
  std::vector<DrawCmd> sentAhead;  // those copies, when they were drawn while the rasters were made
  CachedTexture* RasteriseNow(const SpriteData& s, const SpriteRaster& r);
  // Makes the noted rasters; returns how many of `firstRecording`'s commands it drew meanwhile
  // (0: none), which the frame's Send then leaves out.
  size_t RasteriseWanted(const std::vector<DrawCmd>& firstRecording, const std::vector<DrawCmd>& lastSent);

  static size_t SurfaceBytes(const SDL_Surface* sf) { return static_cast<size_t>(sf->pitch) * sf->h; }

  SDL_Surface* SpriteSurface(const SpriteData& s, float pxW, float pxH);

  // ---- drawing primitives (RendererPrimitives.cpp) ----

  void Record(const CachedTexture& tex, const SDL_Rect& src, const SDL_FRect& dst, double angle, int flip, Color c,
              bool blend);
  static std::vector<bool> HiddenCopies(const std::vector<DrawCmd>& frameCmds);
  // Sends a recorded frame: all of it, or (`only` not null) just what lies in those output
  // rectangles, the rest of the output keeping the frame sent before.
  // `from`: the commands before it were drawn already this frame (RasteriseWanted); `more`: the
  // frame's drawing goes on in another Send.
  // `hiddenCmds`: HiddenCopies(frameCmds) when the caller has it already.
  void Send(const std::vector<DrawCmd>& frameCmds, const std::vector<SDL_Rect>* only = nullptr, size_t from = 0,
            bool more = false, const std::vector<bool>* hiddenCmds = nullptr);
  void Copy(const DrawCmd& d, SDL_Texture* stretched, const TurnedCopy* turnedCopy, const SDL_Rect& clip);

  // ---- damage (RendererDamage.cpp) ----

  // `hiddenBefore`, `hiddenAfter`: the frames' HiddenCopies when the caller has them already.
  static bool DamageBetween(const std::vector<DrawCmd>& before, const std::vector<DrawCmd>& after,
                            std::vector<SDL_Rect>& out, const std::vector<bool>* hiddenBefore = nullptr,
                            const std::vector<bool>* hiddenAfter = nullptr);
  static std::vector<SDL_Rect> MergeDamage(std::vector<SDL_Rect> rects, int outW, int outH);
  static SDL_Rect Reach(const DrawCmd& d);
  // A copy drawn at another size than its source rectangle's. Turned and mirrored ones too:
  // SDL would stretch them into a scratch surface on every draw before it turns them.
  static bool NeedsStretch(const DrawCmd& d) {
    return d.src.w != static_cast<int>(d.dst.w) || d.src.h != static_cast<int>(d.dst.h);
  }
  static bool TooBigToStretch(const DrawCmd& d, int outW, int outH);
  // Whether the copy is drawn scaled as it is (not from a stretch, nor filled as a white one);
  // such a copy must be drawn whole or not at all in a frame drawn in part.
  static bool DrawnScaled(const DrawCmd& d, int outW, int outH) {
    return NeedsStretch(d) && !(d.white && d.angle == 0 && d.flip == 0) && (d.transient || TooBigToStretch(d, outW, outH));
  }
  // Whether SDL's own scaled draw of the copy under `clip` has its stretch's pixels: opaque art
  // drawn straight, unblended, untinted and inside its clip (a blended one differs from its
  // stretch blended by up to 2 levels in SDL 2.26, a clipped one more).
  static bool ScalesAsItsStretch(const DrawCmd& d, const SDL_Rect& clip) {
    const SDL_Rect r{static_cast<int>(d.dst.x), static_cast<int>(d.dst.y), static_cast<int>(d.dst.w),
                     static_cast<int>(d.dst.h)};
    return !d.blend && d.r == 255 && d.g == 255 && d.b == 255 && d.a == 255 && d.angle == 0 && d.flip == 0 &&
           r.x >= clip.x && r.y >= clip.y && r.x + r.w <= clip.x + clip.w && r.y + r.h <= clip.y + clip.h;
  }
  SDL_Texture* Stretched(const DrawCmd& d, int outW, int outH, bool make);
  // A copy SDL would turn at each draw by a whole number of quarter turns (mirrors included).
  static bool QuarterTurned(const DrawCmd& d) {
    return (d.angle != 0 || d.flip != 0) && std::fmod(d.angle, 90.0) == 0;
  }
  const TurnedCopy* Turned(const DrawCmd& d, SDL_Texture* stretchedCopy, bool make);
  TurnPlacement PlaceTurn(int w, int h, float dw, float dh, double angle, int flip);
  void DropTurned(bool all);
  void DropStretched();
  void Quad(const CachedTexture& tex, SDL_Rect src, Rect local, const Affine& T, Color c, bool flipX = false,
            bool flipY = false);

  static SDL_Rect Whole(const CachedTexture& t) { return {0, 0, t.w, t.h}; }

  CachedTexture* TextureFor(const SpriteData* s, float pxW, float pxH, Color& c);
  void DrawSprite(const SpriteData* s, Rect local, const Affine& T, Color c, bool flipX = false, bool flipY = false);
  bool DrawRoundedSliced(const SpriteData& s, Rect local, const Affine& T, Color c, Vec2 px);

  // Sprites::FromFile returns a solid rectangle that keeps the path when the file is missing.
  static bool IsPlaceholder(const SpriteData& s) { return s.kind == SpriteData::Kind::SolidRect && !s.path.empty(); }

  // ---- images (RendererImages.cpp) ----

  void DrawImage(Image& img, SceneObject& obj, const Affine& T, float alpha);
  static Rect FitAspect(Rect r, float aspect);
  void DrawSliced(const SpriteData* s, Rect r, const Affine& T, Color c);
  void DrawFilled(Image& img, const SpriteData* s, Rect r, const Affine& T, Color c);
  void DrawRadial(Image& img, const SpriteData* s, Rect r, const Affine& T, Color c, float f);
  static void CutPie(SDL_Surface* src, int origin, bool clockwise, float f, std::vector<Uint32>& out);

  // ---- fonts and text (RendererText.cpp) ----

  std::string FontPath(const std::string& requested, bool bold);
  TTF_Font* Font(const std::string& requested, bool bold, int px, int outline = 0);

  static int Px(float size) { return std::max(1, static_cast<int>(Round(size))); }

  TTF_Font* FontFor(const TextStyle& s) { return Font(labelFont, s.bold, Px(s.size)); }

  float Width(const TextStyle& style, std::string_view text) override;
  FontMetrics Metrics(const TextStyle& style) override;
  float SpriteWidth(const std::string& name, float height) override;
  CachedTexture* TextTexture(const TextStyle& s, const std::string& text, int outline);
  std::vector<TextPiece> Scaled(const std::vector<TextPiece>& pieces, float k);
  CachedLayout LayoutLabel(const Label& label, const std::vector<TextPiece>& pieces, const TextStyle& base, float k,
                           float boxW, float boxH);
  void DrawLabel(Label& label, SceneObject& obj, const Affine& T, float alpha);
  static bool IsBlank(const std::string& s);

  // ---- the frame (RendererFrame.cpp) ----

  bool SetClip(const std::optional<Rect>& clip, const Affine& pass);
  void DrawBackdropIntoBars(const std::vector<CanvasItem>& items, const Affine& canvasPass, int outW, int outH);
  void DrawItem(const CanvasItem& item, const Affine& pass);
  bool SizeChanging(const Component& drawable, const SceneObject& obj, const Affine& T);
  void Render(bool screenCanvases = true);
  bool OverBudget() const;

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

  void DropTexture(const std::string& key);
  void DropSurface(const std::string& key);
  void DropFont(const std::string& key);
  void EvictOverBudget();
  void Evict();
  void EnsureOutputHoldsFrame();
  Sprite CaptureFrame();
  bool SavePng(const std::string& path);
};

}  // namespace ws
