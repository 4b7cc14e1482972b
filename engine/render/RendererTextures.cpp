// The renderer's textures: rasterising sprites (SVG files, shapes, pixels) at a bucketed
// or size-class size, off the main thread in progressive mode, and keeping them cached.
#include "engine/render/RendererImpl.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace ws {

bool SdlRenderer::Impl::Opaque(SDL_Surface* s) {
  if (!s->format->Amask) return true;
  if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & s->format->Amask) != s->format->Amask) return false;
  }
  return true;
}

// A software window copies a texture of its own pixel format straight into its pixels, and
// stretches one with a single pass; an ARGB texture scaled there goes through two temporary
// surfaces of the drawn size and a converting copy (the first frame's full-screen stand-in:
// ~2 ms). Opaque rasters lose nothing in a format without alpha. Headless surfaces and GPU
// renderers keep what was rasterised.
Uint32 SdlRenderer::Impl::OpaqueTextureFormat() {
  if (opaqueFormat) return *opaqueFormat;
  opaqueFormat = SDL_PIXELFORMAT_UNKNOWN;
  SDL_RendererInfo info;
  SDL_Window* window = SDL_RenderGetWindow(sdl);
  if (!window || SDL_GetRendererInfo(sdl, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return *opaqueFormat;
  const Uint32 format = SDL_GetWindowPixelFormat(window);
  if (SDL_BYTESPERPIXEL(format) == 4 && !SDL_ISPIXELFORMAT_ALPHA(format) && !SDL_ISPIXELFORMAT_INDEXED(format))
    opaqueFormat = format;
  return *opaqueFormat;
}

CachedTexture* SdlRenderer::Impl::Remember(const std::string& key, SDL_Surface* surface) {
  if (!surface) return nullptr;
  bool opaque = Opaque(surface);
  bool white = opaque && AllWhite(surface);
  if (const Uint32 format = opaque ? OpaqueTextureFormat() : Uint32{SDL_PIXELFORMAT_UNKNOWN};
      format != SDL_PIXELFORMAT_UNKNOWN && surface->format->format != format) {
    if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, format, 0)) {
      SDL_FreeSurface(surface);
      surface = converted;
    }
  }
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
  c = CachedTexture{t, w, h, static_cast<size_t>(w) * h * 4, frame, -1, opaque, white, nextSerial++};
  stats.textureBytes += c.bytes;
  stats.textures = textures.size();
  return &c;
}

CachedTexture* SdlRenderer::Impl::Find(const std::string& key) {
  auto it = textures.find(key);
  if (it == textures.end()) return nullptr;
  it->second.lastUsed = frame;
  return &it->second;
}

// Every pixel opaque white (plain rectangles): such copies need no stretch (RendererDamage.cpp).
bool SdlRenderer::Impl::AllWhite(SDL_Surface* s) {
  if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
  const Uint32 white = SDL_MapRGBA(s->format, 255, 255, 255, 255);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (row[x] != white) return false;
  }
  return true;
}

CachedTexture* SdlRenderer::Impl::White() {
  if (auto* t = Find("white")) return t;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s) SDL_FillRect(s, nullptr, 0xffffffffu);
  return Remember("white", s);
}

std::shared_ptr<const std::string> SdlRenderer::Impl::Bytes(const std::string& path) {
  auto it = fileBytes.find(path);
  if (it != fileBytes.end()) return it->second;
  std::optional<std::string> data = TakePrefetchedFile(path);
  if (!data) data = ReadFile(path);
  if (!data) return nullptr;
  return fileBytes[path] = std::make_shared<const std::string>(std::move(*data));
}

std::string SdlRenderer::Impl::AssetPath(const std::string& relative) {
  if (!relative.empty() && relative.front() == '/') return relative;
  return Sprites::AssetDir() + "/" + relative;
}

SdlRenderer::Impl::SpriteRaster SdlRenderer::Impl::RasterFor(const SpriteData& s, float pxW, float pxH) {
  SpriteRaster r;
  r.w = animating ? SizeClass(pxW) : Bucket(pxW);
  r.h = animating ? SizeClass(pxH) : Bucket(pxH);
  auto sized = [&r] { return std::to_string(r.w) + "x" + std::to_string(r.h); };
  switch (s.kind) {
    case SpriteData::Kind::SolidRect: r.key = "solid:" + sized(); break;
    case SpriteData::Kind::RoundedRect: {
      float scale = std::min(r.w / std::max(1.0f, s.pixelSize.x), r.h / std::max(1.0f, s.pixelSize.y));
      r.radius = Round(s.cornerRadius * scale);
      r.key = "rr:" + sized() + "r" + std::to_string(static_cast<int>(r.radius));
      break;
    }
    case SpriteData::Kind::Circle: r.key = "circle:" + sized(); break;
    case SpriteData::Kind::Pixels:  // one texture at the natural size, scaled when drawn
      r.w = std::max(1, static_cast<int>(s.pixelSize.x));
      r.h = std::max(1, static_cast<int>(s.pixelSize.y));
      r.key = "pixels:" + std::to_string(s.pixelsId);
      break;
    case SpriteData::Kind::File: {
      // The file's full path and kind are worked out once per sprite, not once per draw.
      FileSprite& f = fileSprites[&s];
      if (f.path != s.path || f.assetDir != Sprites::AssetDir()) {
        f.path = s.path;
        f.assetDir = Sprites::AssetDir();
        f.resolved = AssetPath(s.path);
        f.svg = EndsWith(f.resolved, ".svg");
        f.key.clear();
      }
      r.path = f.resolved;
      r.svg = f.svg;
      if (f.key.empty() || (r.svg && (f.keyW != r.w || f.keyH != r.h))) {
        f.key = r.svg ? "svg:" + r.path + "@" + sized() : "img:" + r.path;  // bitmaps load once and scale
        f.keyW = r.w;
        f.keyH = r.h;
      }
      r.key = f.key;
      break;
    }
  }
  return r;
}

// Makes the raster (a new surface the caller owns), or nullptr when its file fails.
SDL_Surface* SdlRenderer::Impl::Rasterise(const SpriteData& s, const SpriteRaster& r) {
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
    surface = Img().load(r.path.c_str());
  }
  if (!surface)
    ReportOnce("file:" + r.path, "renderer: cannot load " + r.path + " (" + SDL_GetError() + "); drawing a placeholder");
  return surface;
}

// A sprite's own RGBA pixels as an ARGB surface (the caller owns it).
SDL_Surface* SdlRenderer::Impl::PixelSurface(const SpriteData& s, const SpriteRaster& r) {
  if (!s.pixels || s.pixels->size() != static_cast<size_t>(r.w) * r.h * 4) return nullptr;
  SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(s.pixels->data()), r.w, r.h, 32,
                                                         r.w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!view) return nullptr;
  SDL_Surface* out = SDL_ConvertSurfaceFormat(view, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(view);
  return out;
}

// The texture for a sprite seen at pxW x pxH output pixels.
CachedTexture* SdlRenderer::Impl::SpriteTexture(const SpriteData& s, float pxW, float pxH) {
  if (s.kind == SpriteData::Kind::SolidRect) return White();
  SpriteRaster r = RasterFor(s, pxW, pxH);
  if (auto* t = Find(r.key)) return t;
  if (worker && r.svg) return StandIn(s, r);
  if (s.kind == SpriteData::Kind::Pixels) pixelOwners[r.key] = s.pixels;
  return RasteriseNow(s, r);
}

// The raster made at once, or, while a frame is first recorded, an SVG noted for RasteriseWanted
// (nothing is drawn for it in that recording, which is thrown away).
CachedTexture* SdlRenderer::Impl::RasteriseNow(const SpriteData& s, const SpriteRaster& r) {
  if (!noteRasters || !r.svg || s.kind != SpriteData::Kind::File) return Remember(r.key, Rasterise(s, r));
  if (reported.count("file:" + r.path)) return nullptr;
  for (const WantedRaster& w : wantedRasters)
    if (w.key == r.key) return nullptr;
  auto bytes = Bytes(r.path);
  if (!bytes) return Remember(r.key, Rasterise(s, r));  // reports the file
  if (wantedRasters.empty()) wantedFrom = cmds.size();
  wantedRasters.push_back({r.key, r.path, std::move(bytes), r.w, r.h, nullptr, {}});
  return nullptr;
}

// Rasterises the noted SVGs on up to four threads (RasteriseSvg is safe on any thread), each
// taking the next one not yet begun, and keeps them in the order they were noted: the pixels are
// those of one by one. When the frame is to be drawn whole anyway (most of the output changes: a
// dialog opening over a screen), the main thread first draws what the first recording holds
// before its first missing raster -- the screen under the dialog, its dims and backdrop, ~8 ms
// of software blending when the shop opens over home -- instead of waiting, then takes its
// share of what is left; the frame's Send draws the rest. Returns how many commands were drawn
// so (0: none).
size_t SdlRenderer::Impl::RasteriseWanted(const std::vector<DrawCmd>& firstRecording,
                                          const std::vector<DrawCmd>& lastSent) {
  std::vector<WantedRaster>& w = wantedRasters;
  // Drawn ahead only on the software renderer (GPU renderers queue their draws), only when some
  // copies come first and only when the frame would not be drawn in part.
  std::vector<SDL_Rect> unused;
  const bool ahead = damageLimiting && wantedFrom > 1 && wantedFrom <= firstRecording.size() &&
                     !DamageBetween(lastSent, firstRecording, unused);
  // Drawing ahead, one raster still goes to a helper, so the two overlap.
  const size_t threads = std::min<size_t>(
      {std::max<size_t>(w.size(), ahead ? 2 : 1), 4, std::max(1u, std::thread::hardware_concurrency())});
  std::atomic<size_t> next{0};
  auto work = [&w, &next] {
    for (size_t i = next++; i < w.size(); i = next++)
      if (!(w[i].surface = RasteriseSvg(*w[i].svg, w[i].w, w[i].h))) w[i].error = SDL_GetError();
  };
  std::vector<std::thread> helpers;
  // A helper frees SDL's per-thread data (its error text) before it ends: SDL does that only for
  // threads it made itself.
  for (size_t t = 1; t < threads; ++t)
    helpers.emplace_back([&work] {
      work();
      SDL_TLSCleanup();
    });
  size_t drawnAhead = 0;
  if (ahead) {
    sentAhead.assign(firstRecording.begin(), firstRecording.begin() + static_cast<std::ptrdiff_t>(wantedFrom));
    Send(sentAhead, nullptr, 0, true);
    drawnAhead = sentAhead.size();
    stats.framesDrawnAhead++;
  }
  work();
  for (std::thread& h : helpers) h.join();
  for (WantedRaster& r : w) {
    stats.svgRasterised++;
    if (!r.surface)
      ReportOnce("file:" + r.path, "renderer: cannot load " + r.path + " (" + r.error + "); drawing a placeholder");
    else
      Remember(r.key, r.surface);
  }
  w.clear();
  return drawnAhead;
}

// Textures of pixel sprites nobody holds any more.
void SdlRenderer::Impl::DropOrphanedPixels() {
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
CachedTexture* SdlRenderer::Impl::StandIn(const SpriteData& s, const SpriteRaster& r) {
  if (reported.count("file:" + r.path)) return nullptr;
  auto bytes = Bytes(r.path);
  constexpr int kQuickArea = 160 * 160;  // below this the crisp raster is as quick as any
  if (!bytes || r.w * r.h <= kQuickArea) return RasteriseNow(s, r);  // (reports a missing file)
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
SDL_Surface* SdlRenderer::Impl::TrimPartialEdge(SDL_Surface* s) {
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
void SdlRenderer::Impl::CollectRasters() {
  if (!worker) return;
  for (RasterWorker::Result& res : worker->TakeResults()) {
    if (!res.surface) continue;
    stats.svgRasterised++;
    Remember(res.key, res.surface);
  }
}

// The raster on the CPU, for effects drawn into pixels (radial fills); cached like textures.
SDL_Surface* SdlRenderer::Impl::SpriteSurface(const SpriteData& s, float pxW, float pxH) {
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

}  // namespace ws
