// The renderer, checked by pixels on the headless host: where things land, drawing order,
// fades, clips, image types, SVG rasterisation, labels and the letterbox. Also the rich text
// parser and line breaker, against a fake fixed-width measurer.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/render/DrawingLibraries.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Graphics.h"

namespace ws {
namespace {

const std::string kFixtures = (std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures").string();

// Points the asset folder at tests/fixtures while it lives.
class FixtureAssets {
 public:
  FixtureAssets() : saved_(Sprites::AssetDir()) { Sprites::SetAssetDir(kFixtures); }
  ~FixtureAssets() { Sprites::SetAssetDir(saved_); }

 private:
  std::string saved_;
};

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kYellow{1, 1, 0, 1};

::testing::AssertionResult Near(Rgba8 got, Color want, int tolerance = 6) {
  auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
  int d = std::max({std::abs(got.r - byte(want.r)), std::abs(got.g - byte(want.g)), std::abs(got.b - byte(want.b))});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") wanted ("
                                       << byte(want.r) << "," << byte(want.g) << "," << byte(want.b) << ")";
}

bool Bright(Rgba8 p) { return p.r > 80 || p.g > 80 || p.b > 80; }

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() {
    camera = engine.CreateObject("camera")->AddComponent<Camera>();
    camera->orthographicSize = 5;  // 96 screen pixels per world unit on a 960-high screen
    camera->backgroundColor = Color::Black();
  }

  SceneObject* MakeCanvas(int order = 0, bool behindWorld = false) {
    SceneObject* o = engine.CreateObject("canvas");
    auto* c = o->AddComponent<Canvas>();
    c->sortingOrder = order;
    c->behindWorld = behindWorld;
    return o;
  }

  // An element of `size` centred at `offset` from the parent's centre (canvas units, y up).
  SceneObject* MakeElement(SceneObject* parent, Vec2 size, Vec2 offset = {0, 0}) {
    SceneObject* o = parent->AddChild("element");
    o->SetRectAnchored({0.5f, 0.5f}, size, offset);
    return o;
  }

  Image* MakeImage(SceneObject* parent, Vec2 size, Color color, Vec2 offset = {0, 0}) {
    auto* img = MakeElement(parent, size, offset)->AddComponent<Image>();
    img->color = color;
    return img;
  }

  SpriteRenderer* MakeWorldSprite(Vec2 position, Color color, Sprite sprite = Sprites::Solid({100, 100}, 100)) {
    SceneObject* o = engine.CreateObject("sprite");
    o->SetLocalPosition(position);
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = std::move(sprite);
    sr->color = color;
    return sr;
  }

  Label* MakeLabel(SceneObject* parent, Vec2 size, const std::string& text, float fontSize = 40) {
    auto* label = MakeElement(parent, size)->AddComponent<Label>();
    label->text = text;
    label->fontSize = fontSize;
    return label;
  }

  Rgba8 At(int x, int y) { return host.ReadPixel(x, y); }
  Rgba8 At(Vec2 p) { return host.ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y)); }

  // Screen-space bounding box of bright pixels within a window of the screen.
  struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
  };
  Box BrightBox(int x0, int y0, int x1, int y1, const std::function<bool(Rgba8)>& pred = Bright) {
    host.RenderFrame();
    Box b;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (pred(host.ReadPixel(x, y))) {
          b.x0 = std::min(b.x0, x); b.y0 = std::min(b.y0, y);
          b.x1 = std::max(b.x1, x); b.y1 = std::max(b.y1, y);
          b.count++;
        }
    return b;
  }

  FixtureAssets assets;
  Engine engine;
  HeadlessHost host{engine};
  Camera* camera = nullptr;
};
// Suites are named after their file so `ctest -R render` picks them out.
using renderPixels = RenderTest;

// ---------------------------------------------------------------------------------------------
// World placement

TEST_F(renderPixels, WorldSpriteLandsWhereTheCameraPutsIt) {
  struct Case {
    const char* name;
    Vec2 position;
    float rotation;
    Vec2 cameraAt;
    std::vector<Vec2> inside, outside;  // offsets in screen pixels from the sprite's centre
  };
  // The sprite is one unit square: 96 x 96 pixels.
  const std::vector<Case> cases = {
      {"offset", {1, 2}, 0, {0, 0}, {{0, 0}, {44, 44}, {-44, -44}}, {{52, 0}, {0, -52}}},
      {"rotated 45", {0, 0}, 45, {0, 0}, {{0, 0}, {60, 0}, {0, -60}}, {{40, 40}, {-40, -40}}},
      {"camera follows", {1, 2}, 0, {1, 2}, {{0, 0}}, {{96, 192}}},
  };
  SpriteRenderer* sr = MakeWorldSprite({0, 0}, kRed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sr->Object().SetLocalPosition(c.position);
    sr->Object().SetLocalRotation(c.rotation);
    camera->Object().SetLocalPosition(c.cameraAt);
    host.RenderFrame();
    Vec2 centre{270 + (c.position.x - c.cameraAt.x) * 96, 480 - (c.position.y - c.cameraAt.y) * 96};
    for (Vec2 d : c.inside) EXPECT_TRUE(Near(At(centre + d), kRed)) << "inside " << d.x << "," << d.y;
    for (Vec2 d : c.outside) EXPECT_TRUE(Near(At(centre + d), Color::Black())) << "outside " << d.x << "," << d.y;
  }
}

TEST_F(renderPixels, ClearsToTheMainCameraBackground) {
  camera->backgroundColor = Color::Rgb(0x336699);
  EXPECT_TRUE(Near(At(5, 5), Color::Rgb(0x336699)));
  EXPECT_TRUE(Near(At(534, 954), Color::Rgb(0x336699)));
}

TEST_F(renderPixels, PassesDrawBehindWorldThenWorldThenOverlaysBySortingOrder) {
  MakeWorldSprite({0, 0}, kRed);                                        // 96 px square at the centre
  MakeImage(MakeCanvas(5), {10, 10}, kYellow);                          // made first, drawn last
  MakeImage(MakeCanvas(0), {40, 40}, kGreen);                           // over the world
  MakeImage(MakeCanvas(-3, /*behindWorld=*/true), {540, 960}, kBlue);  // under everything
  EXPECT_TRUE(Near(At(270, 480), kYellow));
  EXPECT_TRUE(Near(At(270 + 15, 480), kGreen));
  EXPECT_TRUE(Near(At(270 + 35, 480), kRed));
  EXPECT_TRUE(Near(At(20, 20), kBlue));
}

// Draws that an opaque copy drawn later covers whole are not sent; everything that shows past
// the cover, above it or through it still does.
TEST_F(renderPixels, AnOpaqueCoverHidesOnlyWhatLiesWhollyUnderIt) {
  MakeImage(MakeCanvas(-3, /*behindWorld=*/true), {540, 960}, kBlue);  // under everything
  SceneObject* under = MakeCanvas(0);
  MakeImage(under, {100, 100}, kRed, {200, 0});                        // x 420..520: past the cover's edge
  MakeImage(under, {80, 80}, kRed, {0, -150})->Object().SetLocalRotation(45);  // its corner pokes out below
  MakeImage(under, {60, 60}, kYellow, {-230, 0});                      // beside the cover: x 10..70
  MakeImage(under, {40, 40}, kRed, {0, 400});                          // under the half-black band only
  MakeImage(MakeCanvas(1), {400, 400}, kGreen);                        // the cover: x 70..470, y 280..680
  MakeImage(MakeCanvas(2), {40, 40}, kYellow, {0, 100});               // over the cover
  MakeImage(MakeCanvas(3), {540, 300}, Color{0, 0, 0, 0.5f}, {0, 300});  // y 30..330, blended: covers nothing
  host.RenderFrame();
  struct Case {
    Vec2 at;
    Color want;
  } cases[] = {
      {{270, 480}, kGreen}, {{500, 480}, kRed}, {{270, 684}, kRed}, {{270, 380}, kYellow},
      {{20, 20}, kBlue},    {{40, 480}, kYellow},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(At(c.at), c.want)) << c.at.x << "," << c.at.y;
  // Half black over the green at the top edge of the cover, and over the red above it.
  EXPECT_TRUE(Near(At(270, 300), Color{0, 0.5f, 0, 1}, 8));
  EXPECT_TRUE(Near(At(270, 80), Color{0.5f, 0, 0, 1}, 8));
}

// The clear is left out only under a cover of every output pixel: a cover a few rows short
// must leave those rows the camera's background, not what the frame before drew there.
TEST_F(renderPixels, TheClearIsLeftOutOnlyUnderACoverOfTheWholeOutput) {
  Image* cover = MakeImage(MakeCanvas(0), {540, 960}, kRed);
  host.RenderFrame();
  EXPECT_TRUE(Near(At(270, 958), kRed));
  cover->Object().SetRectAnchored({0.5f, 0.5f}, {540, 956}, {0, 2});  // screen rows 0..955
  cover->color = kGreen;
  host.RenderFrame();
  EXPECT_TRUE(Near(At(270, 10), kGreen));
  EXPECT_TRUE(Near(At(270, 958), Color::Black()));
}

TEST_F(renderPixels, FadeGroupsMultiplyOpacity) {
  struct Case {
    std::vector<float> groups;
    float imageAlpha;
    int expected;  // grey level of white over black
  };
  const std::vector<Case> cases = {{{1}, 1, 255}, {{0.5f}, 1, 128}, {{0.5f, 0.5f}, 1, 64}, {{0.5f}, 0.5f, 64}, {{0}, 1, 0}};
  for (const Case& c : cases) {
    Engine e;
    HeadlessHost h(e);
    e.CreateObject("camera")->AddComponent<Camera>()->backgroundColor = Color::Black();
    SceneObject* parent = e.CreateObject("canvas");
    parent->AddComponent<Canvas>();
    for (float a : c.groups) {
      parent = parent->AddChild("group");
      parent->SetRectStretched();
      parent->AddComponent<FadeGroup>()->alpha = a;
    }
    SceneObject* o = parent->AddChild("image");
    o->SetRectAnchored({0.5f, 0.5f}, {100, 100});
    o->AddComponent<Image>()->color = Color::White().WithAlpha(c.imageAlpha);
    Rgba8 p = h.ReadPixel(270, 480);
    EXPECT_NEAR(p.r, c.expected, 2) << "groups " << c.groups.size() << " image alpha " << c.imageAlpha;
    EXPECT_EQ(p.r, p.g);
  }
}

TEST_F(renderPixels, ClipMaskHidesWhatIsOutsideItsOpenPart) {
  struct Case {
    const char* name;
    bool world;
    float reveal;
    ClipMask::From from;
    std::vector<Vec2> shown, hidden;  // screen points
  };
  const std::vector<Case> cases = {
      {"canvas, open", false, 1, ClipMask::From::Left, {{270, 480}, {315, 480}}, {{340, 480}, {270, 400}}},
      {"canvas, half from left", false, 0.5f, ClipMask::From::Left, {{230, 480}}, {{290, 480}}},
      {"canvas, half from top", false, 0.5f, ClipMask::From::Top, {{270, 450}}, {{270, 510}}},
      {"world, open", true, 1, ClipMask::From::Left, {{270, 480}, {310, 480}}, {{340, 480}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    HeadlessHost h(e);
    e.CreateObject("camera")->AddComponent<Camera>()->backgroundColor = Color::Black();
    ClipMask* mask = nullptr;
    if (c.world) {
      // A one-unit (96 px) mask over a three-unit sprite.
      SceneObject* m = e.CreateObject("mask");
      mask = m->AddComponent<ClipMask>();
      mask->size = {1, 1};
      SceneObject* s = m->AddChild("sprite");
      auto* sr = s->AddComponent<SpriteRenderer>();
      sr->sprite = Sprites::Solid({300, 300}, 100);
      sr->color = kRed;
    } else {
      SceneObject* canvas = e.CreateObject("canvas");
      canvas->AddComponent<Canvas>();
      SceneObject* m = canvas->AddChild("mask");
      m->SetRectAnchored({0.5f, 0.5f}, {100, 100});
      mask = m->AddComponent<ClipMask>();
      SceneObject* img = m->AddChild("image");
      img->SetRectAnchored({0.5f, 0.5f}, {300, 300});
      img->AddComponent<Image>()->color = kRed;
    }
    mask->reveal = c.reveal;
    mask->revealFrom = c.from;
    for (Vec2 p : c.shown) EXPECT_TRUE(Near(h.ReadPixel(int(p.x), int(p.y)), kRed)) << p.x << "," << p.y;
    for (Vec2 p : c.hidden) EXPECT_TRUE(Near(h.ReadPixel(int(p.x), int(p.y)), Color::Black())) << p.x << "," << p.y;
  }
}

// ---------------------------------------------------------------------------------------------
// Image types

TEST_F(renderPixels, FilledImagesShowTheFilledPart) {
  struct Case {
    const char* name;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    std::vector<Vec2> filled, empty;
  };
  // A 200 x 100 image at the centre: x 170..370, y 430..530.
  const Vec2 left{200, 480}, right{340, 480}, top{270, 445}, bottom{270, 515};
  const Vec2 topLeft{220, 450}, topRight{320, 450}, bottomLeft{220, 510}, bottomRight{320, 510};
  using F = Image::FillMethod;
  const std::vector<Case> cases = {
      {"horizontal from left", F::Horizontal, 0, true, 0.5f, {left}, {right}},
      {"horizontal from right", F::Horizontal, 1, true, 0.5f, {right}, {left}},
      {"vertical from bottom", F::Vertical, 0, true, 0.5f, {bottom}, {top}},
      {"vertical from top", F::Vertical, 1, true, 0.5f, {top}, {bottom}},
      {"radial quarter clockwise", F::Radial360, 0, true, 0.25f, {topRight}, {topLeft, bottomRight}},
      {"radial quarter anticlockwise", F::Radial360, 0, false, 0.25f, {topLeft}, {topRight, bottomLeft}},
      {"radial three quarters", F::Radial360, 0, true, 0.75f, {topRight, bottomRight, bottomLeft}, {topLeft}},
      {"radial full", F::Radial360, 0, true, 1, {topLeft, topRight, bottomLeft, bottomRight}, {}},
  };
  Image* img = MakeImage(MakeCanvas(), {200, 100}, Color::White());
  img->sprite = Sprites::FromFile("two_tone.svg");
  img->type = Image::Type::Filled;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    img->fillAmount = c.amount;
    host.RenderFrame();
    for (Vec2 p : c.filled) EXPECT_TRUE(Bright(At(p))) << "filled " << p.x << "," << p.y;
    for (Vec2 p : c.empty) EXPECT_TRUE(Near(At(p), Color::Black())) << "empty " << p.x << "," << p.y;
  }
  // Cropping keeps the art in place: the left half of a half-filled image is the art's left.
  img->fillMethod = F::Horizontal;
  img->fillOrigin = 0;
  img->fillAmount = 0.5f;
  host.RenderFrame();
  EXPECT_TRUE(Near(At(topLeft), kRed));
  EXPECT_TRUE(Near(At(bottomLeft), kGreen));
}

TEST_F(renderPixels, RadialFillCutsTheArtWithoutMovingIt) {
  // Half a turn clockwise from the top keeps the right half exactly as the whole image draws it.
  Image* img = MakeImage(MakeCanvas(), {200, 200}, Color::White());  // x 170..370, y 380..580
  img->sprite = Sprites::Circle(200);
  std::vector<Rgba8> whole;
  host.RenderFrame();
  for (int y = 380; y < 580; y += 3)
    for (int x = 275; x < 370; x += 3) whole.push_back(At(x, y));
  img->type = Image::Type::Filled;
  img->fillMethod = Image::FillMethod::Radial360;
  img->fillAmount = 0.5f;
  host.RenderFrame();
  size_t i = 0, differing = 0;
  for (int y = 380; y < 580; y += 3)
    for (int x = 275; x < 370; x += 3, ++i)
      if (!Near(At(x, y), Color{whole[i].r / 255.0f, whole[i].g / 255.0f, whole[i].b / 255.0f, 1}, 3)) differing++;
  EXPECT_EQ(differing, 0u);
  EXPECT_TRUE(Near(At(240, 480), Color::Black()));
  // Refilling reuses the image's texture.
  size_t textures = host.Renderer().GetStats().textures;
  img->fillAmount = 0.3f;
  host.RenderFrame();
  EXPECT_EQ(host.Renderer().GetStats().textures, textures);
  EXPECT_TRUE(Near(At(330, 540), Color::Black()));
}

TEST_F(renderPixels, SlicedRoundedPanelKeepsItsCornerRadius) {
  Image* img = MakeImage(MakeCanvas(), {300, 100}, Color::White());  // x 120..420, y 430..530
  img->sprite = Sprites::Rounded({60, 60}, 20);
  img->type = Image::Type::Sliced;
  EXPECT_TRUE(Near(At(121, 431), Color::Black()));  // the corner is cut
  EXPECT_TRUE(Bright(At(125, 440)));                 // inside a 20 px corner, outside a stretched one
  EXPECT_TRUE(Bright(At(270, 431)));                 // the top edge runs straight
  EXPECT_TRUE(Bright(At(418, 480)));
  // Stretched as a simple image, the corner grows with the rect.
  img->type = Image::Type::Simple;
  host.RenderFrame();
  EXPECT_TRUE(Near(At(125, 440), Color::Black()));
}

// A big rounded rectangle looks the same whether drawn from one raster of its size or from nine
// slices of a small one, which is how it is drawn now: the small one is a few KB, not ~1 MB.
TEST_F(renderPixels, ABigRoundedRectangleIsDrawnFromASmallRaster) {
  Image* img = MakeImage(MakeCanvas(), {400, 600}, Color::White());  // x 70..470, y 180..780
  img->sprite = Sprites::Rounded({200, 300}, 30);                      // radius 60 px as drawn
  struct Probe {
    int x, y;
    bool bright;
  };
  const Probe probes[] = {
      {72, 182, false}, {80, 190, false},    // outside the top-left arc
      {92, 202, true},  {270, 181, true},    // inside it; the top edge
      {468, 778, false}, {445, 755, true},   // the bottom-right arc
      {71, 480, true},  {270, 480, true},    // the left edge; the middle
  };
  host.RenderFrame();
  for (const Probe& p : probes) EXPECT_EQ(Bright(At(p.x, p.y)), p.bright) << p.x << "," << p.y;
  EXPECT_LT(host.Renderer().GetStats().textureBytes, size_t{64} << 10);
}

TEST_F(renderPixels, PreserveAspectFitsTheSpriteInsideItsRect) {
  Image* img = MakeImage(MakeCanvas(), {200, 200}, Color::White());  // the art is 2:1 -> 200 x 100
  img->sprite = Sprites::FromFile("two_tone.svg");
  img->preserveAspect = true;
  EXPECT_TRUE(Near(At(270, 400), Color::Black()));
  EXPECT_TRUE(Near(At(220, 450), kRed));
  EXPECT_TRUE(Near(At(270, 515), kGreen));
  EXPECT_TRUE(Near(At(270, 560), Color::Black()));
}

// ---------------------------------------------------------------------------------------------
// SVG sprites

TEST_F(renderPixels, SvgIsRasterisedAtItsDrawnSizeAndCached) {
  Image* img = MakeImage(MakeCanvas(), {200, 100}, Color::White());  // 10x its natural size
  img->sprite = Sprites::FromFile("two_tone.svg");
  EXPECT_TRUE(Near(At(220, 450), kRed));
  EXPECT_TRUE(Near(At(320, 450), kBlue));
  EXPECT_TRUE(Near(At(270, 505), kGreen));
  // Crisp where the colours meet: scaled up from 20 x 10 these would be blends.
  EXPECT_TRUE(Near(At(267, 450), kRed, 2));
  EXPECT_TRUE(Near(At(272, 450), kBlue, 2));
  const auto& stats = host.Renderer().GetStats();
  EXPECT_EQ(stats.svgRasterised, 1);
  host.RenderFrame();
  EXPECT_EQ(stats.svgRasterised, 1) << "a steady screen must not rasterise again";
  img->Object().SetRectAnchored({0.5f, 0.5f}, {400, 200});
  host.RenderFrame();
  EXPECT_EQ(stats.svgRasterised, 2);
  EXPECT_TRUE(Near(At(267, 450), kRed, 2));
}

TEST_F(renderPixels, SvgsNewInOneFrameAreRasterisedOnceEachAndDrawnInThatFrame) {
  SceneObject* canvas = MakeCanvas();
  struct Placed {
    Vec2 size, offset;
  };
  // Three sizes, one of them twice, and a label: the frame is recorded again once its rasters exist.
  const Placed placed[] = {{{200, 100}, {0, 300}}, {{100, 50}, {0, 100}}, {{100, 50}, {0, -50}}, {{300, 150}, {0, -250}}};
  for (const Placed& p : placed) MakeImage(canvas, p.size, Color::White(), p.offset)->sprite = Sprites::FromFile("two_tone.svg");
  MakeLabel(canvas, {300, 60}, "Shop", 30)->Object().SetRectAnchored({0.5f, 0.5f}, {300, 60}, {0, 420});
  const auto& stats = host.Renderer().GetStats();
  host.RenderFrame();
  EXPECT_EQ(stats.svgRasterised, 3);
  EXPECT_EQ(stats.textRendered, 1);
  for (const Placed& p : placed) {
    const float y = 480 - p.offset.y - p.size.y / 4, quarter = p.size.x / 4;  // the top half: red, then blue
    EXPECT_TRUE(Near(At(Vec2{270 - quarter, y}), kRed)) << "the " << p.size.x << " px picture at " << p.offset.y;
    EXPECT_TRUE(Near(At(Vec2{270 + quarter, y}), kBlue)) << "the " << p.size.x << " px picture at " << p.offset.y;
  }
  const long long calls = stats.drawCalls;
  host.RenderFrame();
  EXPECT_EQ(stats.drawCalls - calls, calls) << "a frame recorded twice counts its draws once";
  EXPECT_EQ(stats.svgRasterised, 3);
}

TEST_F(renderPixels, ProgressiveRastersShowAStandInThenTheCrispArt) {
  host.Renderer().SetProgressiveRasters(true);
  Image* img = MakeImage(MakeCanvas(), {400, 200}, Color::White());  // x 70..470, y 380..580
  img->sprite = Sprites::FromFile("two_tone.svg");
  host.RunFrames(2);
  host.RenderFrame();
  const auto& stats = host.Renderer().GetStats();
  EXPECT_EQ(stats.svgRasterised, 1) << "a quick stand-in, drawn at once";
  EXPECT_TRUE(Bright(At(170, 430)));
  // The crisp raster arrives from the worker through the work queue, which wakes the loop.
  auto t0 = std::chrono::steady_clock::now();
  while (!engine.WantsFrames() && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(engine.WantsFrames());
  host.Step();
  host.RenderFrame();
  EXPECT_EQ(stats.svgRasterised, 2);
  EXPECT_TRUE(Near(At(267, 430), kRed, 2));
  EXPECT_TRUE(Near(At(272, 430), kBlue, 2));
}

TEST_F(renderPixels, WorldSpriteFlipsMirrorTheArt) {
  struct Case {
    bool flipX, flipY;
    Color topLeft;
  };
  const std::vector<Case> cases = {{false, false, kRed}, {true, false, kBlue}, {false, true, kGreen}};
  // 2 x 1 units: 192 x 96 pixels centred on the screen; the top-left quarter is at (222, 456).
  SpriteRenderer* sr = MakeWorldSprite({0, 0}, Color::White(), Sprites::FromFile("two_tone.svg", 10));
  for (const Case& c : cases) {
    sr->flipX = c.flipX;
    sr->flipY = c.flipY;
    host.RenderFrame();
    EXPECT_TRUE(Near(At(222, 456), c.topLeft)) << "flipX " << c.flipX << " flipY " << c.flipY;
  }
}

TEST_F(renderPixels, MissingSpriteFileDrawsAMagentaPlaceholder) {
  MakeImage(MakeCanvas(), {50, 50}, Color::White())->sprite = Sprites::FromFile("no/such/file.svg");
  EXPECT_TRUE(Near(At(270, 480), Color{1, 0, 1, 1}));
}

// ---------------------------------------------------------------------------------------------
// Labels

TEST_F(renderPixels, LabelDrawsInsideItsRectInItsColours) {
  SceneObject* canvas = MakeCanvas();
  Label* label = MakeLabel(canvas, {300, 80}, "Hello");  // x 120..420, y 440..520
  Box inside = BrightBox(120, 440, 420, 520);
  EXPECT_GT(inside.count, 200);
  EXPECT_EQ(BrightBox(0, 380, 540, 440).count + BrightBox(0, 520, 540, 580).count, 0);
  auto red = [](Rgba8 p) { return p.r > 150 && p.g < 60 && p.b < 60; };
  auto green = [](Rgba8 p) { return p.g > 150 && p.r < 60 && p.b < 60; };
  auto white = [](Rgba8 p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  EXPECT_EQ(BrightBox(120, 440, 420, 520, red).count, 0);

  label->SetText("<color=#ff0000>Hello</color>");
  EXPECT_GT(BrightBox(120, 440, 420, 520, red).count, 100);
  EXPECT_EQ(BrightBox(120, 440, 420, 520, white).count, 0);

  label->SetText("Hi <color=#00ff00>there</color> you");
  EXPECT_GT(BrightBox(120, 440, 420, 520, green).count, 50);
  EXPECT_GT(BrightBox(120, 440, 420, 520, white).count, 50);
  // The green word sits between the white ones.
  Box g = BrightBox(120, 440, 420, 520, green), w = BrightBox(120, 440, 420, 520, white);
  EXPECT_LT(w.x0, g.x0);
  EXPECT_GT(w.x1, g.x1);
}

TEST_F(renderPixels, LabelAlignmentPlacesTheTextInTheRect) {
  struct Case {
    TextAlign align;
    int wantX, wantY;  // -1 start, 0 middle, 1 end
  };
  const std::vector<Case> cases = {{TextAlign::TopLeft, -1, -1},    {TextAlign::Center, 0, 0},
                                   {TextAlign::BottomRight, 1, 1},  {TextAlign::Top, 0, -1},
                                   {TextAlign::Right, 1, 0},        {TextAlign::BottomLeft, -1, 1}};
  Label* label = MakeLabel(MakeCanvas(), {400, 200}, "Hi", 30);  // x 70..470, y 380..580
  for (const Case& c : cases) {
    label->alignment = c.align;
    Box b = BrightBox(60, 370, 480, 590);
    ASSERT_GT(b.count, 0);
    auto check = [](int want, int lo, int hi, int from, int to) {
      if (want < 0) return from - lo < 12;
      if (want > 0) return hi - to < 16;
      return std::abs((from + to) / 2 - (lo + hi) / 2) < 12;
    };
    EXPECT_TRUE(check(c.wantX, 70, 470, b.x0, b.x1)) << int(c.align) << " x " << b.x0 << ".." << b.x1;
    EXPECT_TRUE(check(c.wantY, 380, 580, b.y0, b.y1)) << int(c.align) << " y " << b.y0 << ".." << b.y1;
  }
}

TEST_F(renderPixels, LabelWrapsToItsWidthAndAutoShrinkKeepsItInside) {
  SceneObject* canvas = MakeCanvas();
  Label* label = MakeLabel(canvas, {200, 40}, "A sentence far too long for this box", 30);  // x 170..370, y 460..500
  label->wrap = false;
  EXPECT_GT(BrightBox(0, 400, 170, 560).count, 0) << "unwrapped text overflows sideways";
  label->wrap = true;
  Box wrapped = BrightBox(0, 300, 540, 660);
  EXPECT_GE(wrapped.x0, 168);
  EXPECT_LE(wrapped.x1, 372);
  EXPECT_GT(wrapped.y1 - wrapped.y0, 80) << "several lines";
  label->autoShrink = true;
  Box shrunk = BrightBox(0, 300, 540, 660);
  EXPECT_GT(shrunk.count, 0);
  EXPECT_GE(shrunk.x0, 168);
  EXPECT_LE(shrunk.x1, 372);
  EXPECT_GE(shrunk.y0, 458);
  EXPECT_LE(shrunk.y1, 502);
}

TEST_F(renderPixels, LabelDrawsInlineSpritesAndOutlines) {
  Label::RegisterInlineSprite("test_dot", Sprites::Circle(64));
  Label* label = MakeLabel(MakeCanvas(), {300, 80}, "<color=#ff0000>ab</color><sprite=test_dot>");
  auto white = [](Rgba8 p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  auto red = [](Rgba8 p) { return p.r > 150 && p.g < 60 && p.b < 60; };
  Box dot = BrightBox(120, 440, 420, 520, white), text = BrightBox(120, 440, 420, 520, red);
  EXPECT_GT(dot.count, 200) << "the sprite keeps its own colours";
  EXPECT_GT(dot.x0, text.x1 - 2) << "and follows the text";
  EXPECT_GT(dot.y1 - dot.y0, 30) << "as tall as the line";

  label->SetText("ab");
  label->color = Color::White();
  EXPECT_EQ(BrightBox(120, 440, 420, 520, red).count, 0);
  label->outlineColor = kRed;
  label->outlineWidth = 3;
  EXPECT_GT(BrightBox(120, 440, 420, 520, red).count, 50);
}

TEST_F(renderPixels, LabelTextIsRenderedOnceWhileItDoesNotChange) {
  Label* label = MakeLabel(MakeCanvas(), {300, 80}, "Steady <b>text</b>");
  host.RenderFrame();
  const auto& stats = host.Renderer().GetStats();
  long long first = stats.textRendered;
  EXPECT_GE(first, 2);  // a regular and a bold run
  host.RunFrames(3);
  host.RenderFrame();
  host.RenderFrame();
  EXPECT_EQ(stats.textRendered, first);
  label->SetText("Changed");
  host.RenderFrame();
  EXPECT_EQ(stats.textRendered, first + 1);
}

// ---------------------------------------------------------------------------------------------
// Size classes and cache bounds

// A picture and a label grow from a twentieth of their size over a second, drawn every frame as a
// window draws: they are rasterised at a few size classes, not at every size they pass through,
// and once they stop, one more frame draws them exact.
TEST_F(renderPixels, AGrowingPictureAndLabelUseAFewSizeClassesThenRestExact) {
  SceneObject* canvas = MakeCanvas();
  Image* img = MakeImage(canvas, {200, 100}, Color::White());
  img->sprite = Sprites::FromFile("two_tone.svg");
  Label* label = MakeLabel(canvas, {400, 100}, "Growing", 48);
  label->Object().SetLocalPosition({0, -200, 0});
  img->Object().SetLocalScale(0.05f);
  label->Object().SetLocalScale(0.05f);
  host.RenderFrame();
  const auto& stats = host.Renderer().GetStats();
  const long long svgBefore = stats.svgRasterised, fontsBefore = stats.fontsOpened;
  Tweens::Scale(&img->Object(), 1.0f, 1.0f)->SetEase(Ease::Linear);
  Tweens::Scale(&label->Object(), 1.0f, 1.0f)->SetEase(Ease::Linear);
  for (int frame = 0; frame < 60; ++frame) {
    host.Step();
    host.RenderFrame();
  }
  // Up to 200 px: the classes 16 .. 256 (nine); per-pixel buckets made ~60.
  EXPECT_LE(stats.svgRasterised - svgBefore, 10);
  EXPECT_LE(stats.fontsOpened - fontsBefore, 8) << "a font per size class of 2.4 .. 48 px";
  EXPECT_TRUE(engine.WantsFrames()) << "the last grown frame asks for the exact one after it";
  host.Step();
  host.RenderFrame();
  EXPECT_FALSE(engine.WantsFrames());
  // Exact at rest: crisp where the colours meet, as a raster made at this size.
  EXPECT_TRUE(Near(At(267, 450), kRed, 2));
  EXPECT_TRUE(Near(At(272, 450), kBlue, 2));
  const long long settled = stats.svgRasterised + stats.fontsOpened;
  host.Step();
  host.RenderFrame();
  EXPECT_EQ(stats.svgRasterised + stats.fontsOpened, settled) << "a still frame rasterises nothing";
}

// Each cache keeps within its bounds by dropping the least recently used: a frame that needed
// sixty font sizes holds them while drawn, and the next frame without them lets them go.
TEST_F(renderPixels, CachesDropTheLeastRecentlyUsedBeyondTheirBounds) {
  SceneObject* canvas = MakeCanvas();
  std::vector<SceneObject*> many;
  for (int i = 0; i < 60; ++i) many.push_back(&MakeLabel(canvas, {500, 80}, "Size " + std::to_string(i), 10.0f + i)->Object());
  MakeLabel(canvas, {300, 60}, "Stays", 75)->Object().SetLocalPosition({0, 300, 0});
  host.RenderFrame();
  const auto& stats = host.Renderer().GetStats();
  EXPECT_GE(stats.fontsOpened, 61);
  for (SceneObject* o : many) engine.DestroyNow(o);
  host.RenderFrame();
  EXPECT_LE(stats.fonts, 24u);
  EXPECT_GE(stats.fonts, 1u) << "what is still drawn keeps its font";
  EXPECT_LE(stats.layouts, 256u);
  EXPECT_LE(stats.textureBytes, size_t{48} << 20);
  const long long opened = stats.fontsOpened;
  host.RenderFrame();
  EXPECT_EQ(stats.fontsOpened, opened) << "the label still drawn was not evicted";
}

// A frame that would put the same pixels on the output is not sent: nothing to present. What
// changes a pixel is sent: a move of a whole pixel, new pixels in a texture (a radial fill), a
// repaint asked for by the host.
TEST_F(renderPixels, AFrameThatLooksTheSameIsNotSentAgain) {
  SceneObject* canvas = MakeCanvas();
  Image* img = MakeImage(canvas, {100, 100}, kRed);
  Image* pie = MakeImage(canvas, {100, 100}, kGreen, {0, 200});
  pie->type = Image::Type::Filled;
  pie->fillMethod = Image::FillMethod::Radial360;
  pie->fillAmount = 0.5f;
  SdlRenderer& r = host.Renderer();
  auto sent = [&] {
    host.Step();
    long long unchanged = r.GetStats().framesUnchanged;
    r.Render();
    bool drawn = r.TakeFrameDrawn();
    EXPECT_EQ(drawn, r.GetStats().framesUnchanged == unchanged);
    return drawn;
  };
  struct Case {
    const char* change;
    std::function<void()> apply;
    bool sent;
  };
  const Case cases[] = {
      {"nothing", [] {}, false},
      {"a tenth of a pixel", [&] { img->Object().SetLocalPosition({0.1f, 0, 0}); }, false},
      {"two pixels", [&] { img->Object().SetLocalPosition({2, 0, 0}); }, true},
      {"a radial fill", [&] { pie->SetFillAmount(0.7f); }, true},
      {"a colour", [&] { img->SetColor(kBlue); }, true},
      {"nothing again", [] {}, false},
      {"a repaint", [&] { engine.RequestRedraw(); }, true},
  };
  sent();
  for (const Case& c : cases) {
    c.apply();
    EXPECT_EQ(sent(), c.sent) << c.change;
  }
  EXPECT_TRUE(Near(At(272, 480), kBlue)) << "the output keeps the last frame sent";
  auto dir = std::filesystem::temp_directory_path() / ("ws-unchanged-" + std::to_string(::getpid()));
  ASSERT_TRUE(r.SavePng((dir / "still.png").string())) << "a picture of a frame that was not sent";
  SDL_Surface* shot = IMG_Load((dir / "still.png").string().c_str());
  ASSERT_NE(shot, nullptr);
  SDL_FreeSurface(shot);
  std::filesystem::remove_all(dir);
}

// Drawing only what changed gives the pixels of a whole redraw, bit for bit, frame after frame:
// each frame is drawn as damage allows, read back, drawn again whole (a repaint) and read back.
// The scene has what cuts a frame into parts badly if anything is off: a scaled SVG backdrop
// under everything, a sprite turning, a label changing its text, a colour change, a clip
// sliding over a scaled SVG, a radial fill, a popup's dim and rounded panel growing in, and a
// picture destroyed mid-run.
TEST_F(renderPixels, DrawingOnlyWhatChangedGivesTheWholeRedrawsPixels) {
  SceneObject* back = MakeCanvas(0, true);
  Image* sky = MakeImage(back, {540, 960}, Color::White());
  sky->sprite = Sprites::FromFile("two_tone.svg");
  SpriteRenderer* tile = MakeWorldSprite({0.5f, 1}, kYellow, Sprites::FromFile("two_tone.svg"));
  SceneObject* canvas = MakeCanvas(1);
  Label* moves = MakeLabel(canvas, {300, 60}, "Moves 0", 36);
  moves->Object().SetLocalPosition({0, 380, 0});
  Image* lamp = MakeImage(canvas, {40, 40}, kRed, {-200, -300});
  SceneObject* maskObject = MakeElement(canvas, {120, 120}, {150, -300});
  auto* mask = maskObject->AddComponent<ClipMask>();
  Image* masked = MakeImage(maskObject, {180, 90}, Color::White());
  masked->sprite = Sprites::FromFile("two_tone.svg");
  Image* pie = MakeImage(canvas, {90, 90}, kGreen, {-150, 250});
  pie->type = Image::Type::Filled;
  pie->fillMethod = Image::FillMethod::Radial360;
  Image* doomed = MakeImage(canvas, {70, 70}, kBlue, {200, 100});
  SceneObject* popup = MakeCanvas(2);
  MakeImage(popup, {540, 960}, Color{0, 0, 0, 0.5f});  // the dim
  Image* panel = MakeImage(popup, {400, 300}, Color::White());
  panel->sprite = Sprites::Rounded({400, 300}, 40);
  panel->type = Image::Type::Sliced;
  popup->SetActive(false);

  SdlRenderer& r = host.Renderer();
  auto frame = [&](int i) {
    tile->Object().SetLocalRotation(-9.0f * i);
    if (i % 4 == 0) moves->SetText("Moves " + std::to_string(i / 4));
    lamp->SetColor(i % 2 ? kRed : kGreen);
    mask->SetReveal(0.2f + 0.03f * i);
    pie->SetFillAmount(0.02f * i);
    if (i == 12) engine.DestroyNow(&doomed->Object());
    if (i == 15) popup->SetActive(true);
    if (i >= 15) panel->Object().SetLocalScale(std::min(1.0f, 0.3f + 0.1f * (i - 15)));
  };
  host.RenderFrame();
  const long long partialBefore = r.GetStats().framesPartial;
  for (int i = 1; i <= 28; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    frame(i);
    host.Step();
    r.Render();
    Sprite limited = r.CaptureFrame();
    engine.RequestRedraw();
    r.Render();
    Sprite whole = r.CaptureFrame();
    ASSERT_TRUE(limited && whole && limited->pixels && whole->pixels);
    const std::vector<uint8_t>& a = *limited->pixels;
    const std::vector<uint8_t>& b = *whole->pixels;
    ASSERT_EQ(a.size(), b.size());
    size_t differ = 0, first = a.size();
    for (size_t k = 0; k < a.size(); ++k)
      if (a[k] != b[k]) differ++, first = std::min(first, k);
    EXPECT_EQ(differ, 0u) << "first at x " << (first / 4) % 540 << ", y " << (first / 4) / 540;
  }
  EXPECT_GE(r.GetStats().framesPartial - partialBefore, 20) << "most of these frames change a small part";
}

// Copies at quarter turns and mirrored, drawn from copies turned once, against SDL turning them
// at each draw: every turn and mirror, odd and even and oblong sizes, at their own size and
// stretched (a fractional drawn size turns about a fractional centre), at fractional places,
// with and without alpha and tint, blended and not, over a backdrop that shows any blending
// difference; whole frames and frames drawn in part by a square sliding across them.
TEST_F(renderPixels, CopiesTurnedOnceHaveThePixelsOfSdlsTurn) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, static_cast<uint8_t>(seed >> 24); };
  auto pixels = [&](int w, int h, bool alpha) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = (i % 4 == 3 && !alpha) ? 255 : next();
    return Sprites::FromPixels(w, h, std::move(rgba));
  };
  SceneObject* back = MakeCanvas(0, true);
  MakeImage(back, {540, 960}, Color::White())->sprite = pixels(135, 240, false);  // stretched 4x: gradients
  SceneObject* canvas = MakeCanvas(1);
  struct Turn {
    float degrees;
    Vec2 scale;
  };
  const Turn turns[] = {{90, {1, 1}},  {-90, {1, 1}}, {180, {1, 1}}, {270, {1, 1}},
                        {0, {-1, 1}},  {0, {1, -1}},  {90, {1, -1}}, {-90, {1, -1}}};
  struct Size {
    int w, h;      // the texture
    float dw, dh;  // drawn
  };
  const Size sizes[] = {{37, 37, 37, 37}, {38, 38, 38, 38}, {37, 24, 37, 24}, {24, 37, 24, 37},
                        {37, 37, 37.6f, 37.6f}, {30, 30, 41.3f, 40.7f}, {31, 22, 44, 29.5f}};
  const Color tints[] = {Color::White(), Color{0.8f, 0.45f, 0.9f, 1}, Color{1, 1, 1, 0.6f}};
  int cell = 0, expectTurned = 0;
  for (const Size& size : sizes)
    for (const Turn& turn : turns)
      for (bool alpha : {false, true}) {
          const Color tint = tints[cell % 3];  // each turn meets each tint over the sizes
          const int col = cell % 10, row = cell / 10;
          const Vec2 at{-243.0f + 54 * col + 0.25f * (cell % 4), 452.0f - 56 * row + 0.5f * (cell % 3)};
          Image* img = MakeImage(canvas, {size.dw, size.dh}, tint, at);
          img->sprite = pixels(size.w, size.h, alpha);
          img->Object().SetLocalRotation(turn.degrees);
          img->Object().SetLocalScale(Vec3{turn.scale.x, turn.scale.y, 1});
          // SDL tints an unblended copy before it turns it: that one keeps SDL's own turn.
          const bool straight = std::fmod(turn.degrees, 180.0f) == 0;
          const bool unblended = !alpha && straight && tint.a == 1;
          if (!(unblended && (tint.r < 1 || tint.g < 1 || tint.b < 1))) expectTurned++;
          ++cell;
        }
  ASSERT_LE(cell, 10 * 16);
  Image* slider = MakeImage(canvas, {23, 23}, Color{0.2f, 0.9f, 0.4f, 0.7f}, {-270, 0});

  SdlRenderer& r = host.Renderer();
  auto capture = [&] {
    Sprite shot = r.CaptureFrame();
    return shot && shot->pixels ? *shot->pixels : std::vector<uint8_t>{};
  };
  auto same = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) -> ::testing::AssertionResult {
    if (a.empty() || a.size() != b.size()) return ::testing::AssertionFailure() << "no picture";
    size_t differ = 0, first = a.size();
    for (size_t k = 0; k < a.size(); k += 4)
      if (std::memcmp(&a[k], &b[k], 4) != 0) differ++, first = std::min(first, k);
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " pixels differ, the first at x " << (first / 4) % 540 << ", y "
                                         << (first / 4) / 540;
  };
  host.RenderFrame();
  EXPECT_EQ(r.GetStats().turned, static_cast<size_t>(expectTurned));
  const long long partialBefore = r.GetStats().framesPartial;
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    slider->Object().SetRectAnchored({0.5f, 0.5f}, {23, 23}, {-250.0f + 47.3f * i, 430.0f - 83.1f * i});
    host.Step();
    r.Render();  // in part, turned copies cut by the damage
    const std::vector<uint8_t> partial = capture();
    r.SetTurnedCopies(false);
    engine.RequestRedraw();
    r.Render();  // whole, SDL turning every copy
    const std::vector<uint8_t> bySdl = capture();
    r.SetTurnedCopies(true);
    r.Render();  // whole, turned copies
    const std::vector<uint8_t> whole = capture();
    EXPECT_TRUE(same(partial, bySdl)) << "in part";
    EXPECT_TRUE(same(whole, bySdl)) << "whole";
  }
  EXPECT_GE(r.GetStats().framesPartial - partialBefore, 10);
}

// A dialog opening over a screen with pictures not rasterised yet: the screen under the first of
// them is drawn while they are made, the rest after. The frame must be the one drawn whole,
// including a picture cut by a clip that was already in force where the first part ended.
TEST_F(renderPixels, AFrameDrawnWhileItsRastersAreMadeIsTheWholeFrame) {
  SceneObject* back = MakeCanvas(0, true);
  MakeImage(back, {540, 960}, Color::White())->sprite = Sprites::FromFile("two_tone.svg");
  MakeImage(MakeCanvas(1), {540, 960}, Color{0, 0, 0, 0.5f});  // the screen's own dim
  SceneObject* dialog = MakeCanvas(2);
  dialog->AddComponent<FadeGroup>()->alpha = 0.6f;
  MakeImage(dialog, {540, 960}, Color{0.1f, 0.3f, 0.4f, 0.8f});  // its sky
  SceneObject* window = MakeElement(dialog, {200, 160}, {-60, 120});
  window->AddComponent<ClipMask>();
  MakeImage(window, {180, 140}, kYellow, {10, 0});  // inside the clip, first
  MakeImage(window, {300, 150}, Color::White(), {40, 20})->sprite = Sprites::FromFile("two_tone.svg");  // cut by it
  MakeImage(dialog, {120, 60}, Color::White(), {100, -200})->sprite = Sprites::FromFile("two_tone.svg");
  Image* panel = MakeImage(dialog, {300, 200}, Color{1, 1, 1, 0.7f}, {0, -320});
  panel->sprite = Sprites::Rounded({300, 200}, 30);
  panel->type = Image::Type::Sliced;
  dialog->SetActive(false);

  SdlRenderer& r = host.Renderer();
  host.RenderFrame();
  const long long aheadBefore = r.GetStats().framesDrawnAhead;
  dialog->SetActive(true);
  host.Step();
  r.Render();
  ASSERT_EQ(r.GetStats().framesDrawnAhead - aheadBefore, 1)
      << "the screen under the dialog is drawn while its rasters are made";
  Sprite ahead = r.CaptureFrame();
  engine.RequestRedraw();
  r.Render();
  Sprite whole = r.CaptureFrame();
  ASSERT_TRUE(ahead && whole && ahead->pixels && whole->pixels);
  const std::vector<uint8_t>& a = *ahead->pixels;
  const std::vector<uint8_t>& b = *whole->pixels;
  ASSERT_EQ(a.size(), b.size());
  size_t differ = 0, first = a.size();
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k]) differ++, first = std::min(first, k);
  EXPECT_EQ(differ, 0u) << "first at x " << (first / 4) % 540 << ", y " << (first / 4) / 540;

  // A small new picture changes a small part: drawn in part after its raster, nothing ahead.
  MakeImage(dialog, {60, 30}, Color::White(), {-150, -200})->sprite = Sprites::FromFile("two_tone.svg");
  const long long partialBefore = r.GetStats().framesPartial;
  host.Step();
  r.Render();
  EXPECT_EQ(r.GetStats().framesDrawnAhead - aheadBefore, 1);
  EXPECT_EQ(r.GetStats().framesPartial - partialBefore, 1);
}

// Plain rectangles (dims, veils, card faces) are filled rather than copied from a white texture
// tinted by their colour; the two must give the same pixels, bit for bit, on the software
// renderer's headless and window formats, for alphas in steps of 5 over every value below.
TEST(renderFill, AWhiteCopyFillsTheSamePixelsAsItsTintedCopy) {
  const Uint32 formats[] = {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888};
  const SDL_Color colours[] = {{5, 15, 26, 0}, {12, 51, 80, 0},    {255, 255, 255, 0},
                               {0, 0, 0, 0},   {127, 227, 239, 0}, {254, 1, 128, 0}};
  for (Uint32 format : formats) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    // 256 x 256 below: every red against every green, blue their mix, alpha the rows again.
    auto below = [format] {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, format);
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
          reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                    y * s->pitch)[x] = SDL_MapRGBA(s->format, Uint8(x), Uint8(y),
                                                                   Uint8((x * 7 + y * 3) & 255), Uint8(255 - y));
      return s;
    };
    SDL_Surface* copied = below();
    SDL_Surface* filled = below();
    SDL_Renderer* byCopy = SDL_CreateSoftwareRenderer(copied);
    SDL_Renderer* byFill = SDL_CreateSoftwareRenderer(filled);
    ASSERT_TRUE(byCopy && byFill);
    SDL_Surface* whitePixels = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(whitePixels, nullptr, 0xffffffffu);
    SDL_Texture* white = SDL_CreateTextureFromSurface(byCopy, whitePixels);
    SDL_FreeSurface(whitePixels);
    size_t differ = 0;
    for (const SDL_Color& c : colours)
      for (int a = 0; a < 256; a += 5)
        for (bool blend : {true, false}) {
          if (!blend && a != 255) continue;  // an unblended copy is an opaque one
          const SDL_Rect part{(a * 37) % 200, (a * 11) % 200, 56, 56};
          SDL_SetTextureColorMod(white, c.r, c.g, c.b);
          SDL_SetTextureAlphaMod(white, Uint8(a));
          SDL_SetTextureBlendMode(white, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
          const SDL_Rect from{0, 0, part.w, part.h};
          SDL_RenderCopy(byCopy, white, &from, &part);
          SDL_SetRenderDrawBlendMode(byFill, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
          SDL_SetRenderDrawColor(byFill, c.r, c.g, c.b, Uint8(a));
          SDL_RenderFillRect(byFill, &part);
        }
    SDL_RenderFlush(byCopy);
    SDL_RenderFlush(byFill);
    for (int y = 0; y < 256; ++y)
      differ += std::memcmp(static_cast<Uint8*>(copied->pixels) + y * copied->pitch,
                            static_cast<Uint8*>(filled->pixels) + y * filled->pitch, 256 * 4) != 0;
    EXPECT_EQ(differ, 0u) << "rows whose pixels differ";
    SDL_DestroyTexture(white);
    SDL_DestroyRenderer(byCopy);
    SDL_DestroyRenderer(byFill);
    SDL_FreeSurface(copied);
    SDL_FreeSurface(filled);
  }
}

// ---------------------------------------------------------------------------------------------
// Output sizes

TEST(renderOutput, LogicalScreenIsLetterboxedIntoTheOutput) {
  struct Case {
    const char* name;
    int outW, outH;
    std::vector<SDL_Point> bars, screen;  // output pixels
    SDL_Point spriteInside, spriteOutside;
  };
  const std::vector<Case> cases = {
      // Wider than 9:16: 230-pixel bars left and right.
      {"wide", 1000, 960, {{5, 480}, {994, 480}}, {{240, 20}, {760, 940}}, {500 + 45, 480}, {500 + 52, 480}},
      // Twice the size: everything doubles, no bars.
      {"double", 1080, 1920, {}, {{2, 2}, {1077, 1917}}, {540 + 94, 960}, {540 + 100, 960}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    engine.SetScreenSize({540, 960});
    auto* cam = engine.CreateObject("camera")->AddComponent<Camera>();
    cam->backgroundColor = kBlue;
    cam->orthographicSize = 5;
    auto* sr = engine.CreateObject("sprite")->AddComponent<SpriteRenderer>();
    sr->sprite = Sprites::Solid({100, 100}, 100);
    sr->color = kRed;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, c.outW, c.outH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    {
      SdlRenderer renderer(engine, sdl);
      renderer.Render();
      auto px = [&](SDL_Point p) {
        Uint32 v = static_cast<Uint32*>(surface->pixels)[p.y * surface->pitch / 4 + p.x];
        Rgba8 o;
        SDL_GetRGBA(v, surface->format, &o.r, &o.g, &o.b, &o.a);
        return o;
      };
      for (SDL_Point p : c.bars) EXPECT_TRUE(Near(px(p), kBlue)) << p.x << "," << p.y;  // no backdrop: the camera's colour
      for (SDL_Point p : c.screen) EXPECT_TRUE(Near(px(p), kBlue)) << p.x << "," << p.y;
      EXPECT_TRUE(Near(px(c.spriteInside), kRed));
      EXPECT_TRUE(Near(px(c.spriteOutside), kBlue));
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
}

// A window wider than the portrait screen shows the backdrop (the canvases behind the world) in
// its bars as mirrored copies, so the art runs on without a seam; the world and the screen
// canvases stay on the portrait screen.
TEST(renderOutput, TheBackdropRunsOnIntoTheBarsMirrored) {
  struct Probe {
    int x;
    Color want;
  };
  struct Case {
    const char* name;
    int outW;
    std::vector<Probe> probes;  // at mid-height
  };
  // The backdrop: red on the screen's left half, green on its right half.
  const std::vector<Case> cases = {
      // The screen spans 230..770: the bars hold one mirrored copy each.
      {"one copy a side", 1000, {{235, kRed}, {225, kRed}, {5, kRed}, {765, kGreen}, {775, kGreen}, {994, kGreen}}},
      // The screen spans 730..1270: a mirrored copy, then a straight one, on each side.
      {"two copies a side", 2000, {{735, kRed}, {725, kRed}, {195, kGreen}, {185, kGreen}, {5, kGreen},
                                   {1275, kGreen}, {1805, kRed}, {1815, kRed}, {1995, kRed}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    engine.SetScreenSize({540, 960});
    auto* cam = engine.CreateObject("camera")->AddComponent<Camera>();
    cam->backgroundColor = kBlue;
    SceneObject* backdrop = engine.CreateObject("backdrop");
    backdrop->AddComponent<Canvas>()->behindWorld = true;
    for (auto [anchor, color] : {std::pair{0.0f, kRed}, std::pair{1.0f, kGreen}}) {
      SceneObject* half = backdrop->AddChild("half");
      half->SetRectAnchored({anchor, 0.5f}, {270, 960}, {anchor == 0 ? 135.0f : -135.0f, 0});
      half->AddComponent<Image>()->color = color;
    }
    SceneObject* overlay = engine.CreateObject("overlay");
    overlay->AddComponent<Canvas>();
    SceneObject* cover = overlay->AddChild("cover");
    cover->SetRectAnchored({0.5f, 0.5f}, {540, 100}, {0, 300});
    cover->AddComponent<Image>()->color = kYellow;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, c.outW, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    {
      SdlRenderer renderer(engine, sdl);
      renderer.Render();
      auto px = [&](int x, int y) {
        Uint32 v = static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
        Rgba8 o;
        SDL_GetRGBA(v, surface->format, &o.r, &o.g, &o.b, &o.a);
        return o;
      };
      for (const Probe& p : c.probes) EXPECT_TRUE(Near(px(p.x, 480), p.want)) << "x " << p.x;
      const int screenLeft = (c.outW - 540) / 2;
      EXPECT_TRUE(Near(px(screenLeft + 270, 180), kYellow)) << "the screen canvas is drawn";
      EXPECT_TRUE(Near(px(screenLeft - 5, 180), kRed)) << "and only on the portrait screen";
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
}

// ---------------------------------------------------------------------------------------------
// Rich text and line breaking

// Every character is 10 pixels wide (sizes scale it), lines are 20 high (ascent 16).
class FixedMeasurer : public TextMeasurer {
 public:
  float Width(const TextStyle& s, std::string_view text) override {
    float n = 0;
    for (size_t i = 0; i < text.size(); i += static_cast<size_t>(Utf8Length(static_cast<unsigned char>(text[i])))) n++;
    return n * 10 * s.size / 32;
  }
  FontMetrics Metrics(const TextStyle& s) override { return {16 * s.size / 32, 4 * s.size / 32, 20 * s.size / 32}; }
  float SpriteWidth(const std::string&, float height) override { return height; }
};

std::string Describe(const std::vector<TextPiece>& pieces) {
  std::string out;
  for (const TextPiece& p : pieces) {
    if (!out.empty()) out += " ";
    if (p.kind == TextPiece::Kind::Newline) { out += "\\n"; continue; }
    if (p.kind == TextPiece::Kind::InlineSprite) { out += "[" + p.text + "]"; continue; }
    out += "'" + p.text + "'";
    if (p.style.bold) out += "b";
    if (p.style.size != 32) out += "@" + std::to_string(static_cast<int>(p.style.size));
    if (!(p.style.color == Color::White())) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%02x%02x%02x", int(p.style.color.r * 255), int(p.style.color.g * 255), int(p.style.color.b * 255));
      out += hex;
    }
  }
  return out;
}

TEST(renderRichText, TagsBecomeStyledPieces) {
  struct Case {
    const char* text;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"plain", "'plain'"},
      {"a<b>b</b>c", "'a' 'b'b 'c'"},
      {"<color=#ff0000>red</color> back", "'red'#ff0000 ' back'"},
      {"<color=#ff0000>r<color=#00ff00>g</color>r</color>", "'r'#ff0000 'g'#00ff00 'r'#ff0000"},
      {"<size=20>small</size><size=50%>half</size>", "'small'@20 'half'@16"},
      {"coins <sprite=coin> 5", "'coins ' [coin] ' 5'"},
      {"<sprite=\"gem\">", "[gem]"},
      {"+250<sprite=\"Coin\" name=\"1\">", "'+250' [Coin]"},  // later attributes are ignored
      {"<sprite=coin name=1>", "[coin]"},
      {"<sprite=\"open>x", "'<sprite=\"open>x'"},
      {"one\ntwo", "'one' \\n 'two'"},
      // Unknown or malformed tags stay as written.
      {"a <i>b</i>", "'a <i>b</i>'"},
      {"<color=blue>x", "'<color=blue>x'"},
      {"<size=big>x", "'<size=big>x'"},
      {"1 < 2 > 0", "'1 < 2 > 0'"},
      {"a<b", "'a<b'"},
      {"x</b></color></size>y", "'xy'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(ParseRichText(c.text, TextStyle{})), c.want) << c.text;
  EXPECT_EQ(Describe(ParseRichText("<b>raw</b>", TextStyle{}, /*rich=*/false)), "'<b>raw</b>'");
}

std::vector<std::string> LineTexts(const TextLayout& layout) {
  std::vector<std::string> out;
  for (const LaidLine& line : layout.lines) {
    std::string s;
    for (const LaidSegment& seg : line.segments) s += seg.isSprite ? "[" + seg.text + "]" : seg.text;
    out.push_back(s);
  }
  return out;
}

TEST(renderRichText, LinesBreakAtSpacesThenBetweenCharacters) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  using L = std::vector<std::string>;
  const std::vector<Case> cases = {
      {"aaa bbb ccc", 75, L{"aaa bbb", "ccc"}},
      {"aaa bbb ccc", 0, L{"aaa bbb ccc"}},          // no wrapping
      {"abcdefghij", 35, L{"abc", "def", "ghi", "j"}},  // a word longer than the line
      {"aa bbbbbbbb", 50, L{"aa", "bbbbb", "bbb"}},
      {"one\n\ntwo", 100, L{"one", "", "two"}},
      {"  indented", 200, L{"  indented"}},           // leading spaces of a paragraph stay
      {"aaa    bbb", 45, L{"aaa", "bbb"}},             // spaces at a break vanish
      {"a<b>bc</b>d efg", 45, L{"abcd", "efg"}},       // a word across styles stays whole
      {"x <sprite=s>y", 30, L{"x", "[s]y"}},
      {"", 100, L{""}},
  };
  FixedMeasurer m;
  for (const Case& c : cases) {
    TextLayout layout = LayoutText(ParseRichText(c.text, TextStyle{}), TextStyle{}, m, c.width);
    EXPECT_EQ(LineTexts(layout), c.lines) << c.text << " at " << c.width;
    for (const LaidLine& line : layout.lines)
      if (c.width > 0) {
        EXPECT_LE(line.width, std::max(c.width, 10.0f)) << c.text;
      }
  }
}

// A font measured in whole pixels, as SDL_ttf gives them: 7.4 px a character, each measured
// string rounded down, so a line measured whole is wider than the sum of its words.
class WholePixelMeasurer : public FixedMeasurer {
 public:
  float Width(const TextStyle& s, std::string_view text) override {
    return std::floor(FixedMeasurer::Width(s, text) * 0.74f);
  }
};

// Lines are broken by the width they are measured at once laid out, so none is wider than the
// box: a line passed by the sum of its words' widths overflowed it, and a label shrunk to fit
// took that for "too big" at nearly every size.
TEST(renderRichText, NoLineIsWiderThanTheWidthItWasBrokenFor) {
  WholePixelMeasurer m;
  const std::string texts[] = {
      "aaaa bbbb cccc dddd eeee ffff",
      "no path from the valve to the goal: no turns of the tiles lead the water there",
      "a <b>bold</b> word and a <sprite=s> sprite among short ones",
      "abcdefghijklmnopqrstuvwxyz",
  };
  for (const std::string& text : texts)
    for (float width = 20; width <= 200; width += 0.5f) {
      TextLayout layout = LayoutText(ParseRichText(text, TextStyle{}), TextStyle{}, m, width);
      for (const LaidLine& line : layout.lines) ASSERT_LE(line.width, width + 0.01f) << text << " at " << width;
    }
  // "aaaa bbbb" is 29 + 7 + 29 = 65 px by its pieces but 66 px whole: it no longer fits 65.5.
  TextLayout two = LayoutText(ParseRichText("aaaa bbbb", TextStyle{}), TextStyle{}, m, 65.5f);
  EXPECT_EQ(LineTexts(two), (std::vector<std::string>{"aaaa", "bbbb"}));
}

TEST(renderRichText, PlacementAlignsLinesAndTheBlock) {
  FixedMeasurer m;
  TextLayout layout = LayoutText(ParseRichText("ab\nabcd", TextStyle{}), TextStyle{}, m, 0);
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_FLOAT_EQ(layout.height, 40);
  EXPECT_FLOAT_EQ(layout.width, 40);
  PlaceText(layout, 100, 100, TextAlign::Center);
  EXPECT_FLOAT_EQ(layout.lines[0].segments[0].x, 40);  // (100 - 20) / 2
  EXPECT_FLOAT_EQ(layout.lines[1].segments[0].x, 30);
  EXPECT_FLOAT_EQ(layout.lines[0].segments[0].y, 30);  // (100 - 40) / 2
  EXPECT_FLOAT_EQ(layout.lines[1].segments[0].y, 50);

  // Mixed sizes share a baseline: the small run sits lower by the difference in ascent.
  TextLayout mixed = LayoutText(ParseRichText("A<size=16>a</size>", TextStyle{}), TextStyle{}, m, 0);
  ASSERT_EQ(mixed.lines[0].segments.size(), 2u);
  EXPECT_FLOAT_EQ(mixed.lines[0].segments[1].y - mixed.lines[0].segments[0].y, 8);
}

// A picture drawn ahead of the renderer is exactly the size asked for, or nothing: a missing
// file, an empty size, or a size of another shape than the art's (SDL_image would fit it in
// and the caller's layout would be off) give no bytes, and the caller draws the file instead.
TEST(RasteriseAssetSvg, GivesTheAskedSizeOrNothing) {
  struct Case {
    const char* file;
    int w, h;
    bool drawn;
    bool opaqueCorner;  // a whole fraction of the art's size leaves no partly covered edge
  } cases[] = {
      {"art/icon.svg", 150, 150, true, false},  // rounded corners
      {"art/background.svg", 135, 240, true, true},
      {"art/background.svg", 100, 100, false, false},  // 540 x 960 art does not fill a square
      {"art/no-such-picture.svg", 64, 64, false, false},
      {"art/icon.svg", 0, 150, false, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> rgba = RasteriseAssetSvg(c.file, c.w, c.h);
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    if (!c.drawn) {
      EXPECT_TRUE(rgba.empty());
      continue;
    }
    ASSERT_EQ(rgba.size(), static_cast<size_t>(c.w) * c.h * 4);
    const size_t centre = (static_cast<size_t>(c.h / 2) * c.w + c.w / 2) * 4;
    EXPECT_EQ(rgba[centre + 3], 255) << "the picture's centre is drawn opaque";
    if (c.opaqueCorner) {
      EXPECT_EQ(rgba.back(), 255) << "the last pixel is partly covered: every draw would blend";
    }
  }
}

}  // namespace
}  // namespace ws
