// Coin ice blocks on a small board: when the spawner places them and with how many coins, what
// four taps pay and show, what a melted block does not pay, that the win places no more, and
// what the floating label says.
#include <algorithm>
#include <string>
#include <vector>

#include "content/ScreenTemplates.h"
#include "core/BlockSpawner.h"
#include "core/BlockerIceCoin.h"
#include "core/LevelBoardFixture.h"
#include "engine/render/TextLayout.h"
#include "foundation/CurrencySystem.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/MenuGamePlay.h"

namespace ws {
namespace {

struct BrokenCount {
  int n = 0;
  void On(const OnBlockerIceCoinBroken&) { ++n; }
};

class IceBlockTest : public LevelBoardTest {
 protected:
  void SetUp() override {
    LevelBoardTest::SetUp();
    RegisterIceBlock(engine);
    engine.CreateObject("Main Camera")->AddComponent<Camera>()->orthographicSize = 5;
    settings = engine.CreateObject("RemoteSettings")->AddComponent<RemoteSettingsManager>();
    settings->GameSettings.coin_ice_packs = {50, 120, 300};
    loader->selectedLevel = [] { return BlockSpawner::kFirstIceLevel; };  // ice, and no decoys: free cells stay empty
    EventManager::Instance().AddListener<OnBlockerIceCoinBroken>({&broken, &BrokenCount::On});
  }

  // The spawner wakes with the settings as they are now, as in the play scene.
  BlockSpawner* AddSpawner() {
    auto obj = engine.CreateDetached("BlockSpawner");
    auto* s = obj->AddComponent<BlockSpawner>();
    s->iceBlockTemplate = "IceBlockCoin";
    engine.Attach(std::move(obj));
    return s;
  }

  // An in-level screen with the double-coin panel and a coin counter at the top right.
  void AddInLevelScreen() {
    SceneObject* screen = engine.CreateObject("MenuGamePlay");
    screen->AddComponent<Canvas>();
    menu = screen->AddComponent<MenuGamePlay>();
    menu->panelDoubleCoin = Ref<PanelDoubleBlockCoin>(screen->AddChild("Double")->AddComponent<PanelDoubleBlockCoin>());
    SceneObject* counter = screen->AddChild("Coins");
    counter->SetRectAnchored({1, 1}, {120, 50}, {-80, -60});
    menu->coinTransform = Ref<SceneObject>(counter);
  }

  // A 2 x 3 board: the valve and the goal on the top row, four empty cells.
  void LoadBoard() {
    ASSERT_TRUE(loader->LoadLevel(Text(Board(2, 3, {{NodeType::Start, "0-0", 0}, {NodeType::Goal, "0-1", 0}}))));
  }

  std::vector<BlockerIceCoin*> Blocks() const { return engine.FindObjectsOfType<BlockerIceCoin>(); }
  BlockerIceCoin* OnlyBlock() const {
    auto blocks = Blocks();
    EXPECT_EQ(blocks.size(), 1u);
    return blocks.size() == 1 ? blocks.front() : nullptr;
  }
  int Named(const std::string& name) const {
    int n = 0;
    engine.VisitAll([&](SceneObject& o) { n += o.Name() == name && !o.IsDestroyed(); });
    return n;
  }
  int Coins() const { return CurrencySystem::GetCurrency(CurrencyType::Currency_Coin); }
  void Tap(BlockerIceCoin* block) { host.TapWorld(block->Object().Position().xy()); }

  RemoteSettingsManager* settings = nullptr;
  MenuGamePlay* menu = nullptr;
  BrokenCount broken;
};

TEST_F(IceBlockTest, FirstBlockComesAtOnceWithTheBiggestPackLaterOnesAfterAPauseUpToTheLevelsMaximum) {
  BlockSpawner* spawner = AddSpawner();
  LoadBoard();
  host.RunFrames(1);
  BlockerIceCoin* first = OnlyBlock();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->coin, 300);
  EXPECT_EQ(first->Object().Parent(), root);  // a clean removes it with the tiles
  // It sits in one of the empty cells, one cell across.
  std::vector<std::string> empty = loader->GetGridNodeEmpty();
  Vec2 at = first->Object().Position().xy();
  EXPECT_TRUE(std::any_of(empty.begin(), empty.end(), [&](const std::string& cell) {
    return (grid->GridNodes.Find(cell)->Position().xy() - at).Length() < 1e-4f;
  }));
  host.RunFrames(1);  // it starts in the next frame
  EXPECT_NEAR(first->originScale.x, grid->nodeSize, 1e-4f);

  // It melts after its 10 s; the next one waits for the configured pause, with a random pack.
  host.RunSeconds(10.5f);
  EXPECT_EQ(broken.n, 1);
  EXPECT_TRUE(Blocks().empty());
  host.RunSeconds(4.5f);
  EXPECT_TRUE(Blocks().empty()) << "the pause is at least 5 s";
  host.RunSeconds(1.2f);
  BlockerIceCoin* second = OnlyBlock();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(std::find(settings->GameSettings.coin_ice_packs.begin(), settings->GameSettings.coin_ice_packs.end(),
                      second->coin),
            settings->GameSettings.coin_ice_packs.end());

  // Three blocks in all: once the third has gone, requests do nothing more.
  host.RunSeconds(10.5f + 6.2f + 10.5f);
  EXPECT_EQ(spawner->times, 3);
  EXPECT_EQ(broken.n, 3);
  spawner->RequestBlock();
  host.RunSeconds(7);
  EXPECT_EQ(spawner->times, 3);
  EXPECT_TRUE(Blocks().empty());
}

// Like the play scene's game manager: opens the level in its first frame, before components
// made after it have started.
class OpensLevelOnStart : public Component {
 public:
  std::function<void()> open;
  void Start() override { open(); }
};

TEST_F(IceBlockTest, TheFirstThreeLevelsHaveNoIceAndLevelFourHas) {
  AddSpawner();
  for (int index : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE("level index " + std::to_string(index));
    loader->selectedLevel = [index] { return index; };
    LoadBoard();
    host.RunSeconds(6.5f);  // past any later block's pause too
    EXPECT_EQ(Blocks().size(), index >= BlockSpawner::kFirstIceLevel ? 1u : 0u);
  }
}

TEST_F(IceBlockTest, ALevelOpenedInTheScenesFirstFrameStillGetsItsFirstBlock) {
  engine.CreateObject("GameManager")->AddComponent<OpensLevelOnStart>()->open = [this] { LoadBoard(); };
  AddSpawner();
  host.RunFrames(3);
  EXPECT_EQ(Blocks().size(), 1u);
}

TEST_F(IceBlockTest, NoBlockWhenSwitchedOffAtWakingWhenTheMaximumIsZeroOrWhenNoCellIsEmpty) {
  struct Case {
    const char* what;
    bool enabled;
    int maxTimes;
    bool fullBoard;
  };
  const Case cases[] = {{"switched off", false, 3, false}, {"maximum 0", true, 0, false}, {"no empty cell", true, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings->GameSettings.is_enable_ice_block_coin = c.enabled;
    settings->GameSettings.coin_ice_max_times = c.maxTimes;
    BlockSpawner* spawner = AddSpawner();
    settings->GameSettings.is_enable_ice_block_coin = true;  // switching on later changes nothing
    if (c.fullBoard)
      ASSERT_TRUE(loader->LoadLevel(Text(Board(1, 2, {{NodeType::Start, "0-0", 0}, {NodeType::Goal, "0-1", 0}}))));
    else
      LoadBoard();
    host.RunSeconds(12);
    EXPECT_TRUE(Blocks().empty());
    EXPECT_EQ(broken.n, 0);
    loader->CleanLevel();
    engine.DestroyNow(&spawner->Object());
  }
}

TEST_F(IceBlockTest, FourTapsCrackThroughTheStagesThenPayOfferTheDoubleAndSendCoinsAndALabel) {
  AddInLevelScreen();
  AddSpawner();
  LoadBoard();
  host.RunFrames(1);
  BlockerIceCoin* block = OnlyBlock();
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->sprites.size(), 5u);
  host.RunSeconds(0.3f);  // popped in
  int before = Coins();
  for (int tap = 1; tap <= 3; ++tap) {
    Tap(block);
    host.RunSeconds(0.25f);
    EXPECT_EQ(block->totalTouch, tap);
    EXPECT_EQ(block->clothes->sprite, block->sprites[static_cast<size_t>(tap)]);
    EXPECT_EQ(Coins(), before) << "nothing paid before the fourth tap";
  }
  Ref<BlockerIceCoin> alive(block);
  Tap(block);
  EXPECT_EQ(Coins(), before + 300);
  EXPECT_EQ(menu->panelDoubleCoin->bonusCoin, 300);
  EXPECT_EQ(broken.n, 1);
  host.RunSeconds(0.25f);
  EXPECT_FALSE(alive);
  EXPECT_EQ(Named("IceFlyingCoin"), 3);
  EXPECT_EQ(Named("IceLabelCoin"), 1);
  EXPECT_EQ(Named("IceShards"), 1);
  host.RunSeconds(1.2f);  // the coins have landed and the label has faded
  EXPECT_EQ(Named("IceFlyingCoin"), 0);
  EXPECT_EQ(Named("IceLabelCoin"), 0);
  EXPECT_EQ(Coins(), before + 300) << "the flight itself pays nothing more";
}

TEST_F(IceBlockTest, QuickTapsLeaveTheBlockAtItsOwnSize) {
  AddSpawner();
  LoadBoard();
  host.RunFrames(1);
  BlockerIceCoin* block = OnlyBlock();
  ASSERT_NE(block, nullptr);
  host.RunFrames(3);  // started, popping in
  ASSERT_LT(block->Object().LocalScale().x, block->originScale.x);
  Tap(block);  // during the pop-in
  Tap(block);  // during the first pulse
  host.RunSeconds(0.5f);
  EXPECT_NEAR(block->Object().LocalScale().x, block->originScale.x, 1e-4f);
}

TEST_F(IceBlockTest, AMeltedBlockOnlyShrinksAwayAndATapWhileItShrinksDoesNotBreakIt) {
  AddInLevelScreen();
  AddSpawner();
  LoadBoard();
  host.RunFrames(1);
  BlockerIceCoin* block = OnlyBlock();
  ASSERT_NE(block, nullptr);
  Ref<BlockerIceCoin> alive(block);
  int before = Coins();
  host.RunSeconds(3.1f);
  Tap(block);
  Tap(block);
  Tap(block);
  for (int frame = 0; frame < 1200 && alive && block->durationLive > 0; ++frame) host.RunFrames(1);
  host.RunFrames(3);  // the countdown has ended, the shrink is running
  ASSERT_TRUE(alive);
  EXPECT_LT(block->Object().LocalScale().x, block->originScale.x);
  Tap(block);  // would be the breaking tap
  host.RunSeconds(0.4f);
  EXPECT_FALSE(alive);
  EXPECT_EQ(broken.n, 1);
  EXPECT_EQ(Coins(), before);
  EXPECT_EQ(menu->panelDoubleCoin->bonusCoin, 0);
  EXPECT_EQ(Named("IceFlyingCoin") + Named("IceLabelCoin") + Named("IceShards"), 0);
}

// Game time runs under a full-screen advert (the double-coin video) or a popup: a block placed
// or counting under one used to melt unseen or come back with a second left, so that four quick
// taps found it melting and paid nothing.
TEST_F(IceBlockTest, ABlockUnderAScreenThatTakesItsTapsKeepsItsTimeAndStillPays) {
  AddInLevelScreen();
  AddSpawner();
  LoadBoard();
  host.RunSeconds(0.3f);  // popped in
  for (int tap = 0; tap < 4; ++tap) Tap(OnlyBlock());
  host.RunFrames(2);
  ASSERT_EQ(broken.n, 1);
  // A full-screen cover that takes every press, up longer than the pause before the next block
  // and that block's whole countdown.
  SceneObject* cover = engine.CreateObject("Advert");
  cover->AddComponent<Canvas>()->sortingOrder = 30000;
  SceneObject* shade = cover->AddChild("Shade");
  shade->SetRectStretched();
  shade->AddComponent<Image>();
  host.RunSeconds(20);
  BlockerIceCoin* block = OnlyBlock();
  ASSERT_NE(block, nullptr) << "the next block melted under the cover";
  Ref<BlockerIceCoin> alive(block);
  engine.Destroy(cover);
  host.RunSeconds(0.5f);
  EXPECT_GT(block->durationLive, 9.0f);
  host.RunSeconds(2);
  EXPECT_LT(block->durationLive, 8.0f);  // counting again once uncovered
  int before = Coins();
  for (int tap = 0; tap < 4; ++tap) {
    Tap(block);
    host.RunFrames(3);
  }
  EXPECT_FALSE(alive);
  EXPECT_EQ(broken.n, 2);
  EXPECT_GT(Coins(), before);
}

// A block is made during a frame's tweens and drawn in that frame, before its Start: it used to
// flash at full size with an empty badge for one frame, then vanish and pop in.
TEST_F(IceBlockTest, ABlockIsDrawnHiddenWithItsCountdownUntilItPopsIn) {
  AddInLevelScreen();
  AddSpawner();
  LoadBoard();
  for (const char* which : {"the first block", "a later block"}) {
    SCOPED_TRACE(which);
    for (int frame = 0; frame < 1000 && Blocks().empty(); ++frame) host.RunFrames(1);
    BlockerIceCoin* block = OnlyBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_LT(block->Object().LocalScale().x, 0.5f * block->originScale.x);
    ASSERT_TRUE(block->labelTime);
    EXPECT_EQ(block->labelTime->text, "10");
    host.RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(block->Object().LocalScale().x, block->originScale.x);
    for (int tap = 0; tap < 4; ++tap) Tap(block);
    host.RunFrames(2);
  }
  EXPECT_EQ(broken.n, 2);
}

TEST_F(IceBlockTest, ABlockThatOutlivesTheWinCanStillBeBrokenButNoOtherBlockFollowsUntilTheNextLevel) {
  AddInLevelScreen();
  BlockSpawner* spawner = AddSpawner();
  LoadBoard();
  host.RunFrames(2);  // the tiles scramble
  BlockerIceCoin* block = OnlyBlock();
  ASSERT_NE(block, nullptr);
  // Won by taps: the goal turns until it takes the valve's water.
  ThePie* goal = TileIn("0-1");
  ASSERT_NE(goal, nullptr);
  for (int tap = 0; tap < 4 && !controller->completed; ++tap) {
    host.TapWorld(goal->Object().Position().xy());
    host.RunFrames(10);
  }
  ASSERT_TRUE(controller->completed);
  float left = block->durationLive;
  host.RunSeconds(1);
  EXPECT_LT(block->durationLive, left - 0.5f);  // still counting down
  for (int tap = 0; tap < 4; ++tap) {
    Tap(block);
    host.RunSeconds(0.25f);
  }
  EXPECT_EQ(broken.n, 1);
  EXPECT_EQ(Coins(), 300);  // it still pays
  EXPECT_EQ(menu->panelDoubleCoin->bonusCoin, 300);
  host.RunSeconds(7);  // longer than the pause before a later block
  EXPECT_TRUE(Blocks().empty()) << "a block was placed after the win";
  EXPECT_LE(spawner->times, settings->GameSettings.coin_ice_max_times);
  // The next level starts its own blocks again.
  LoadBoard();
  host.RunFrames(1);
  ASSERT_NE(OnlyBlock(), nullptr);
  EXPECT_EQ(OnlyBlock()->coin, 300);
  Ref<BlockerIceCoin> alive(OnlyBlock());
  loader->CleanLevel();
  EXPECT_FALSE(alive);
  host.RunSeconds(8);
  EXPECT_TRUE(Blocks().empty()) << "a clean stops the spawner until the next level starts";
}

TEST(IceBlockLabel, SaysPlusTheAmountWithTheCoinSpriteThatResolves) {
  Engine engine;
  RegisterIceBlock(engine);
  EXPECT_EQ(LabelCoin::Text(250), "+250<sprite=\"Coin\" name=\"1\">");
  std::vector<TextPiece> pieces = ParseRichText(LabelCoin::Text(250), TextStyle{});
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].text, "+250");
  ASSERT_EQ(pieces[1].kind, TextPiece::Kind::InlineSprite);
  Sprite coin = Label::InlineSprite(pieces[1].text);
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->path, "art/coin.svg");
}

TEST(IceBlockCountdown, ShowsWholeSecondsRoundedHalfToEven) {
  const std::pair<float, int> cases[] = {{10, 10}, {9.6f, 10}, {9.4f, 9}, {2.5f, 2}, {3.5f, 4}, {0.5f, 0}, {0, 0}};
  for (auto [left, shown] : cases) EXPECT_EQ(BlockerIceCoin::ShownSeconds(left), shown) << left;
}

}  // namespace
}  // namespace ws
