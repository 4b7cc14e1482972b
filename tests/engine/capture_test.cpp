// Capturing the drawn frame as a sprite of its pixels, and drawing such sprites again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/host/HeadlessHost.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Sprite.h"

namespace ws {
namespace {

bool Near(Rgba8 got, Rgba8 want, int tolerance = 6) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}

class CaptureTest : public ::testing::Test {
 protected:
  CaptureTest() {
    auto* camera = engine.CreateObject("camera")->AddComponent<Camera>();
    camera->backgroundColor = Color::Rgb(0x204080);
    canvas = engine.CreateObject("canvas");
    canvas->AddComponent<Canvas>();
  }
  Image* AddImage(Vec2 at, Vec2 size, Sprite sprite, Color color = Color::White()) {
    SceneObject* o = canvas->AddChild("image");
    o->SetRectAnchored({0.5f, 0.5f}, size, at);
    auto* image = o->AddComponent<Image>();
    image->sprite = std::move(sprite);
    image->color = color;
    return image;
  }
  Engine engine;
  HeadlessHost host{engine};
  SceneObject* canvas = nullptr;
};

TEST_F(CaptureTest, AFrameCapturedAtTheEndOfTheFrameDrawsBackTheSamePixels) {
  // A red square left of the centre, a green one at the top right.
  SceneObject* red = &AddImage({-100, 0}, {80, 80}, nullptr, Color::Rgb(0xff0000))->Object();
  SceneObject* green = &AddImage({180, 380}, {60, 60}, nullptr, Color::Rgb(0x00ff00))->Object();
  host.RunFrames(1);
  Sprite shot;
  engine.AtEndOfFrame([&] { shot = engine.Renderer()->CaptureFrame(); });
  host.Step();
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->kind, SpriteData::Kind::Pixels);
  EXPECT_EQ(shot->pixelSize, (Vec2{540, 960}));
  EXPECT_FLOAT_EQ(shot->pixelsPerUnit, 100);

  // The scene changes; the capture, drawn over the whole screen, brings the old picture back.
  engine.Destroy(red);
  engine.Destroy(green);
  host.Step();
  host.RenderFrame();
  EXPECT_TRUE(Near(host.ReadPixel(170, 480), {0x20, 0x40, 0x80, 255}));
  SceneObject* back = &AddImage({0, 0}, {540, 960}, shot)->Object();
  back->SetRectStretched();
  host.RenderFrame();
  EXPECT_TRUE(Near(host.ReadPixel(170, 480), {255, 0, 0, 255}));     // the red square
  EXPECT_TRUE(Near(host.ReadPixel(450, 100), {0, 255, 0, 255}));     // the green one
  EXPECT_TRUE(Near(host.ReadPixel(20, 900), {0x20, 0x40, 0x80, 255}));  // the old background

  // Drawn at half size in a corner, it scales like any sprite.
  back->SetRectAnchored({0, 1}, {270, 480}, {135, -240});
  host.RenderFrame();
  EXPECT_TRUE(Near(host.ReadPixel(85, 240), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(host.ReadPixel(400, 700), {0x20, 0x40, 0x80, 255}));
}

TEST_F(CaptureTest, PixelSpritesDrawTheirOwnPixelsAndRejectABufferOfTheWrongSize) {
  // 2 x 1: a blue pixel, then a yellow one.
  Sprite pair = Sprites::FromPixels(2, 1, {0, 0, 255, 255, 255, 255, 0, 255});
  ASSERT_NE(pair, nullptr);
  Image* image = AddImage({0, 0}, {200, 100}, pair);
  image->Object().SetRectAnchored({0.5f, 0.5f}, {200, 100}, {0, 0});
  host.RenderFrame();
  EXPECT_TRUE(Near(host.ReadPixel(200, 480), {0, 0, 255, 255}, 20));
  EXPECT_TRUE(Near(host.ReadPixel(340, 480), {255, 255, 0, 255}, 20));

  LogCapture log;
  EXPECT_EQ(Sprites::FromPixels(2, 2, std::vector<uint8_t>(12)), nullptr);
  EXPECT_EQ(Sprites::FromPixels(0, 5, {}), nullptr);
  EXPECT_TRUE(log.Contains("not 2x2 RGBA pixels"));
  // Two captures of the same size are different textures.
  Sprite a = Sprites::FromPixels(1, 1, {255, 0, 0, 255}), b = Sprites::FromPixels(1, 1, {0, 255, 0, 255});
  image->sprite = a;
  host.RenderFrame();
  EXPECT_TRUE(Near(host.ReadPixel(270, 480), {255, 0, 0, 255}));
  image->sprite = b;
  host.RenderFrame();
  EXPECT_TRUE(Near(host.ReadPixel(270, 480), {0, 255, 0, 255}));
}

TEST_F(CaptureTest, APixelSpriteNobodyHoldsTakesItsTextureWithItAtTheNextDraw) {
  // One capture after another (an end popup per level) must not pile up textures.
  const SdlRenderer::Stats& stats = host.Renderer().GetStats();
  host.RenderFrame();
  const size_t before = stats.textureBytes;
  for (int i = 0; i < 3; ++i) {
    Image* image = AddImage({0, 0}, {540, 960}, Sprites::FromPixels(540, 960, std::vector<uint8_t>(540 * 960 * 4, 200)));
    host.RenderFrame();
    EXPECT_GE(stats.textureBytes, before + 540u * 960u * 4u);
    engine.DestroyNow(&image->Object());
    host.Step();  // freed at the end of the frame, drawn after it
    host.RenderFrame();
    EXPECT_EQ(stats.textureBytes, before) << "round " << i;
  }
}

}  // namespace
}  // namespace ws
