// The SDL renderer: draws the engine's draw list (engine/ui/UiRaycast.h) with an SDL_Renderer,
// either a window's or a software renderer on a surface (headless). Nothing here needs
// SDL_INIT_VIDEO; the window host initialises video for its own window.
//
// A frame: clear the whole output to the main camera's background colour, draw the behind-world
// canvases (the backdrop; in a window wider than the portrait screen also into the side bars, as
// mirrored copies), the world through the main camera, then the screen canvases. The logical screen (Engine::ScreenSize) is fitted into the output with Letterbox;
// everything is placed in output pixels, so art is rasterised at the size it is seen:
//   - At rest, SVG files are rasterised per (file, pixel size bucket): exact below 32 px, then in
//     steps of 1/16 of the power of two below (at most ~6 % larger than drawn, never smaller). A
//     steady screen costs no rasterisation at all. In progressive mode (windows) big rasters are
//     made on a worker thread (SetProgressiveRasters). PNG files are loaded once and scaled.
//   - While a drawable grows or shrinks from one frame to the next (pop-ins, pulses, a resize),
//     its SVGs, shapes and text use size classes (16 px, then powers of the square root of two,
//     the class at or above the size) scaled down when drawn, and the frame after it stops is
//     drawn exact: an animation makes a few rasters and font opens, not one per frame.
//   - Rounded rectangles and circles are rasterised once per size, white, and tinted; a big
//     rounded rectangle is nine slices of a small raster of its corners.
//   - Text is rendered with SDL_ttf per (font, pixel size, text run) and cached; a first render
//     costs 1-2 ms, a cached one is a texture copy.
// Every cache is bounded by count (and textures by bytes: 48 MB); unused entries go after 300
// frames, and beyond a bound the least recently used go at once (docs/engine-render.md).
//
// A frame is recorded, then sent to SDL only if it differs from the one last sent (or the
// engine was asked for a repaint): a still or sub-pixel frame draws and presents nothing. On the
// software renderer a changed frame is drawn only inside the rectangles where its copies differ
// from the last frame's (a turning tile: its square, not the whole board), with the same pixels
// a whole redraw would give.
//
// Render() draws but does not present: the host presents after the frame, so end-of-frame
// callbacks (screenshots) can still read the pixels of the frame just drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/Viewport.h"

struct SDL_Renderer;
struct SDL_Rect;

namespace ws {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba8&) const = default;
};

class SdlRenderer : public FrameRenderer {
 public:
  // Counters since construction; tests use them to check that caches hold.
  struct Stats {
    long long frames = 0;
    long long svgRasterised = 0;   // SVG rasterisations
    long long shapesRasterised = 0;
    long long textRendered = 0;    // SDL_ttf renders
    long long fontsOpened = 0;     // SDL_ttf font opens (one per face, size and outline)
    long long drawCalls = 0;
    long long framesUnchanged = 0;  // renders that matched the frame on the output: not sent
    long long framesPartial = 0;    // frames sent as only the rectangles that changed
    long long framesDrawnAhead = 0;  // frames drawn in part while their new SVG rasters were made
    size_t scaledBytes = 0;         // straight copies stretched to their drawn size, held now
    size_t turnedBytes = 0;         // copies turned once (quarter turns, mirrors), held now (in textureBytes too)
    size_t turned = 0;              // how many of those
    size_t textureBytes = 0;       // held by the caches now
    size_t textures = 0;
    size_t fonts = 0;              // open fonts and laid-out labels held, as of the last sweep
    size_t layouts = 0;
  };

  // `renderer` is borrowed and must outlive this object.
  SdlRenderer(Engine& engine, SDL_Renderer* renderer);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  void Render() override;
  // Reads the output back (all of it, letterbox bars included) into a Pixels sprite.
  std::shared_ptr<const SpriteData> CaptureFrame() override;
  // Draws the frame again without the screen canvases, reads that back, then draws the whole
  // frame once more so what the host presents is unchanged: two extra draws (~5 ms each on the
  // largest board in software), meant for a picture now and then, not every frame.
  std::shared_ptr<const SpriteData> CaptureWorld() override;
  // True once after each Render: the host presents when a frame was drawn.
  bool TakeFrameDrawn();
  // Writes what the renderer holds now (the last frame drawn, before present) as a PNG,
  // creating missing parent folders. Logs and returns false on failure.
  bool SavePng(const std::string& path);
  // Where the logical screen sat in the output in the last frame.
  const Letterbox& LastLetterbox() const;
  const Stats& GetStats() const;
  // Drops every cached texture (after a render device reset).
  void ClearCaches();
  // Draws with another SDL renderer from now on (the window host switching to the GPU).
  void Rebind(SDL_Renderer* renderer);
  // Progressive mode (windows): SVG rasters are made on a worker thread and a stand-in draws
  // until they arrive, so a new size never stalls a frame. Off (headless): every raster is
  // made before the frame is drawn, so pictures are exact at once.
  void SetProgressiveRasters(bool on);
  // On (the default): a frame that would look exactly like the one on the output is not sent
  // and TakeFrameDrawn says false, so nothing is presented. Off: every Render draws.
  void SetSkipUnchangedFrames(bool on);
  // On by default for SDL's software renderer (its output keeps its pixels between frames):
  // a frame is drawn only inside the rectangles where it differs from the frame on the output,
  // and LastDamage() names them for the present. Off, or on another renderer: whole frames.
  void SetDamageLimiting(bool on);
  // On by default with damage limiting: a copy at a quarter turn or mirrored is turned once into
  // a texture of its own and drawn straight from it, the same pixels as SDL's turn at each draw.
  // Off: SDL turns it every time it is drawn.
  void SetTurnedCopies(bool on);
  // The output rectangles the last frame sent changed; empty when it sent the whole output.
  const std::vector<SDL_Rect>& LastDamage() const;
  SDL_Renderer* Sdl() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ws
