// Tiles and path tracking on small hand-built boards: scramble, turning, blocking, the walk
// along touching pipe ends, the goal's entry side and completing a level once.
#include <gtest/gtest.h>

#include <map>

#include "content/TileGeometry.h"
#include "content/TileTemplates.h"
#include "core/LevelMN.h"
#include "core/PipeHead.h"
#include "core/ThePie.h"
#include "core/WaterFlow.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "foundation/EventManager.h"
#include "foundation/GenericDelegate.h"

namespace ws {
namespace {

struct Counter {
  int completed = 0, rotated = 0, fills = 0;
  ContainerWaterDirectionIn side{};
  void OnCompleted(const OnGameCompleted&) { ++completed; }
  void OnRotated(const OnRotatedPipe&) { ++rotated; }
  void OnFill(const OnContainerFill& e) {
    ++fills;
    side = e.directionIn;
  }
};

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventManager::Instance().RemoveAllListeners();
    GenericDelegate<ThePieState::PIESTATE>::TheEvent().Clear();
    engine.Rng().Seed(1234);
    RegisterTileTemplates(engine);
    SceneObject* cam = engine.CreateObject("Camera");
    cam->AddComponent<Camera>()->orthographicSize = 4.8f;  // 100 px per unit
    board = engine.CreateObject("Board");
    level = board->AddComponent<LevelMN>();
    EventManager::Instance().AddListener<OnGameCompleted>({&counter, &Counter::OnCompleted});
    EventManager::Instance().AddListener<OnRotatedPipe>({&counter, &Counter::OnRotated});
    EventManager::Instance().AddListener<OnContainerFill>({&counter, &Counter::OnFill});
  }
  void TearDown() override { EventManager::Instance().RemoveAllListeners(); }

  // A tile in cell (row, col) of a board of unit cells whose top-left cell sits at (-2, 2).
  ThePie* Place(NodeType kind, int row, int col, float angle = 0) {
    SceneObject* t = engine.Instantiate(TileTemplateName(kind), board);
    t->SetPosition({-2.0f + col, 2.0f - row, 0});
    t->SetRotation(angle);
    auto* pie = t->GetComponent<ThePie>();
    pie->completeRotation = angle;
    return pie;
  }
  // Turn a tile by taps until it reads `angle` at rest (at most four turns).
  void TurnTo(ThePie* pie, float angle) {
    for (int i = 0; i < 4 && pie->currentRotation != angle; ++i) Tap(pie);
  }
  void Tap(ThePie* pie) {
    host.TapWorld(pie->Object().Position().xy());
    host.RunFrames(10);
  }

  Engine engine;
  HeadlessHost host{engine};
  SceneObject* board = nullptr;
  LevelMN* level = nullptr;
  Counter counter;
};

TEST_F(BoardTest, ScrambleNeverLandsOnTheSolutionAndStillPiecesKeepTheirAngle) {
  std::map<float, int> starts;
  for (float solution : {0.0f, -90.0f, -180.0f, -270.0f})
    for (int i = 0; i < 40; ++i) {
      ThePie* p = Place(NodeType::Curve, 0, 0, solution);
      ThePie* valve = Place(NodeType::Start, 1, 1, -90);
      host.RunFrames(1);
      EXPECT_NE(p->currentRotation, solution);
      EXPECT_FLOAT_EQ(p->Object().Rotation(), p->currentRotation);
      EXPECT_FLOAT_EQ(p->nextRotation, p->currentRotation - 90);
      ++starts[p->currentRotation];
      EXPECT_FLOAT_EQ(valve->Object().Rotation(), -90);  // the valve keeps the loader's angle
      EXPECT_FLOAT_EQ(valve->currentRotation, 0);
      engine.DestroyNow(&p->Object());
      engine.DestroyNow(&valve->Object());
    }
  EXPECT_GT(starts[90], 0);  // a solution of 0 drawn as 0 starts at +90, the only positive angle
  EXPECT_EQ(starts.size(), 5u);
}

TEST_F(BoardTest, QuarterTurnTakesNineFramesWrapsToZeroAndIgnoresPressesWhileTurning) {
  ThePie* p = Place(NodeType::Straight, 0, 0, -90);
  host.RunFrames(1);
  p->currentRotation = -270;
  p->nextRotation = -360;
  p->Object().SetRotation(-270);
  host.TapWorld(p->Object().Position().xy());
  EXPECT_TRUE(p->isRotate);
  host.TapWorld(p->Object().Position().xy());  // a second tap mid-turn does not queue a turn
  host.RunFrames(10);
  EXPECT_FALSE(p->isRotate);
  EXPECT_FLOAT_EQ(p->currentRotation, 0);
  EXPECT_FLOAT_EQ(p->nextRotation, -90);
  EXPECT_EQ(counter.rotated, 1);
}

TEST_F(BoardTest, ValveAndStaticTilesIgnorePressesAndBlockedTilesFreezeMidTurn) {
  ThePie* valve = Place(NodeType::Start, 0, 0, -180);
  ThePie* p = Place(NodeType::Curve, 0, 2, 0);
  p->Object().SetTag("pipe_static");
  host.RunFrames(1);
  Tap(valve);
  Tap(p);
  EXPECT_EQ(counter.rotated, 0);
  EXPECT_FLOAT_EQ(valve->Object().Rotation(), -180);

  ThePie* q = Place(NodeType::Curve, 1, 1, 0);
  host.RunFrames(1);
  float before = q->currentRotation;
  host.TapWorld(q->Object().Position().xy());
  host.RunFrames(2);
  GenericDelegate<ThePieState::PIESTATE>::TriggerEvent(ThePieState::PIESTATE::BLOCKING);
  float frozen = q->currentRotation;
  host.RunFrames(20);
  EXPECT_FLOAT_EQ(q->currentRotation, frozen);  // frozen mid-turn
  EXPECT_GT(frozen, before - 90);
  Tap(q);  // blocked: ignored
  GenericDelegate<ThePieState::PIESTATE>::TriggerEvent(ThePieState::PIESTATE::NORMAL);
  host.RunFrames(10);
  EXPECT_FLOAT_EQ(q->currentRotation, before - 90 <= -360 ? 0 : before - 90);
  EXPECT_EQ(counter.rotated, 1);
}

// Valve -> pieces -> goal along a row or round a corner, for each way into the goal.
struct PathCase {
  const char* name;
  std::vector<std::tuple<NodeType, int, int, float>> tiles;  // kind, row, col, solving angle
  ContainerWaterDirectionIn side;
};

TEST_F(BoardTest, SolvingByTapsCompletesOnceWithTheGoalEnteredFromTheRightSide) {
  const std::vector<PathCase> cases = {
      {"from the left",
       {{NodeType::Start, 1, 0, 0}, {NodeType::Straight, 1, 1, 0}, {NodeType::Goal, 1, 2, 0}},
       ContainerWaterDirectionIn::Left},
      {"from the right through a cross",
       {{NodeType::Start, 1, 3, -180}, {NodeType::Cross, 1, 2, 0}, {NodeType::Goal, 1, 1, -180}},
       ContainerWaterDirectionIn::Right},
      {"from above round a curve",
       {{NodeType::Start, 0, 0, 0}, {NodeType::Curve, 0, 1, -90}, {NodeType::Goal, 1, 1, -90}},
       ContainerWaterDirectionIn::Top},
      {"from below through a double curve",
       {{NodeType::Start, 2, 0, 0}, {NodeType::DoubleCurve, 2, 1, 0}, {NodeType::Goal, 1, 1, -270}},
       ContainerWaterDirectionIn::Bottom},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    board->SetActive(true);
    for (size_t i = board->ChildCount(); i-- > 0;) engine.DestroyNow(board->Child(i));
    level->Reset();
    counter = {};
    std::vector<ThePie*> tiles;
    for (auto& [kind, row, col, angle] : c.tiles) tiles.push_back(Place(kind, row, col, angle));
    host.RunFrames(1);
    EXPECT_EQ(counter.completed, 0);  // a board is only checked after a turn
    for (size_t i = 1; i < tiles.size() && counter.completed == 0; ++i) {
      const auto& shape = ShapeOf(std::get<0>(c.tiles[i]));
      // Turn until this tile sits at an angle equivalent to its solution under its symmetry.
      for (int turn = 0; turn < 4; ++turn) {
        int diff = static_cast<int>(tiles[i]->currentRotation - std::get<3>(c.tiles[i]));
        if (((diff / 90) % shape.symmetry + shape.symmetry) % shape.symmetry == 0) break;
        Tap(tiles[i]);
        if (counter.completed) break;
      }
    }
    ASSERT_EQ(counter.completed, 1);
    EXPECT_EQ(counter.fills, 1);
    EXPECT_EQ(counter.side, c.side);
    EXPECT_TRUE(level->completed);
    for (ThePie* t : tiles) {
      EXPECT_TRUE(t->IsCorrectPipe);
      EXPECT_FALSE(t->isOperation);  // the board is blocked
    }
    // A later unblock and turn does not complete (or pay) the level again.
    GenericDelegate<ThePieState::PIESTATE>::TriggerEvent(ThePieState::PIESTATE::NORMAL);
    Tap(tiles[1]);
    Tap(tiles[1]);
    Tap(tiles[1]);
    Tap(tiles[1]);
    EXPECT_EQ(counter.completed, 1);
  }
}

TEST_F(BoardTest, LooseEndOrAPathLeavingTheBoardNeverCompletes) {
  ThePie* valve = Place(NodeType::Start, 0, 0, 0);
  ThePie* s = Place(NodeType::Straight, 0, 1, 0);
  Place(NodeType::Goal, 2, 2, 0);  // nowhere near the path
  host.RunFrames(1);
  for (int i = 0; i < 4; ++i) Tap(s);
  EXPECT_EQ(counter.rotated, 4);
  EXPECT_EQ(counter.completed, 0);
  auto* start = valve->Object().GetComponentInChildren<PipeExtendStart>();
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->completedPipes.empty());
}

TEST_F(BoardTest, WaterShowsOnThePathAndTheGoalFillsThenTheEndFlowRuns) {
  ThePie* valve = Place(NodeType::Start, 1, 0, 0);
  ThePie* s = Place(NodeType::Straight, 1, 1, 0);
  ThePie* goal = Place(NodeType::Goal, 1, 2, 0);
  (void)valve;
  int opened = 0;
  LevelMN::OpenEndScreens = [&] { ++opened; };
  host.RunFrames(1);
  TurnTo(goal, 0);
  for (int i = 0; i < 4 && counter.completed == 0; ++i) Tap(s);
  ASSERT_EQ(counter.completed, 1);
  auto* channel = s->Object().GetComponentInChildren<PipeExtend>();
  ASSERT_TRUE(channel->clothes);
  EXPECT_TRUE(channel->clothes->ActiveSelf());
  auto* fill = goal->Object().GetComponent<WaterMask>()->fill.Get();
  host.RunFrames(60);  // 1 s: the mask is half way
  EXPECT_NEAR(fill->reveal, 0.5f, 0.1f);
  host.RunFrames(60);
  EXPECT_FLOAT_EQ(fill->reveal, 1);
  EXPECT_EQ(opened, 0);
  host.RunFrames(61);  // one second after the fill
  EXPECT_EQ(opened, 1);
  LevelMN::OpenEndScreens = nullptr;
}

}  // namespace
}  // namespace ws
