// The headless host: the engine with no window, for tests and tools. It steps fixed 1/60 s
// frames, injects pointer input the way a player's finger would, and can rasterise the current
// frame into a 540 x 960 (configurable) software surface to read pixels or write a PNG.
//
// Frames do not draw (Engine::SetRenderEveryFrame(false)), so a test that runs hundreds of
// frames pays for drawing only when it asks for a picture. Nothing here needs SDL video or an
// audio device. The constructor throws std::runtime_error if SDL cannot make the software
// renderer (out of memory): a test or tool cannot do anything useful without it.
//
//   HeadlessHost host(engine);
//   host.RunFrames(2);                 // awake/start, first updates
//   host.Tap({270, 480});              // press in one frame, release in the next
//   host.Screenshot("/tmp/shot.png");  // draws the current state and writes it
#pragma once

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/render/Renderer.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace ws {

struct HeadlessOptions {
  int width = 540;   // logical screen, in pixels
  int height = 960;
  float pixelScale = 1;         // output pixels per logical pixel (2: a sharper screenshot)
  float stepSeconds = 1.0f / 60;
  // The picture's size in pixels when it is not the logical screen's (times pixelScale): a
  // window's size, with the logical screen fitted into it as a window fits it (bars at the
  // sides of a wide one). 0: the logical screen's size.
  int outputWidth = 0, outputHeight = 0;
};

class HeadlessHost {
 public:
  explicit HeadlessHost(Engine& engine, HeadlessOptions options = {});
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // ---- frames ----
  void Step();  // one frame of stepSeconds
  void RunFrames(int n);
  // Steps whole frames until at least `seconds` of game time have passed.
  void RunSeconds(float seconds);

  // ---- input (screen positions: logical pixels, origin top-left, y down) ----
  // Each call queues its event and runs one frame, as a finger would.
  void Press(Vec2 screen);
  void Move(Vec2 screen);
  void Release(Vec2 screen);
  // Press in one frame and release in the next, like a real tap.
  void Tap(Vec2 screen);
  // The same with the secondary (right) button.
  void SecondaryTap(Vec2 screen);
  // A tap at a world point, through the main camera.
  void TapWorld(Vec2 world);
  // A press at `from`, moves in `steps` frames to `to`, then a release.
  void Drag(Vec2 from, Vec2 to, int steps = 8);
  // The right (1) or middle (2) mouse button pressed or released at `screen`, in one frame
  // (button 0 is Press and Release).
  void PressButton(Vec2 screen, int button);
  void ReleaseButton(Vec2 screen, int button);
  // A character key in one frame ('s' with ctrl: Ctrl+S).
  void KeyChar(int code, bool ctrl = false);
  // A key press, in one frame; Back() is the back key (Escape on the desktop).
  void KeyDown(Key key);
  void Back() { KeyDown(Key::Back); }

  // ---- pictures ----
  // Draws the current state now (no frame is stepped).
  void RenderFrame();
  // Draws the current state and writes it as a PNG; false (logged) when it cannot be written.
  bool Screenshot(const std::string& path);
  // A pixel of the last picture (output pixels: logical * pixelScale). Draws first when a frame
  // was stepped since the last picture; after changing the scene between frames without
  // stepping, call RenderFrame(). Out of range: all zero.
  Rgba8 ReadPixel(int x, int y);

  Engine& GetEngine() { return engine_; }
  SdlRenderer& Renderer() { return *renderer_; }
  SDL_Surface* Surface() { return surface_; }
  Vec2 ScreenSize() const { return {static_cast<float>(options_.width), static_cast<float>(options_.height)}; }
  const HeadlessOptions& Options() const { return options_; }

 private:
  void QueueAndStep(InputEvent e);
  Engine& engine_;
  HeadlessOptions options_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
  long long renderedAtFrame_ = -1;
};

}  // namespace ws
