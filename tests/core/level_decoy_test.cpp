// Decoys in the empty cells, the staggered removal of tiles off the path after a win, and the
// placement of ice blocks.
#include <algorithm>
#include <map>
#include <set>

#include "core/LevelBoardFixture.h"
#include "foundation/PlayerPrefManager.h"

namespace ws {
namespace {

using LevelDecoys = LevelBoardTest;

// A node list filling the first `count` cells of a board `columns` wide, row by row.
std::vector<NodeDataModel> Filled(int count, int columns) {
  std::vector<NodeDataModel> nodes;
  for (int i = 0; i < count; ++i)
    nodes.push_back({i == 0 ? NodeType::Start : i == 1 ? NodeType::Goal : NodeType::Straight,
                     GridController::CellName(i / columns, i % columns), 0});
  return nodes;
}

TEST_F(LevelDecoys, ShareFollowsTheTableBoundariesAndFallsBackTo35) {
  const std::vector<std::pair<int, float>> cases = {{0, 0},   {10, 0},   {11, 30},  {30, 30},  {31, 60}, {60, 60},
                                                    {61, 80}, {100, 80}, {101, 90}, {150, 90}, {151, 35}, {5000, 35}};
  for (auto [index, share] : cases) EXPECT_EQ(loader->GetSpawnChanceByNumber(index), share) << "level index " << index;
}

TEST_F(LevelDecoys, CountIsTheShareOfTheEmptyCellsRoundedUp) {
  struct Case {
    int selected, rows, columns, tiles, decoys;
  };
  const std::vector<Case> cases = {
      {20, 1, 1, 1, 0},   // no empty cell
      {20, 1, 2, 1, 1},   // 1 empty at 30%
      {20, 2, 6, 2, 3},   // 10 empty at 30%
      {20, 3, 3, 2, 3},   // 7 empty at 30%: 2.1 rounds up
      {10, 2, 6, 2, 0},   // the first eleven levels have none
      {151, 2, 6, 2, 4},  // beyond the table: 35% of 10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level index " + std::to_string(c.selected) + ", " + std::to_string(c.rows) + "x" +
                 std::to_string(c.columns));
    loader->selectedLevel = [i = c.selected] { return i; };
    ASSERT_TRUE(loader->LoadLevel(Text(Board(c.rows, c.columns, Filled(c.tiles, c.columns)))));
    ASSERT_EQ(Decoys(), c.decoys);
    ASSERT_EQ(loader->allPipes.size(), static_cast<size_t>(c.tiles + c.decoys));
    EXPECT_EQ(root->ChildCount(), static_cast<size_t>(c.tiles + c.decoys));
    for (size_t i = 0; i < loader->allPipes.size(); ++i) {
      ThePie* pie = loader->allPipes[i].Get();
      EXPECT_EQ(pie->isTemp, i >= static_cast<size_t>(c.tiles));  // level tiles first, then decoys
      if (!pie->isTemp) continue;
      EXPECT_EQ(pie->Object().Parent(), root);
      EXPECT_EQ(pie->completeRotation, 0);
      EXPECT_EQ(pie->Object().Rotation(), 0);
      EXPECT_NE(pie->Object().Name(), TileTemplateName(NodeType::Goal));
      EXPECT_NE(pie->Object().Name(), TileTemplateName(NodeType::Start));
    }
    // Every decoy cell is recorded without a tile, and the rest are what GetGridNodeEmpty offers.
    int recordedEmpty = 0;
    for (auto& [cell, tile] : loader->pipeDesigns) recordedEmpty += tile ? 0 : 1;
    EXPECT_EQ(recordedEmpty, c.decoys);
    EXPECT_EQ(loader->GetGridNodeEmpty().size(), static_cast<size_t>(c.rows * c.columns - c.tiles - c.decoys));
  }
}

TEST_F(LevelDecoys, WithoutASourceTheShareFollowsThePlayersStoredLevel) {
  const LevelText text = Text(Board(2, 6, Filled(2, 6)));  // 10 empty cells
  ASSERT_TRUE(loader->LoadLevel(text));
  EXPECT_EQ(Decoys(), 0);  // a fresh store: level 0
  PlayerPrefManager::Instance().SetSelectedLevel(20);
  ASSERT_TRUE(loader->LoadLevel(text));
  EXPECT_EQ(Decoys(), 3);
}

TEST_F(LevelDecoys, EmptyCellsAreTheUnusedOnesInShuffledOrder) {
  ASSERT_TRUE(loader->LoadLevel(Text(Board(4, 5, Filled(3, 5)))));
  std::vector<std::string> first = loader->GetGridNodeEmpty();
  std::set<std::string> cells(first.begin(), first.end());
  EXPECT_EQ(cells.size(), 17u);
  for (const char* used : {"0-0", "0-1", "0-2"}) EXPECT_FALSE(cells.count(used));
  std::vector<std::string> inGridOrder;
  for (auto& [name, cell] : grid->GridNodes)
    if (!loader->pipeDesigns.count(name)) inGridOrder.push_back(name);
  EXPECT_NE(first, inGridOrder);
  EXPECT_NE(first, loader->GetGridNodeEmpty());  // a fresh shuffle each time
}

// Raises the completion inside a frame, where the path walk raises it in play.
class CompleteInFrame : public Component {
 public:
  bool armed = false;
  void Update() override {
    if (!armed) return;
    armed = false;
    EventManager::Instance().TriggerEvent(OnGameCompleted{});
  }
};

TEST_F(LevelDecoys, AfterTheWinTilesOffThePathShrinkAwayOneIntervalApart) {
  // Twelve tiles: the valve and the goal count as on the path from the start; three more are.
  ASSERT_TRUE(loader->LoadLevel(Text(Board(3, 4, Filled(12, 4)))));
  host.RunFrames(1);
  ASSERT_EQ(loader->allPipes.size(), 12u);
  for (size_t i : {3u, 6u, 10u}) loader->allPipes[i]->IsCorrectPipe = true;
  std::vector<Ref<ThePie>> tiles = loader->allPipes;
  int correct = 0;
  for (auto& t : tiles) correct += t->IsCorrectPipe ? 1 : 0;
  ASSERT_EQ(correct, 5);

  auto* trigger = engine.CreateObject("Trigger")->AddComponent<CompleteInFrame>();
  host.RunFrames(1);
  trigger->armed = true;
  const float scale = tiles[0]->Object().LossyScale().x;
  std::map<size_t, double> shrinkStart;
  double completedAt = 0;
  for (int frame = 0; frame < 90; ++frame) {
    host.Step();
    if (frame == 0) completedAt = engine.Time().time;
    for (size_t i = 0; i < tiles.size(); ++i)
      if (!shrinkStart.count(i) && (!tiles[i] || tiles[i]->Object().LossyScale().x < scale - 1e-4f))
        shrinkStart[i] = engine.Time().time;
  }
  // The seven others went, 0.6 / 12 = 0.05 s apart in list order; the five stay at full size.
  ASSERT_EQ(shrinkStart.size(), 7u);
  int others = 0;
  for (size_t i = 0; i < tiles.size(); ++i) {
    SCOPED_TRACE(i);
    if (tiles[i] && tiles[i]->IsCorrectPipe) {
      EXPECT_FLOAT_EQ(tiles[i]->Object().LossyScale().x, scale);
      continue;
    }
    EXPECT_FALSE(tiles[i]);  // destroyed after its 0.1 s shrink
    EXPECT_NEAR(shrinkStart[i] - completedAt, 0.05 * others, 1e-4);
    ++others;
  }
  EXPECT_TRUE(loader->allPipes.empty());
}

TEST_F(LevelDecoys, ATileAlreadyGoneStillTakesItsTurnAndACleanStopsTheRemoval) {
  LevelText text = Text(Board(2, 3, Filled(6, 3)));  // valve, goal and four straights
  ASSERT_TRUE(loader->LoadLevel(text));
  host.RunFrames(1);
  std::vector<Ref<ThePie>> tiles = loader->allPipes;
  const float scale = tiles[0]->Object().LossyScale().x;
  engine.DestroyNow(&tiles[2]->Object());  // burst by the cleaner before the win
  auto* trigger = engine.CreateObject("Trigger")->AddComponent<CompleteInFrame>();
  trigger->armed = true;
  host.Step();  // the win: 0.6 / 6 tiles = 0.1 s apart
  host.RunFrames(5);
  ASSERT_TRUE(tiles[3]);
  EXPECT_FLOAT_EQ(tiles[3]->Object().LossyScale().x, scale);  // the gone tile's turn comes first
  host.RunFrames(1);
  EXPECT_LT(tiles[3]->Object().LossyScale().x, scale - 1e-4f);

  // A new board while the removal runs: the removal ends with the old board.
  ASSERT_TRUE(loader->LoadLevel(text));
  host.RunFrames(60);
  ASSERT_EQ(loader->allPipes.size(), 6u);
  for (auto& t : loader->allPipes) {
    ASSERT_TRUE(t);
    EXPECT_FLOAT_EQ(t->Object().LossyScale().x, scale);
  }
}

TEST_F(LevelDecoys, AWinWithNoTilesRemovesNothingAndEndsAtOnce) {
  ASSERT_TRUE(loader->LoadLevel(Text(Board(1, 1, {}))));
  ASSERT_TRUE(loader->allPipes.empty());
  size_t before = engine.RoutineCount();
  EventManager::Instance().TriggerEvent(OnGameCompleted{});
  host.RunFrames(1);
  EXPECT_EQ(engine.RoutineCount(), before);
  EXPECT_TRUE(loader->allPipes.empty());
}

TEST_F(LevelDecoys, IceBlocksGoIntoAnEmptyCellWithoutTakingIt) {
  engine.RegisterTemplate("IceBlock", [](SceneObject& block) { block.SetLocalScale(3); });
  ASSERT_TRUE(loader->LoadLevel(Text(Board(2, 2, Filled(3, 2)))));
  SceneObject* block = loader->CreateIceBlock("IceBlock", 250);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->Parent(), root);
  SceneObject* cell = grid->GridNodes.Find("1-1");  // the only empty cell
  EXPECT_EQ(block->Position().x, cell->Position().x);
  EXPECT_EQ(block->Position().y, cell->Position().y);
  EXPECT_NEAR(block->LossyScale().x, grid->nodeScaleValue, 1e-5);
  EXPECT_EQ(loader->GetGridNodeEmpty(), std::vector<std::string>{"1-1"});  // blocks do not mark their cell

  ASSERT_TRUE(loader->LoadLevel(Text(Board(1, 2, Filled(2, 2)))));
  size_t children = root->ChildCount();
  EXPECT_EQ(loader->CreateIceBlock("IceBlock", 250), nullptr);  // no empty cell: nothing
  EXPECT_EQ(root->ChildCount(), children);
}

}  // namespace
}  // namespace ws
