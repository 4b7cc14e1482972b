// The shipped pipe skins and backgrounds, rasterised as the game rasterises them: every skin's
// pieces keep brass's geometry (the openings on the tile edges, so ends join any neighbour, and
// the water inside the channel and filling it, so an overlay lines up with its body at every
// turn); every picture draws; every background covers the whole screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "economy/ShopCatalogue.h"
#include "engine/render/RasterWorker.h"
#include "engine/ui/Sprite.h"

namespace ws {
namespace {

constexpr int kSide = 128;  // the pieces' own box, one pixel per unit

// The alpha channel of an SVG file rasterised at w x h; empty when it does not rasterise.
std::vector<uint8_t> Alpha(const std::string& file, int w = kSide, int h = kSide) {
  std::ifstream in(Sprites::AssetDir() + "/" + file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> raw(RasteriseSvg(text.str(), w, h), SDL_FreeSurface);
  if (!raw) return {};
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0),
                                                             SDL_FreeSurface);
  if (!s || s->w != w || s->h != h) return {};
  std::vector<uint8_t> a(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a[y * w + x] = static_cast<const uint8_t*>(s->pixels)[y * s->pitch + 4 * x + 3];
  return a;
}

// The largest alpha within one pixel of (x, y): brass's footprint grown by a pixel, so
// anti-aliased edges are not counted against a skin.
int Near(const std::vector<uint8_t>& a, int x, int y) {
  int m = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int u = x + dx, v = y + dy;
      if (u >= 0 && v >= 0 && u < kSide && v < kSide) m = std::max<int>(m, a[v * kSide + u]);
    }
  return m;
}

std::shared_ptr<ShopItemsManager> ShippedSkins() {
  const std::string dir = Sprites::AssetDir();
  CatalogueRead<ShopItemsManager> read = ReadPipeCatalogue(dir + "/" + kPipeCatalogueFile, dir);
  EXPECT_TRUE(read.ok()) << ::testing::PrintToString(read.errors);
  return read.holder;
}

// The tile pieces (every index but the two pictures).
constexpr int kTileIndices[] = {pipe_sprite::kStraight,       pipe_sprite::kCurve,         pipe_sprite::kCrossLeftRight,
                                pipe_sprite::kCrossTopBottom, pipe_sprite::kDoubleCurveA,  pipe_sprite::kDoubleCurveB,
                                pipe_sprite::kValve,          pipe_sprite::kGoal};

TEST(SkinArt, EverySkinsPiecesKeepBrassGeometry) {
  std::shared_ptr<ShopItemsManager> skins = ShippedSkins();
  ASSERT_TRUE(skins);
  const ShopItemModel* brass = skins->GetItem("0");
  ASSERT_NE(brass, nullptr);
  for (const auto& [key, skin] : skins->ShopItemGroup) {
    if (key == "0") continue;
    for (int i : kTileIndices) {
      SCOPED_TRACE("skin " + key + " (" + skin.name + "), sprite " + std::to_string(i));
      // Empty look: the same alpha along the four tile edges, so the openings, collars and
      // shadows meet a brass neighbour (or any other skin's) where it expects them.
      std::vector<uint8_t> body = Alpha(skin.pipeEmptys[i]), brassBody = Alpha(brass->pipeEmptys[i]);
      ASSERT_FALSE(body.empty()) << skin.pipeEmptys[i] << " does not rasterise";
      ASSERT_FALSE(brassBody.empty());
      int worstEdge = 0, worstAt = -1;
      for (int t = 0; t < kSide; ++t)
        for (int p : {t, (kSide - 1) * kSide + t, t * kSide, t * kSide + kSide - 1}) {
          int d = std::abs(int(body[p]) - int(brassBody[p]));
          if (d > worstEdge) worstEdge = d, worstAt = p;
        }
      EXPECT_LE(worstEdge, 64) << skin.pipeEmptys[i] << " differs from brass on the tile edge at (" << worstAt % kSide << ", "
                               << worstAt / kSide << ")";

      // Full look: no water outside brass's channel, and the whole channel filled.
      std::vector<uint8_t> water = Alpha(skin.pipeFulls[i]), brassWater = Alpha(brass->pipeFulls[i]);
      ASSERT_FALSE(water.empty()) << skin.pipeFulls[i] << " does not rasterise";
      ASSERT_FALSE(brassWater.empty());
      int outside = 0, gaps = 0;
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          int p = y * kSide + x;
          if (water[p] > 32 && Near(brassWater, x, y) == 0) ++outside;
          if (brassWater[p] == 255 && water[p] < 200) ++gaps;
        }
      EXPECT_EQ(outside, 0) << skin.pipeFulls[i] << ": pixels of water outside the channel";
      EXPECT_EQ(gaps, 0) << skin.pipeFulls[i] << ": pixels of the channel left unfilled";
    }
  }
}

TEST(SkinArt, EveryPictureAndBackgroundDraws) {
  std::shared_ptr<ShopItemsManager> skins = ShippedSkins();
  ASSERT_TRUE(skins);
  auto atLeast = [](const std::vector<uint8_t>& a, uint8_t alpha) {
    return std::count_if(a.begin(), a.end(), [alpha](uint8_t v) { return v >= alpha; });
  };
  for (const auto& [key, skin] : skins->ShopItemGroup) {
    SCOPED_TRACE("skin " + key);
    for (int i : {pipe_sprite::kIcon, pipe_sprite::kShopFace}) {
      // a picture covers a good part of its box (a broken file rasterises empty or not at all);
      // glass is see-through, so anything drawn counts
      EXPECT_GT(atLeast(Alpha(skin.pipeFulls[i]), 24), kSide * kSide / 5) << skin.pipeFulls[i];
      EXPECT_GT(atLeast(Alpha(skin.pipeEmptys[i]), 24), kSide * kSide / 5) << skin.pipeEmptys[i];
    }
  }

  const std::string dir = Sprites::AssetDir();
  CatalogueRead<ShopBackGroundItems> backgrounds = ReadBackgroundCatalogue(dir + "/" + kBackgroundCatalogueFile, dir);
  ASSERT_TRUE(backgrounds.ok()) << ::testing::PrintToString(backgrounds.errors);
  for (const auto& [key, bg] : backgrounds.holder->ShopItemGroup) {
    SCOPED_TRACE("background " + key + " (" + bg.name + ")");
    // A backdrop is opaque everywhere: a hole would show whatever the frame had under it.
    std::vector<uint8_t> full = Alpha(bg.background, 540, 960);
    ASSERT_FALSE(full.empty()) << bg.background << " does not rasterise at 540x960";
    EXPECT_EQ(atLeast(full, 255), 540 * 960) << bg.background << " is not opaque everywhere";
    std::vector<uint8_t> icon = Alpha(bg.icon);
    ASSERT_FALSE(icon.empty()) << bg.icon << " does not rasterise";
    EXPECT_EQ(atLeast(icon, 255), kSide * kSide) << bg.icon << " is not opaque everywhere";
  }
}

}  // namespace
}  // namespace ws
