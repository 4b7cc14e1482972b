// The teaching of the in-level screen in the real play scene, by taps: level 1's hand leads the
// fewest-taps way tile by tile and goes when the level is solved (and is not shown to a player who
// has solved it before); the first ice block ever seen gets its caption once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/BlockerIceCoin.h"
#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "core/LevelStars.h"
#include "core/LevelTutorial.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRaycast.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"
#include "screens/EndScreens.h"
#include "screens/MenuGamePlay.h"
#include "support/GameDataTest.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

class LevelTutorialTest : public GameDataTest {
 protected:
  void Play(int index) {
    engine.Rng().Seed(5);
    RegisterContent(engine);
    SetPlayStartLevel(index);
    engine.LoadScene(kPlaySceneName);
    host.RunFrames(3);
    tutorial = engine.FindObjectOfType<LevelTutorial>();
    ASSERT_NE(tutorial, nullptr);
  }
  static bool Won() { return LevelMN::Instance() && LevelMN::Instance()->completed; }
  // The hand's fingertip on the screen (logical pixels, y down).
  Vec2 Fingertip() const {
    Vec3 p = tutorial->hand->LocalPosition();
    return CanvasToScreen(engine, {p.x + tutorial->fingertip.x, p.y + tutorial->fingertip.y});
  }

  Engine engine;
  HeadlessHost host{engine};
  LevelTutorial* tutorial = nullptr;
};

TEST_F(LevelTutorialTest, LevelOnesHandLeadsTheFewestTapsAndGoesWhenSolved) {
  ASSERT_NO_FATAL_FAILURE(Play(0));
  const int fewest = LevelScore::Current()->Fewest();
  ASSERT_GE(fewest, 1);
  EXPECT_FALSE(tutorial->hand->ActiveSelf());  // the intro covers the board first
  host.RunSeconds(1.8f);
  int taps = 0;
  while (!Won() && taps < 12) {
    ThePie* target = tutorial->HandTarget();
    ASSERT_NE(target, nullptr) << "no hand after " << taps << " taps";
    EXPECT_TRUE(tutorial->hand->ActiveSelf());
    // The fingertip comes down on the tile's centre.
    Vec2 tile = Camera::Main()->WorldToScreen(target->Object().Position().xy());
    EXPECT_LE((Fingertip() - tile).Length(), tutorial->bobPixels + 1);
    if (taps == 0) Shot(host, "level1-hand");
    host.TapWorld(target->Object().Position().xy());  // the player follows the hand
    ++taps;
    host.RunFrames(12);
  }
  EXPECT_TRUE(Won());
  EXPECT_EQ(taps, fewest);  // following it is the fewest way
  EXPECT_EQ(tutorial->HandTarget(), nullptr);
  EXPECT_FALSE(tutorial->hand->ActiveSelf());
}

TEST_F(LevelTutorialTest, APlayerWhoSolvedLevelOneSeesNoHandAndOtherLevelsHaveNone) {
  struct Case {
    int level, unlocked;
  } cases[] = {{0, 1}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level index " + std::to_string(c.level) + ", unlocked " + std::to_string(c.unlocked));
    PlayerPrefManager::Instance().SetUnlockedLevel(c.unlocked);
    Engine other;
    HeadlessHost otherHost(other);
    other.Rng().Seed(5);
    RegisterContent(other);
    SetPlayStartLevel(c.level);
    other.LoadScene(kPlaySceneName);
    otherHost.RunSeconds(1);
    auto* t = other.FindObjectOfType<LevelTutorial>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->HandTarget(), nullptr);
    EXPECT_FALSE(t->hand->ActiveSelf());
  }
}

TEST_F(LevelTutorialTest, TheFirstIceBlockEverSeenGetsItsCaptionOnce) {
  PlayerPrefManager::Instance().SetUnlockedLevel(4);
  ASSERT_NO_FATAL_FAILURE(Play(3));  // level 4: the first with ice
  ASSERT_TRUE(RunUntil(host, [] { return !Engine::Current().FindObjectsOfType<BlockerIceCoin>().empty(); }, 1));
  EXPECT_FALSE(tutorial->IceTipShowing());  // not under the intro: when it has gone
  ASSERT_TRUE(RunUntil(host, [this] { return tutorial->IceTipShowing(); }, 2));
  EXPECT_EQ(PreferenceStore::Current().GetInt(PlayerPrefManager::kIceTipShownKey, 0), 1);
  host.RunSeconds(0.2f);
  Shot(host, "first-ice-caption");
  // Above the block, and it lets the taps through to it.
  BlockerIceCoin* block = engine.FindObjectsOfType<BlockerIceCoin>().front();
  Vec2 blockAt = Camera::Main()->WorldToScreen(block->Object().Position().xy());
  Vec3 tip = tutorial->iceTip->LocalPosition();
  EXPECT_LT(CanvasToScreen(engine, {tip.x, tip.y}).y, blockAt.y);
  EXPECT_EQ(RaycastUi(engine, CanvasToScreen(engine, {tip.x, tip.y})), nullptr);
  host.RunSeconds(tutorial->iceTipSeconds + 0.5f);
  EXPECT_FALSE(tutorial->IceTipShowing());

  // The next block, in this level or another, comes without it.
  LevelManager* loader = LevelManager::Instance();
  loader->LoadLevel(loader->levels[4]);
  ASSERT_TRUE(RunUntil(host, [] { return !Engine::Current().FindObjectsOfType<BlockerIceCoin>().empty(); }, 1));
  EXPECT_FALSE(tutorial->IceTipShowing());
}

// On the top row of a tall board the pill above the block would cover the pause button: it
// goes below the block there, and stays above it further down.
TEST_F(LevelTutorialTest, TheIceCaptionKeepsOffTheTopBar) {
  ASSERT_NO_FATAL_FAILURE(Play(999));  // 10 rows: the top row is just under the bar
  host.RunSeconds(1.8f);               // past the intro
  ThePie* top = nullptr;
  ThePie* middle = nullptr;
  for (ThePie* tile : engine.FindObjectsOfType<ThePie>()) {
    if (!top || tile->Object().Position().y > top->Object().Position().y) top = tile;
    if (!middle || std::abs(tile->Object().Position().y) < std::abs(middle->Object().Position().y)) middle = tile;
  }
  ASSERT_TRUE(top && middle);
  const Rect bar = TransformedRectBounds(MenuGamePlay::Instance()->buttonPause->Object(),
                                         MenuGamePlay::Instance()->buttonPause->Object().LocalRect());
  struct Case {
    const char* name;
    ThePie* tile;
    bool above;
  } cases[] = {{"top row", top, false}, {"middle row", middle, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PreferenceStore::Current().SetInt(PlayerPrefManager::kIceTipShownKey, 0);
    SceneObject* block = engine.CreateObject("Block");
    block->SetPosition(c.tile->Object().Position());
    tutorial->OnIceBlockShown(*block);
    ASSERT_TRUE(tutorial->IceTipShowing());
    const Rect tip = TransformedRectBounds(*tutorial->iceTip, tutorial->iceTip->LocalRect());
    EXPECT_LT(tip.y + tip.h, bar.y) << "the pill reaches into the bar";
    const Vec2 at = ScreenToCanvas(engine, Camera::Main()->WorldToScreen(block->Position().xy()));
    EXPECT_EQ(tip.y + tip.h / 2 > at.y, c.above);
    engine.Destroy(block);
    host.RunFrames(2);
  }
}

// On a screen narrower than the design's 540 the pill over a block in the right-hand column
// still ends inside the screen (it was kept inside 540 and ran off a 480-wide window).
TEST_F(LevelTutorialTest, TheIceCaptionStaysInsideANarrowScreen) {
  Engine narrow;
  HeadlessHost small(narrow, HeadlessOptions{480, 1066});
  narrow.Rng().Seed(5);
  RegisterContent(narrow);
  SetPlayStartLevel(100);  // a 7-wide board filling the width
  narrow.LoadScene(kPlaySceneName);
  small.RunSeconds(1.8f);
  LevelTutorial* tip = narrow.FindObjectOfType<LevelTutorial>();
  ASSERT_NE(tip, nullptr);
  ThePie* right = nullptr;
  for (ThePie* tile : narrow.FindObjectsOfType<ThePie>())
    if (!right || tile->Object().Position().x > right->Object().Position().x) right = tile;
  ASSERT_NE(right, nullptr);
  PreferenceStore::Current().SetInt(PlayerPrefManager::kIceTipShownKey, 0);
  SceneObject* block = narrow.CreateObject("Block");
  block->SetPosition(right->Object().Position());
  tip->OnIceBlockShown(*block);
  ASSERT_TRUE(tip->IceTipShowing());
  const Rect pill = TransformedRectBounds(*tip->iceTip, tip->iceTip->LocalRect());
  EXPECT_GE(pill.x, -240.0f) << "the pill runs off the left edge";
  EXPECT_LE(pill.x + pill.w, 240.0f) << "the pill runs off the right edge";
}

TEST_F(LevelTutorialTest, TheIceCaptionGoesWithItsBlock) {
  PlayerPrefManager::Instance().SetUnlockedLevel(4);
  ASSERT_NO_FATAL_FAILURE(Play(3));
  ASSERT_TRUE(RunUntil(host, [this] { return tutorial->IceTipShowing(); }, 3));
  BlockerIceCoin* block = engine.FindObjectsOfType<BlockerIceCoin>().front();
  const Vec2 at = block->Object().Position().xy();
  for (int tap = 0; tap < 4; ++tap) {
    host.TapWorld(at);
    host.RunFrames(15);
  }
  ASSERT_TRUE(engine.FindObjectsOfType<BlockerIceCoin>().empty()) << "four taps did not break the block";
  host.RunFrames(2);
  EXPECT_FALSE(tutorial->IceTipShowing()) << "the caption outlived the block it points at";
}

}  // namespace
}  // namespace ws
