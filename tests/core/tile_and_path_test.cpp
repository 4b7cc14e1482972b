// Tiles and path tracking on small hand-built boards: scramble, turning, blocking, the walk
// along touching pipe ends, the goal's entry side and completing a level once.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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
#include "foundation/GameConstants.h"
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

// A straight or double curve half a turn from its solution is already connected: a level with
// one such tile on its path would open looking solved without having won.
TEST_F(BoardTest, ScrambleNeverStartsAHalfTurnTileLookingSolved) {
  for (NodeType kind : {NodeType::Straight, NodeType::DoubleCurve})
    for (float solution : {0.0f, -90.0f, -180.0f, -270.0f}) {
      std::map<float, int> starts;
      for (int i = 0; i < 40; ++i) {
        ThePie* p = Place(kind, 0, 0, solution);
        host.RunFrames(1);
        EXPECT_FALSE(p->IsHaveRightRotation(p->currentRotation)) << NodeTypeName(kind) << " " << solution;
        EXPECT_EQ(std::fmod(std::fabs(p->currentRotation - solution), 180.0f), 90.0f)
            << NodeTypeName(kind) << " solution " << solution << " start " << p->currentRotation;
        ++starts[p->currentRotation];
        engine.DestroyNow(&p->Object());
      }
      EXPECT_GE(starts.size(), 2u) << "both crosswise starts are drawn";
    }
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
  p->Object().SetTag(std::string(GameTagText(GameTags::pipe_static)));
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
    host.RunSeconds(0.5f);  // the water runs through the path, then reaches the goal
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

bool OnAQuarterTurn(const ThePie* t) {
  return !t->isRotate && std::fmod(t->Object().Rotation(), 90.0f) == 0 && std::fmod(t->currentRotation, 90.0f) == 0;
}

TEST_F(BoardTest, NoTileIsLeftAskewWhenTheLastTurnEndsWhileAnotherTileIsTurning) {
  // Valve, two straights and the goal along one row; a spare curve above. Tiles made later
  // update later in a frame, so the second straight is 10 degrees into a turn when the first
  // one's turn ends.
  Place(NodeType::Start, 1, 0, 0);
  ThePie* closer = Place(NodeType::Straight, 1, 1, 0);
  ThePie* away = Place(NodeType::Straight, 1, 2, 0);
  ThePie* goal = Place(NodeType::Goal, 1, 3, 0);
  ThePie* spare = Place(NodeType::Curve, 0, 2, 0);
  auto screen = [](const ThePie* t) {  // 100 px a unit, the camera at the origin
    Vec3 p = t->Object().Position();
    return Vec2{270 + 100 * p.x, 480 - 100 * p.y};
  };
  auto lying = [](const ThePie* t) { return std::fmod(t->currentRotation, 180.0f) == 0; };
  host.RunFrames(1);
  for (int i = 0; i < 4 && lying(closer); ++i) Tap(closer);  // one turn short of the path
  for (int i = 0; i < 4 && !lying(away); ++i) Tap(away);
  TurnTo(goal, 0);
  ASSERT_EQ(counter.completed, 0);

  // A path tile starts turning away one frame before the last turn closes the path.
  host.Press(screen(closer));
  host.Release(screen(closer));
  host.RunFrames(6);
  host.Press(screen(away));  // the closing turn ends in this frame
  EXPECT_EQ(counter.completed, 0) << "the walk passed through a tile in mid-turn";
  host.Release(screen(away));
  host.RunFrames(10);
  EXPECT_EQ(counter.completed, 0);  // turned away: the path is open
  for (ThePie* t : {closer, away}) EXPECT_TRUE(OnAQuarterTurn(t)) << t->Object().Rotation();

  // Closing it again while the spare curve has just started a turn: the win leaves the curve
  // on a quarter turn too.
  host.Press(screen(away));
  host.Release(screen(away));
  host.RunFrames(4);
  host.Press(screen(spare));
  host.Release(screen(spare));
  host.Step();  // the closing turn ends: the curve is 30 degrees into its turn
  ASSERT_EQ(counter.completed, 1);
  for (ThePie* t : {closer, away, goal, spare}) EXPECT_TRUE(OnAQuarterTurn(t)) << t->Object().Rotation();
  host.RunFrames(20);
  EXPECT_TRUE(OnAQuarterTurn(spare)) << spare->Object().Rotation();
}

// The reveal of every channel the valve's last walk passed (1 = watered).
std::vector<float> ChannelReveals(Engine& engine) {
  std::vector<float> out;
  for (auto* start : engine.FindObjectsOfType<PipeExtendStart>())
    for (auto& channel : start->completedPipes)
      if (channel && channel->clothes)
        if (auto* mask = channel->clothes->GetComponent<ClipMask>()) out.push_back(mask->reveal);
  return out;
}

TEST_F(BoardTest, TheWaterRunsThroughThePathThenTheGoalFillsThenTheEndFlowOpensOnce) {
  // Valve, three straights and a curve, then the goal below the curve.
  Place(NodeType::Start, 1, 0, 0);
  std::vector<ThePie*> path = {Place(NodeType::Straight, 1, 1, 0), Place(NodeType::Straight, 1, 2, 0),
                               Place(NodeType::Straight, 1, 3, 0), Place(NodeType::Curve, 1, 4, -90)};
  ThePie* goal = Place(NodeType::Goal, 2, 4, -90);
  int opened = 0;
  float basinAtOpen = -1;
  auto* fill = goal->Object().GetComponent<WaterMask>()->fill.Get();
  LevelMN::OpenEndScreens() = [&] {
    ++opened;
    basinAtOpen = fill->reveal;
  };
  std::vector<float> revealsAtFill;
  struct FillWatch {
    Engine* engine;
    std::vector<float>* out;
    void On(const OnContainerFill&) { *out = ChannelReveals(*engine); }
  } watch{&engine, &revealsAtFill};
  EventManager::Instance().AddListener<OnContainerFill>({&watch, &FillWatch::On});
  host.RunFrames(1);
  TurnTo(goal, -90);
  for (ThePie* t : path)
    for (int i = 0; i < 4 && counter.completed == 0 && t->currentRotation != t->completeRotation; ++i) Tap(t);
  ASSERT_EQ(counter.completed, 1);
  EXPECT_EQ(counter.fills, 0);  // the water has not reached the goal yet
  auto reveals = ChannelReveals(engine);
  ASSERT_EQ(reveals.size(), path.size());
  EXPECT_LT(reveals.back(), 1);
  for (int i = 0; i < 300 && opened == 0; ++i) host.Step();
  ASSERT_EQ(counter.fills, 1);
  ASSERT_EQ(revealsAtFill.size(), path.size());
  for (float r : revealsAtFill) EXPECT_FLOAT_EQ(r, 1) << "the goal filled before the water reached it";
  EXPECT_EQ(opened, 1);
  EXPECT_FLOAT_EQ(basinAtOpen, 1) << "the end flow opened before the basin was full";
  host.RunSeconds(3);  // the fallback does not open it a second time
  EXPECT_EQ(opened, 1);
}

// Boards where the goal's fill cannot report that it is full: the end flow opens all the same.
TEST_F(BoardTest, TheEndFlowOpensEvenWhenTheGoalHasNothingToAnimateOrItsFillIsCutShort) {
  struct Case {
    const char* name;
    bool throughATile;                   // else the valve pours straight into the goal
    std::function<void(ThePie* goal)> spoil;  // done to the goal once the level is complete
    int fills;                           // fill announcements expected
  };
  const std::vector<Case> cases = {
      {"the valve pours straight into the goal", false, [](ThePie*) {}, 1},
      {"the goal is off its row, so no side matches", true,
       [](ThePie* goal) { goal->Object().SetPosition(goal->Object().Position() + Vec3{0, 0.02f, 0}); }, 0},
      {"the basin's mask goes away mid-fill", true, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = board->ChildCount(); i-- > 0;) engine.DestroyNow(board->Child(i));
    level->Reset();
    counter = {};
    int opened = 0;
    LevelMN::OpenEndScreens() = [&] { ++opened; };
    Place(NodeType::Start, 1, 0, 0);
    ThePie* last = c.throughATile ? Place(NodeType::Straight, 1, 1, 0) : nullptr;
    ThePie* goal = Place(NodeType::Goal, 1, c.throughATile ? 2 : 1, 0);
    ThePie* spare = Place(NodeType::Straight, 0, 3, 0);  // a tile to turn when the path is set already
    host.RunFrames(1);
    TurnTo(goal, 0);
    if (c.spoil) c.spoil(goal);
    for (int i = 0; i < 4 && counter.completed == 0; ++i) Tap(last ? last : spare);
    ASSERT_EQ(counter.completed, 1);
    if (!c.spoil) {
      host.RunSeconds(0.3f);  // the fill has begun: take its mask away
      ASSERT_EQ(counter.fills, 1);
      engine.DestroyNow(goal->Object().FindChild("Mask"));
    }
    for (int i = 0; i < 6 * 60 && opened == 0; ++i) host.Step();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(counter.fills, c.fills);
    host.RunSeconds(3);
    EXPECT_EQ(opened, 1);
  }
}

}  // namespace
}  // namespace ws
