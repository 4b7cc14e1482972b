// Skins and backgrounds on the real play scene: every tile kind wears the sprite of its index,
// a selection re-dresses the board at once -- tiles full of water, a tile mid-turn and tiles
// under ice included -- a skin with too few sprites logs and keeps the old look where it falls
// short, and the play scene's and the home screen's skies wear the chosen background.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/BlockerIceCoin.h"
#include "core/LevelManager.h"
#include "economy/ShopCatalogue.h"
#include "economy/ShopManager.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "platform/PreferenceStore.h"
#include "screens/MenuHome.h"
#include "support/GameDataTest.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

std::string PathOf(const SpriteRenderer* r) { return r && r->sprite ? r->sprite->path : "(none)"; }

// The shipped brass skin with its lists swapped: every sprite differs from brass, and the files
// exist, so a renderer shows which skin it wears by its path.
ShopItemModel Swapped(const ShopItemModel& brass) {
  ShopItemModel m = brass;
  m.name = "Swapped";
  std::swap(m.pipeEmptys, m.pipeFulls);
  return m;
}

class ShopDressingTest : public GameDataTest {
 protected:
  // The play scene on `level` (1-based; 0: the home screen) with brass, a swapped skin "2" and
  // a skin "5" of four sprites.
  void Start(int level) {
    engine.Rng().Seed(3);
    RegisterContent(engine);
    SetPlayStartLevel(level - 1);
    engine.LoadScene(kPlaySceneName);
    host.RunFrames(2);
    pipes = ShopManagerPipe::Instance();
    ASSERT_NE(pipes, nullptr);
    auto catalogue = std::make_shared<ShopItemsManager>(*pipes->shopItemManager);
    brass = *catalogue->GetItem("0");
    catalogue->ShopItemGroup.Set("2", Swapped(brass));
    ShopItemModel shortSkin = Swapped(brass);
    shortSkin.pipeEmptys.resize(4);
    shortSkin.pipeFulls.resize(4);
    catalogue->ShopItemGroup.Set("5", shortSkin);
    pipes->shopItemManager = catalogue;
  }
  // Whether every dressed renderer on the board wears sprite `index` of `skin`.
  ::testing::AssertionResult BoardWears(const ShopItemModel& skin) {
    int checked = 0;
    for (PipeClothes* c : engine.FindObjectsOfType<PipeClothes>(true)) {
      const auto i = static_cast<size_t>(c->index);
      if (c->emptyClothes && PathOf(c->emptyClothes.Get()) != skin.pipeEmptys[i])
        return ::testing::AssertionFailure() << c->Object().Name() << " body wears " << PathOf(c->emptyClothes.Get());
      if (c->fullClothes && PathOf(c->fullClothes.Get()) != skin.pipeFulls[i])
        return ::testing::AssertionFailure() << c->Object().Name() << " water wears " << PathOf(c->fullClothes.Get());
      ++checked;
    }
    if (checked == 0) return ::testing::AssertionFailure() << "no dressed tiles";
    return ::testing::AssertionSuccess();
  }

  Engine engine;
  HeadlessHost host{engine};
  ShopManagerPipe* pipes = nullptr;
  ShopItemModel brass;
};

// The tile templates' own art is brass's sprite of each index: were an index wrong, a tile
// would change its look on the first dressing.
TEST_F(ShopDressingTest, EachTileKindWearsTheSpriteOfItsIndex) {
  Start(1);
  const std::map<std::string, std::vector<std::string>> expected = {
      // template -> body, then each channel's water (the goal's: its fill)
      {"Pipe-Straight", {"art/pipe_straight.svg", "art/water_straight.svg"}},
      {"Pipe-Curve", {"art/pipe_curve.svg", "art/water_curve.svg"}},
      {"Pipe-Cross", {"art/pipe_cross.svg", "art/water_cross_h.svg", "art/water_cross_v.svg"}},
      {"Pipe-DoubleCurve", {"art/pipe_double_curve.svg", "art/water_double_curve_a.svg", "art/water_double_curve_b.svg"}},
      {"Pipe-Start", {"art/valve.svg", "art/water_valve.svg"}},
      {"Pipe-Goal", {"art/goal.svg", "art/goal_fill.svg"}},
  };
  for (const auto& [name, art] : expected) {
    SCOPED_TRACE(name);
    SceneObject* tile = engine.Instantiate(name, nullptr);
    ASSERT_NE(tile, nullptr);
    std::vector<std::string> worn;
    std::vector<PipeClothes*> clothes;
    tile->GetComponentsInChildren(clothes, true);
    for (PipeClothes* c : clothes) {
      if (c->emptyClothes) worn.insert(worn.begin(), PathOf(c->emptyClothes.Get()));
    }
    for (PipeClothes* c : clothes)
      if (c->fullClothes) worn.push_back(PathOf(c->fullClothes.Get()));
    EXPECT_EQ(worn, art);
    engine.DestroyNow(tile);
  }
}

TEST_F(ShopDressingTest, ASelectionReDressesTheBoardAtOnceFullTurningAndIcedTilesToo) {
  Start(4);  // the first level with ice
  ASSERT_TRUE(RunUntil(host, [&] { return !engine.FindObjectsOfType<BlockerIceCoin>().empty(); }, 30))
      << "no ice block came";
  host.RunSeconds(2.0f);  // the level's intro ends
  ThePie* turning = nullptr;  // the first tile a tap turns
  for (auto& t : LevelManager::Instance()->allPipes) {
    if (!t || turning) continue;
    host.TapWorld(t->Object().Position().xy());
    host.Step();
    if (t->isRotate) turning = t.Get();
  }
  ASSERT_NE(turning, nullptr) << "no tile turned";
  int full = 0;
  for (PipeClothes* c : engine.FindObjectsOfType<PipeClothes>())
    full += c->fullClothes && c->fullClothes->Object().ActiveInHierarchy();
  EXPECT_GT(full, 0) << "no tile is full of water";

  pipes->SelectItem("2");  // no frame between: the board is dressed when the event returns
  EXPECT_TRUE(BoardWears(*pipes->GetShopItemModelByKey("2")));
  EXPECT_TRUE(turning->isRotate);
  host.RenderFrame();
  Shot(host, "shop-skin-2");
  pipes->SelectItem("0");
  EXPECT_TRUE(BoardWears(brass));

  // Both skins drawn once: going back and forth rasterises nothing more.
  host.RenderFrame();
  const long long rasters = host.Renderer().GetStats().svgRasterised;
  for (const char* key : {"2", "0", "2"}) {
    pipes->SelectItem(key);
    host.RenderFrame();
  }
  EXPECT_EQ(host.Renderer().GetStats().svgRasterised, rasters);
}

TEST_F(ShopDressingTest, ASkinWithTooFewSpritesLogsAndKeepsTheOldLookWhereItFallsShort) {
  Start(1);
  pipes->SelectItem("2");
  const ShopItemModel& two = *pipes->GetShopItemModelByKey("2");
  LogCapture log;
  pipes->SelectItem("5");
  EXPECT_TRUE(log.Contains("On Change Pipe Clothes"));
  EXPECT_TRUE(log.Contains("skin \"5\" has 4 empty sprites; this tile wears index"));
  // The valve (8) and the goal (9) are on every board, past the end of skin 5.
  for (PipeClothes* c : engine.FindObjectsOfType<PipeClothes>()) {
    const auto i = static_cast<size_t>(c->index);
    const ShopItemModel& expected = i < 4 ? *pipes->GetShopItemModelByKey("5") : two;
    if (c->emptyClothes) {
      EXPECT_EQ(PathOf(c->emptyClothes.Get()), expected.pipeEmptys[i]) << c->index;
    }
    if (c->fullClothes) {
      EXPECT_EQ(PathOf(c->fullClothes.Get()), expected.pipeFulls[i]) << c->index;
    }
  }

  log.Clear();
  pipes->SelectItem("missing");  // no record at all: every tile keeps skin 5's partial look
  EXPECT_TRUE(log.Contains("On Change Pipe Clothes"));
  EXPECT_TRUE(log.Contains("\"missing\" is not in the catalogue"));
}

// A run as the game starts it: the first scene's managers live on, the play scene's copy goes.
TEST_F(ShopDressingTest, TheFirstScenesManagersLiveOnAndThePlayScenesCopyGoes) {
  RegisterContent(engine);
  SetPlayStartLevel(-1);
  engine.LoadScene(FirstSceneName());
  host.Step();
  EXPECT_EQ(ShopManagerPipe::Instance(), nullptr);  // made the frame after the first: off the first frame's time
  host.Step();
  ShopManagerPipe* first = ShopManagerPipe::Instance();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuHome>(); }, 10));
  EXPECT_EQ(ShopManagerPipe::Instance(), first);
  EXPECT_TRUE(first->Object().IsPersistent());
  EXPECT_EQ(engine.FindObjectsOfType<ShopManagerPipe>().size(), 1u);
  EXPECT_EQ(engine.FindObjectsOfType<ShopManagerBackground>().size(), 1u);
  EXPECT_EQ(PreferenceStore::Current().GetString("pipe_bought_keys"), R"(["0"])");
  EXPECT_EQ(PreferenceStore::Current().GetString("background_bought_keys"), R"(["0"])");
}

TEST_F(ShopDressingTest, ThePlaySkyAndTheHomeSkyWearTheChosenBackground) {
  Start(0);
  ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuHome>(); }, 5));
  ShopManagerBackground* backgrounds = ShopManagerBackground::Instance();
  ASSERT_NE(backgrounds, nullptr);
  auto catalogue = std::make_shared<ShopBackGroundItems>(*backgrounds->shopItemManager);
  ShopBackGroundModel board = *catalogue->GetItem("0");
  board.background = "art/board_plane.svg";
  catalogue->ShopItemGroup.Set("1", board);
  backgrounds->shopItemManager = catalogue;

  std::vector<BackGroundClothes*> skies = engine.FindObjectsOfType<BackGroundClothes>();
  ASSERT_GE(skies.size(), 2u);  // the play scene's backdrop and the home screen's
  backgrounds->SelectItem("1");
  for (BackGroundClothes* sky : skies) {
    ASSERT_TRUE(sky->imageRender) << sky->Object().Name();
    EXPECT_EQ(sky->imageRender->sprite->path, "art/board_plane.svg");
  }
  LogCapture log;
  backgrounds->SelectItem("9");
  EXPECT_TRUE(log.Contains("On Change Background Clothes"));
  for (BackGroundClothes* sky : skies) EXPECT_EQ(sky->imageRender->sprite->path, "art/board_plane.svg");
}

}  // namespace
}  // namespace ws
