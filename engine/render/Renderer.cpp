// Drawing the draw list with SDL: textures for sprites, shapes and text, quads in output pixels.
// This file holds the renderer's start and end and what SdlRenderer offers; the work is in
// RendererTextures, RendererPrimitives, RendererImages, RendererText and RendererFrame.
#include "engine/render/Renderer.h"

#include "engine/render/RendererImpl.h"

namespace ws {

namespace {

// SDL's software renderer draws into memory that keeps its pixels from frame to frame (a
// window's surface, a headless surface), so a frame may change only part of it.
bool KeepsItsPixels(SDL_Renderer* r) {
  SDL_RendererInfo info;
  return r && SDL_GetRendererInfo(r, &info) == 0 && info.name && std::string(info.name) == "software";
}

}  // namespace

SdlRenderer::Impl::Impl(Engine& e, SDL_Renderer* r) : engine(e), sdl(r), damageLimiting(KeepsItsPixels(r)) {
  if (Ttf().init() == 0) {
    ttfReady = true;
  } else {
    Log::Error(std::string("renderer: SDL_ttf failed to start (") + SDL_GetError() + "); labels will not be drawn");
  }
}

SdlRenderer::Impl::~Impl() {
  worker.reset();  // joins the thread before the caches go
  ReleaseAll();
  if (ttfReady) Ttf().quit();
}

void SdlRenderer::Impl::ReleaseAll() {
  for (auto& [k, t] : textures) SDL_DestroyTexture(t.texture);
  textures.clear();
  for (auto& [k, sf] : surfaces) SDL_FreeSurface(sf.surface);
  surfaces.clear();
  surfaceBytes = 0;
  seen.clear();
  for (auto& [k, f] : fonts) Ttf().closeFont(f.font);
  fonts.clear();
  layouts.clear();
  fileSprites.clear();
  for (auto& [k, c] : scaled) SDL_DestroyTexture(c.texture);
  scaled.clear();
  DropTurned(true);
  placements.clear();
  scaledBytes = stats.scaledBytes = 0;
  damage.clear();
  sentCmds.clear();
  sentHidden.clear();
  sentStale = true;
  stats.textureBytes = 0;
  stats.textures = 0;
}

void SdlRenderer::Impl::ReportOnce(const std::string& key, const std::string& message) {
  if (reported.insert(key).second) Log::Error(message);
}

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
  impl_->opaqueFormat.reset();
  impl_->damageLimiting = KeepsItsPixels(renderer);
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

void SdlRenderer::SetDamageLimiting(bool on) {
  on = on && KeepsItsPixels(impl_->sdl);
  if (on == impl_->damageLimiting) return;
  // Stretched copies and direct ones differ in their last bits: the next frame is drawn whole.
  impl_->ReleaseAll();
  impl_->damageLimiting = on;
}

void SdlRenderer::SetTurnedCopies(bool on) {
  if (on == impl_->turnCopies) return;
  impl_->DropTurned(true);
  impl_->turnCopies = on;
  impl_->sentStale = true;  // the next frame is drawn whole
}

const std::vector<SDL_Rect>& SdlRenderer::LastDamage() const { return impl_->damage; }
SDL_Renderer* SdlRenderer::Sdl() const { return impl_->sdl; }


}  // namespace ws
