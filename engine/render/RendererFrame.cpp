// One frame of drawing: the canvases and the world in drawing order, clips, the cache
// bounds and eviction, and capturing or saving the frame drawn.
#include "engine/render/RendererImpl.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ws {

bool SdlRenderer::Impl::SetClip(const std::optional<Rect>& clip, const Affine& pass) {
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
void SdlRenderer::Impl::DrawBackdropIntoBars(const std::vector<CanvasItem>& items, const Affine& canvasPass, int outW,
                                             int outH) {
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
        if (!(DrawKindOf(*item.drawable) & kDrawLabel)) DrawItem(item, pass);
    }
  viewport = screen;
}

void SdlRenderer::Impl::DrawItem(const CanvasItem& item, const Affine& pass) {
  if (item.alpha <= 0.002f) return;
  Component* d = item.drawable;
  SceneObject& obj = *item.object;
  Affine T = pass * obj.LocalToWorld();
  if (!SetClip(item.clip, pass)) return;
  animating = SizeChanging(*item.drawable, obj, T);
  anyAnimating = anyAnimating || animating;
  const uint16_t kind = DrawKindOf(*d);
  if (kind & kDrawSprite) {
    auto* sr = static_cast<SpriteRenderer*>(d);
    Color c = sr->color;
    c.a *= item.alpha;
    Vec2 size = sr->DrawSize();
    DrawSprite(sr->sprite.get(), Rect{-size.x / 2, -size.y / 2, size.x, size.y}, T, c, sr->flipX, sr->flipY);
  } else if (kind & kDrawImage) {
    DrawImage(*static_cast<Image*>(d), obj, T, item.alpha);
  } else if (kind & kDrawLabel) {
    DrawLabel(*static_cast<Label*>(d), obj, T, item.alpha);
  }
}

// Whether the drawable's size in output pixels differs from the engine frame before (drawn
// then too). A first sight, or a draw after frames that were not drawn (headless pictures), is
// at rest: exact rasters. A second draw in one frame (CaptureWorld) keeps the frame's answer.
bool SdlRenderer::Impl::SizeChanging(const Component& drawable, const SceneObject& obj, const Affine& T) {
  Rect rect = obj.LocalRect();
  Vec2 size{rect.w, rect.h};
  if (DrawKindOf(drawable) & kDrawSprite) size = static_cast<const SpriteRenderer&>(drawable).DrawSize();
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

void SdlRenderer::Impl::Render(bool screenCanvases) {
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
  CollectDrawList(engine, list);
  Camera* cam = list.camera;
  Color bg = cam ? cam->backgroundColor : Camera{}.backgroundColor;

  auto record = [&] {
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
  };
  // Recorded once noting the SVG rasters it lacks; when it lacks several, they are made together
  // and the frame is recorded again (recording costs ~0.1-0.3 ms; what it made, text included,
  // is found in the caches the second time).
  const long long drawCallsBefore = stats.drawCalls;
  noteRasters = true;
  record();
  noteRasters = false;
  size_t drawnAhead = 0;  // commands drawn while the rasters were made: the frame is drawn whole
  if (!wantedRasters.empty()) {
    drawnAhead = RasteriseWanted(cmds, sentCmds);
    stats.drawCalls = drawCallsBefore;
    record();
  }
  // Something was drawn at a size class: the frame after it stops is drawn exact, even when
  // nothing else asks for one.
  if (anyAnimating) engine.MarkDirty();
  const bool repaint = engine.TakeRepaint() || sentStale || !skipUnchanged || drawnAhead > 0;
  if (repaint || cmds != sentCmds) {
    // On the software renderer only what changed is drawn (RendererDamage.cpp); a repaint, a
    // first frame, another size or most of the output changing: all of it.
    cmdsHidden = HiddenCopies(cmds);
    const bool knownBefore = sentHidden.size() == sentCmds.size();
    const bool partial = !repaint && damageLimiting &&
                         DamageBetween(sentCmds, cmds, damage, knownBefore ? &sentHidden : nullptr, &cmdsHidden);
    if (!partial) damage.clear();
    if (partial && damage.empty()) {
      stats.framesUnchanged++;  // only copies hidden under others changed: the output shows this frame
    } else {
      Send(cmds, partial ? &damage : nullptr, drawnAhead, false, &cmdsHidden);
      if (partial) stats.framesPartial++;
      drawn = true;
    }
    std::swap(cmds, sentCmds);
    std::swap(cmdsHidden, sentHidden);
    sentStale = false;
  } else {
    stats.framesUnchanged++;  // the output already shows this frame: nothing sent, nothing to present
  }
  if (!pixelOwners.empty()) DropOrphanedPixels();
  if (frame - lastEvict >= kEvictEvery || OverBudget()) {
    lastEvict = frame;
    Evict();
  }
}

bool SdlRenderer::Impl::OverBudget() const {
  return stats.textureBytes > kTextureBudget || textures.size() > kMaxTextures || fonts.size() > kMaxFonts ||
         layouts.size() > kMaxLayouts || surfaceBytes > kSurfaceBudget;
}

void SdlRenderer::Impl::DropTexture(const std::string& key) {
  auto it = textures.find(key);
  if (it == textures.end() || key == "white") return;
  stats.textureBytes -= it->second.bytes;
  SDL_DestroyTexture(it->second.texture);
  textures.erase(it);
}

void SdlRenderer::Impl::DropSurface(const std::string& key) {
  auto it = surfaces.find(key);
  if (it == surfaces.end()) return;
  surfaceBytes -= SurfaceBytes(it->second.surface);
  SDL_FreeSurface(it->second.surface);
  surfaces.erase(it);
}

void SdlRenderer::Impl::DropFont(const std::string& key) {
  auto it = fonts.find(key);
  if (it == fonts.end()) return;
  Ttf().closeFont(it->second.font);
  fonts.erase(it);
}

// Least recently used first until every cache is within its bounds.
void SdlRenderer::Impl::EvictOverBudget() {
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

void SdlRenderer::Impl::Evict() {
  if (fileSprites.size() > kMaxFileSprites) fileSprites.clear();  // sprites come and go; worked out again
  for (auto it = seen.begin(); it != seen.end();)
    it = frame - it->second.frame > kEvictAfterFrames && engine.FrameNumber() - it->second.frame > kEvictAfterFrames
             ? seen.erase(it)
             : std::next(it);
  for (auto it = textures.begin(); it != textures.end();) {
    if (frame - it->second.lastUsed > kEvictAfterFrames && it->first != "white") {
      stats.textureBytes -= it->second.bytes;
      releasedSinceTrim += it->second.bytes;
      SDL_DestroyTexture(it->second.texture);
      it = textures.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = surfaces.begin(); it != surfaces.end();) {
    if (frame - it->second.lastUsed > kEvictAfterFrames) {
      surfaceBytes -= SurfaceBytes(it->second.surface);
      releasedSinceTrim += SurfaceBytes(it->second.surface);
      SDL_FreeSurface(it->second.surface);
      it = surfaces.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = fonts.begin(); it != fonts.end();) {
    if (frame - it->second.lastUsed > kEvictAfterFrames) {
      Ttf().closeFont(it->second.font);
      it = fonts.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = layouts.begin(); it != layouts.end();)
    it = frame - it->second.lastUsed > kEvictAfterFrames ? layouts.erase(it) : std::next(it);
  EvictOverBudget();
  // Rasters freed in the heap's middle stay resident until the allocator is told to give them
  // back: over 100 levels ~3-4 MB of a ~57 MB plateau stayed so. Asked once 4 MB have gone, at
  // most once a second (0.3-1.5 ms each, ~3 ms a level).
#if defined(__GLIBC__)
  if (releasedSinceTrim >= kTrimAfterBytes && frame - lastTrim >= kTrimEvery) {
    lastTrim = frame;
    malloc_trim(0);
    releasedSinceTrim = 0;
  }
#endif
  stats.textures = textures.size();
  stats.fonts = fonts.size();
  stats.layouts = layouts.size();
}

// After a present the output's contents are undefined on some drivers, and a frame that was
// not sent left them so: reads send the last frame again first.
void SdlRenderer::Impl::EnsureOutputHoldsFrame() {
  if (!drawn && !sentCmds.empty()) Send(sentCmds);
}

Sprite SdlRenderer::Impl::CaptureFrame() {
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

bool SdlRenderer::Impl::SavePng(const std::string& path) {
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
  if (ok && Img().savePng(shot, partial.c_str()) != 0) {
    Log::Error("screenshot " + path + ": cannot write the PNG (" + SDL_GetError() + ")");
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

}  // namespace ws
