// The headless host: fixed steps, injected input and software-rendered pictures.
#include "engine/host/HeadlessHost.h"

#include <SDL.h>

#include <cmath>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/ui/Graphics.h"

namespace ws {

// Drives an engine without a window: input is queued and followed by a fixed step, and pictures
// are drawn by a software renderer into a surface in memory. The constructor corrects unusable
// options, creates the surface and its renderer, then hands the renderer to the engine. Stepping
// and drawing are separate, so pixels are produced only when a screenshot or a pixel read asks for
// them. The engine is held by reference and must outlive the host.
HeadlessHost::HeadlessHost(Engine& engine, HeadlessOptions options) : engine_(engine), options_(options) {
  options_.width = std::max(1, options_.width);
  options_.height = std::max(1, options_.height);
  // Written as a negated test so that NaN is replaced too, not only zero and negatives.
  if (!(options_.pixelScale > 0)) options_.pixelScale = 1;
  if (!(options_.stepSeconds > 0)) options_.stepSeconds = 1.0f / 60;
  int outW = static_cast<int>(std::lround(options_.width * options_.pixelScale));
  int outH = static_cast<int>(std::lround(options_.height * options_.pixelScale));
  // An explicit output size wins over the scaled one, but only when both sides are given.
  if (options_.outputWidth > 0 && options_.outputHeight > 0) outW = options_.outputWidth, outH = options_.outputHeight;
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdl_) {
    // Without it nothing can be drawn, and every caller is a test or a tool: fail loudly.
    std::string why = SDL_GetError();
    // The destructor does not run when a constructor throws, so the surface is freed here.
    if (surface_) SDL_FreeSurface(surface_);
    throw std::runtime_error("headless host: cannot create a software renderer (" + why + ")");
  }
  renderer_ = std::make_unique<SdlRenderer>(engine_, sdl_);
  engine_.SetScreenSize(ScreenSize());
  engine_.SetRenderer(renderer_.get());
  engine_.SetRenderEveryFrame(false);
}

HeadlessHost::~HeadlessHost() {
  // Clears the engine's renderer only if it is still this one; another may have been set since.
  if (engine_.Renderer() == renderer_.get()) engine_.SetRenderer(nullptr);
  // Teardown runs in reverse order of creation, as each object uses the one made before it.
  renderer_.reset();
  SDL_DestroyRenderer(sdl_);
  SDL_FreeSurface(surface_);
}

void HeadlessHost::Step() { engine_.Step(options_.stepSeconds); }

void HeadlessHost::RunFrames(int n) {
  for (int i = 0; i < n; ++i) Step();
}

void HeadlessHost::RunSeconds(float seconds) {
  // A partial step counts as a whole one: 0.51 s at 1/60 s is 30.6, so 31 frames. The small
  // subtraction keeps float error from turning an exact 30 into 31.
  int frames = static_cast<int>(std::ceil(seconds / options_.stepSeconds - 1e-4f));
  RunFrames(std::max(0, frames));
}

void HeadlessHost::QueueAndStep(InputEvent e) {
  engine_.GetInput().Queue(e);
  Step();
}

void HeadlessHost::Press(Vec2 screen) { QueueAndStep({InputEvent::Type::PointerDown, screen}); }
void HeadlessHost::Move(Vec2 screen) { QueueAndStep({InputEvent::Type::PointerMove, screen}); }
void HeadlessHost::Release(Vec2 screen) { QueueAndStep({InputEvent::Type::PointerUp, screen}); }

void HeadlessHost::PressButton(Vec2 screen, int button) {
  InputEvent e{InputEvent::Type::PointerDown, screen};
  e.button = button;
  QueueAndStep(e);
}

void HeadlessHost::ReleaseButton(Vec2 screen, int button) {
  InputEvent e{InputEvent::Type::PointerUp, screen};
  e.button = button;
  QueueAndStep(e);
}

void HeadlessHost::KeyChar(int code, bool ctrl) {
  InputEvent e{InputEvent::Type::KeyDown};
  e.code = code;
  e.ctrl = ctrl;
  QueueAndStep(e);
}

void HeadlessHost::Tap(Vec2 screen) {
  Press(screen);
  Release(screen);
}

void HeadlessHost::SecondaryTap(Vec2 screen) {
  InputEvent down{InputEvent::Type::PointerDown, screen};
  down.button = 1;
  QueueAndStep(down);
  Release(screen);
}

void HeadlessHost::TapWorld(Vec2 world) {
  Camera* cam = nullptr;
  for (Camera* c : engine_.FindObjectsOfType<Camera>())
    if (c->Enabled()) { cam = c; break; }
  if (!cam) {
    Log::Error("headless host: TapWorld needs a camera in the scene; the tap is dropped");
    return;
  }
  // Converted here rather than with Camera::WorldToScreen, which reads Engine::Current().
  Vec2 s = engine_.ScreenSize();
  // World units per pixel: with orthographicSize 5 and a height of 600 it is 10 / 600, so a point
  // 1 unit right of and above the camera lands 60 pixels right of and above the centre. Screen y
  // grows downwards, hence the flipped sign below.
  float upp = s.y > 0 ? 2 * cam->orthographicSize / s.y : 1;
  Vec3 c = cam->Object().Position();
  Tap({(world.x - c.x) / upp + s.x / 2, s.y / 2 - (world.y - c.y) / upp});
}

void HeadlessHost::Drag(Vec2 from, Vec2 to, int steps) {
  Press(from);
  steps = std::max(1, steps);
  // Starts at 1 because Press already covered the start: 4 steps from 0 to 100 move to 25, 50, 75
  // and 100, so the pointer reaches the end before the release.
  for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / steps));
  Release(to);
}

void HeadlessHost::KeyDown(Key key) {
  InputEvent e{InputEvent::Type::KeyDown};
  e.key = key;
  QueueAndStep(e);
}

void HeadlessHost::RenderFrame() {
  renderer_->Render();
  renderer_->TakeFrameDrawn();
  renderedAtFrame_ = engine_.Time().frameCount;
}

bool HeadlessHost::Screenshot(const std::string& path) {
  RenderFrame();
  return renderer_->SavePng(path);
}

Rgba8 HeadlessHost::ReadPixel(int x, int y) {
  // Reads within one frame share a single drawing; a scene change made without a step shows only
  // after RenderFrame or Screenshot.
  if (renderedAtFrame_ != engine_.Time().frameCount) RenderFrame();
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {};
  // The pitch is in bytes, so the row is found before the cast to 32-bit pixels.
  const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
  Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
  Rgba8 out;
  SDL_GetRGBA(p, surface_->format, &out.r, &out.g, &out.b, &out.a);
  return out;
}

}  // namespace ws
