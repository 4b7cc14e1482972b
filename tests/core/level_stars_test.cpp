// Stars by taps in the real play scene: the fewest taps are found from the board as scrambled,
// a solve in that many earns 3 stars (stored with the completion, lit on the level-complete
// screen), wasted taps earn fewer, a replay never lowers the best, and the fewest-taps search
// knows that a board which already solves still needs a tap.
#include <gtest/gtest.h>

#include <string>

#include "content/Content.h"
#include "content/LevelSolver.h"
#include "content/PlayScene.h"
#include "content/TileGeometry.h"
#include "core/LevelCompletion.h"
#include "core/LevelData.h"
#include "core/LevelManager.h"
#include "core/LevelStars.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"
#include "screens/EndScreens.h"
#include "support/GameDataTest.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

template <typename F>
bool RunUntil(HeadlessHost& host, F done, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) host.Step();
  return done();
}

TEST(StarRules, TheFewestEarnThreeAMarginTwoAnyOtherSolveOne) {
  struct Case {
    int taps, fewest, stars;
  } cases[] = {
      {1, 1, 3}, {3, 1, 2}, {4, 1, 1},        // a short level: two taps of margin
      {10, 12, 3},                            // fewer than the search found cannot happen, but is 3
      {20, 20, 3}, {30, 20, 2}, {31, 20, 1},  // a long one: half again
      {99, -1, 3},                            // no fewest known: the solve is all there is
  };
  for (const Case& c : cases)
    EXPECT_EQ(StarsForTaps(c.taps, c.fewest), c.stars) << c.taps << " taps, fewest " << c.fewest;
}

// Level 1: the valve, one straight and the goal in a row.
LevelDataModel Row() {
  LevelDataModel level;
  level.totalRows = 1;
  level.totalColumns = 3;
  level.nodeDataModels = {{NodeType::Start, "0-0", 0}, {NodeType::Goal, "0-2", 0}, {NodeType::Straight, "0-1", 0}};
  return level;
}

TEST(FewestTapsToWin, CountsFromTheGivenAnglesAndABoardThatSolvesStillTakesATap) {
  struct Case {
    const char* what;
    std::vector<int> from;
    int taps;
  } cases[] = {
      {"straight upright", {0, 0, -90}, 1},
      {"goal turned away twice", {0, -180, 0}, 2},  // quarter turns are clockwise only
      {"already solved: the straight round once", {0, 0, 0}, 2},
      {"already solved at the half turn", {0, 0, -180}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TapCount count = MinimumTapsToWin(Row(), c.from);
    ASSERT_TRUE(count.solvable);
    EXPECT_EQ(count.taps, c.taps);
    EXPECT_TRUE(WalkLevel(Row(), count.angles).reachesGoal);
    EXPECT_NE(count.angles, c.from);  // the plan says which tile to turn
  }
  // A spare tile off the path: one tap on it is enough.
  LevelDataModel spare = Row();
  spare.totalRows = 2;
  spare.nodeDataModels.push_back({NodeType::Curve, "1-1", 0});
  EXPECT_EQ(MinimumTapsToWin(spare, {0, 0, 0, 0}).taps, 1);
  EXPECT_FALSE(MinimumTapsToWin(Row(), {0, 0}).solvable);  // one angle per tile, or nothing
}

class LevelStarsTest : public GameDataTest {
 protected:
  void Play(int index) {
    engine.Rng().Seed(3);
    RegisterContent(engine);
    SetPlayStartLevel(index);
    engine.LoadScene(kPlaySceneName);
    host.RunFrames(3);
    ASSERT_NE(LevelScore::Current(), nullptr);
    ASSERT_GE(LevelScore::Current()->Fewest(), 1) << "the scramble was never read";
  }

  void TapTile(ThePie* tile) {
    host.TapWorld(tile->Object().Position().xy());
    host.RunFrames(10);  // a quarter turn takes 9 frames
  }
  ThePie* TileOf(const NodeDataModel& node) {
    auto& designs = LevelManager::Instance()->pipeDesigns;
    auto it = designs.find(node.gridPosition);
    return it != designs.end() && it->second ? it->second->GetComponent<ThePie>() : nullptr;
  }
  // Turns every tile the fewest taps from the board as it is now, as a careful player would.
  int TapTheFewest() {
    const LevelDataModel level = LevelManager::Instance()->levelData;
    const std::vector<int> now = LevelScore::BoardAngles();
    TapCount plan = MinimumTapsToWin(level, now);
    EXPECT_TRUE(plan.solvable);
    int taps = 0;
    for (size_t i = 0; i < now.size(); ++i) {
      int turns = plan.angles[i] == now[i] ? 0 : TapsBetween(level.nodeDataModels[i].nodeType, now[i], plan.angles[i]);
      if (turns == 0 && plan.angles[i] != now[i]) turns = ShapeOf(level.nodeDataModels[i].nodeType).symmetry;
      for (int t = 0; t < turns; ++t, ++taps) TapTile(TileOf(level.nodeDataModels[i]));
    }
    return taps;
  }
  bool LevelCompleteOpens() { return RunUntil(host, [] { return MenuPreEndGame::Instance() != nullptr; }, 6); }
  int LitStars() {
    int lit = 0;
    for (const auto& star : MenuPreEndGame::Instance()->starGroup->stars)
      lit += star->Object().ActiveSelf() && star->color.r > 0.9f;
    return lit;
  }

  Engine engine;
  HeadlessHost host{engine};
};

TEST_F(LevelStarsTest, TheFewestTapsEarnThreeStarsWastedTapsFewerAndAReplayKeepsTheBest) {
  const int index = 2;  // level 3: a bend and spare tiles
  ASSERT_NO_FATAL_FAILURE(Play(index));
  const int fewest = LevelScore::Current()->Fewest();
  EXPECT_EQ(TapTheFewest(), fewest);
  ASSERT_TRUE(LevelCompleteOpens());
  host.RunSeconds(1.5f);  // the stars pop in
  EXPECT_EQ(PlayerPrefManager::GetLevelStars(index), 3);
  EXPECT_EQ(LitStars(), 3);
  EXPECT_EQ(MenuPreEndGame::Instance()->labelTaps->text, MenuPreEndGame::TapsText(fewest, fewest));
  Shot(host, "level-complete-3-stars");

  // Replay: four taps on a spare tile bring it back where it was, each of them wasted.
  ASSERT_TRUE(TapButton(host, "Next"));
  ASSERT_TRUE(RunUntil(host, [] { return FindButton("Replay") != nullptr; }, 2));
  ASSERT_TRUE(TapButton(host, "Replay"));
  host.RunFrames(3);
  const int again = LevelScore::Current()->Fewest();
  std::vector<ThePie*> spare = LevelManager::Instance()->TilesOffPath();
  ASSERT_FALSE(spare.empty());
  int wasted = 0;
  while (wasted <= StarMargin(again))
    for (int t = 0; t < 4; ++t, ++wasted) TapTile(spare.front());
  const int taps = wasted + TapTheFewest();
  ASSERT_TRUE(LevelCompleteOpens());
  host.RunSeconds(1.5f);
  EXPECT_EQ(LevelScore::Current()->Taps(), taps);
  EXPECT_EQ(LitStars(), 1);
  EXPECT_EQ(PlayerPrefManager::GetLevelStars(index), 3);  // never lowered
  Shot(host, "level-complete-1-star");

  // Stored in the file: the next run reads it.
  PreferenceStore::OpenCurrent(dir.string());
  EXPECT_EQ(PlayerPrefManager::GetLevelStars(index), 3);
}

TEST_F(LevelStarsTest, StarsGoInTheCompletionBatchAndAStoredValueOutOfRangeReadsClamped) {
  PreferenceStore::Current().SetInt(PlayerPrefManager::LevelStarsKey(4), 2);
  PlayerPrefManager::Instance().SetSelectedLevel(4);
  PlayerPrefManager::Instance().SetUnlockedLevel(4);
  struct Case {
    int earned, best;
  } cases[] = {{1, 2}, {3, 3}, {2, 3}, {0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("earned " + std::to_string(c.earned));
    LevelCompletion done = CompleteSelectedLevel(250, c.earned);
    EXPECT_TRUE(done.saved);
    EXPECT_EQ(done.bestStars, c.best);
    EXPECT_EQ(PlayerPrefManager::GetLevelStars(4), c.best);
  }
  PreferenceStore::Current().SetInt(PlayerPrefManager::LevelStarsKey(5), 77);
  EXPECT_EQ(PlayerPrefManager::GetLevelStars(5), 3);
  PreferenceStore::Current().SetInt(PlayerPrefManager::LevelStarsKey(5), -2);
  EXPECT_EQ(PlayerPrefManager::GetLevelStars(5), 0);
}

}  // namespace
}  // namespace ws
