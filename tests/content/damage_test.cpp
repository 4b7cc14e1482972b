// Drawing only what changed, on the game's own screens: the largest board with a tile turning,
// the pause popup opening over it and closing again. Every frame drawn as damage allows is read
// back and compared with a whole redraw of the same frame, bit for bit; and a turning tile
// redraws a small part of the output, not the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/GridController.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/render/Renderer.h"
#include "screens/PopupPause.h"
#include "support/GameDataTest.h"

#include <SDL.h>

namespace ws {
namespace {

class DamageTest : public GameDataTest {
 protected:
  // Steps `frames` frames; each is drawn as damage allows, then whole, and the two must match.
  // Returns the largest share of the output a frame's damage covered (1: a whole frame).
  double CompareFrames(int frames) {
    SdlRenderer& r = host.Renderer();
    double largest = 0;
    for (int i = 0; i < frames; ++i) {
      host.Step();
      const long long partial = r.GetStats().framesPartial;
      r.TakeFrameDrawn();  // the whole redraw of the frame before
      r.Render();
      if (r.TakeFrameDrawn()) {
        long long area = 0;
        for (const SDL_Rect& d : r.LastDamage()) area += static_cast<long long>(d.w) * d.h;
        largest = std::max(largest, r.GetStats().framesPartial > partial ? double(area) / (540.0 * 960) : 1.0);
      }
      Sprite limited = r.CaptureFrame();
      engine.RequestRedraw();
      r.Render();
      Sprite whole = r.CaptureFrame();
      if (!limited || !whole || !limited->pixels || !whole->pixels) {
        ADD_FAILURE() << "frame " << i << " could not be read back";
        return largest;
      }
      if (*limited->pixels != *whole->pixels) {
        const auto& a = *limited->pixels;
        const auto& b = *whole->pixels;
        size_t k = 0;
        while (k < a.size() && a[k] == b[k]) ++k;
        ADD_FAILURE() << "frame " << i << " differs from its whole redraw, first at x " << (k / 4) % 540 << ", y "
                      << (k / 4) / 540;
        return largest;
      }
    }
    return largest;
  }

  Engine engine;
  HeadlessHost host{engine};
};

TEST_F(DamageTest, ATurnAndThePausePopupDrawTheWholeRedrawsPixels) {
  engine.Rng().Seed(99);
  RegisterContent(engine);
  SetPlayStartLevel(29);  // level 30, the largest board
  engine.LoadScene(kPlaySceneName);
  host.RunSeconds(2.5f);  // the board's intro is over
  host.RenderFrame();

  SceneObject* cell = GridController::Instance()->GridNodes.Find("0-0");
  ASSERT_NE(cell, nullptr);
  const long long partialBefore = host.Renderer().GetStats().framesPartial;
  host.TapWorld(cell->Position().xy());
  const double turn = CompareFrames(16);
  EXPECT_LT(turn, 0.08) << "a turning tile redraws its own square, not the board";
  EXPECT_GE(host.Renderer().GetStats().framesPartial - partialBefore, 5);

  host.Tap({52, 130});  // pause
  CompareFrames(36);
  ASSERT_NE(PopupPause::Instance(), nullptr);
  host.Tap({270, 460});  // resume
  CompareFrames(24);
  EXPECT_EQ(PopupPause::Instance(), nullptr);
}

}  // namespace
}  // namespace ws
