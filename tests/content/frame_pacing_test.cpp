// How many frames the game costs when the player does nothing. The window loop steps (and draws)
// a frame only while Engine::WantsFrames() says something moves, and otherwise sleeps until the
// next timed wake (engine/host/FramePacing.h). These tests drive the engine through that same
// decision on a simulated clock, so N seconds of a still screen run in a few milliseconds and
// the count is the count a window would draw.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/BlockSpawner.h"
#include "core/BlockerIceCoin.h"
#include "engine/Engine.h"
#include "engine/host/FramePacing.h"
#include "engine/host/HeadlessHost.h"
#include "foundation/PlayerPrefManager.h"
#include "foundation/SoundBank.h"
#include "platform/PreferenceStore.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"
#include "support/GameDataTest.h"

namespace ws {
namespace {

// The window loop on a simulated clock: busy frames at the target rate, idle stretches skipped
// to the next wake. Returns the frames stepped over `seconds`.
struct SimulatedWindowLoop {
  Engine& engine;
  double now = 0, lastStep = 0;
  bool idled = false;

  long long Run(double seconds) {
    const double frame = 1.0 / engine.Time().targetFrameRate;
    const double end = now + seconds;
    long long frames = 0;
    while (now < end) {
      LoopState s;
      s.wantsFrames = engine.WantsFrames();
      s.untilWake = engine.SecondsUntilNextWake();
      s.sinceLastStep = now - lastStep;
      LoopDecision d = DecideNextFrame(s);
      if (!d.step) {
        if (!d.waitSeconds) {  // asleep until an event: nothing more is drawn
          now = end;
          break;
        }
        now = std::min(end, now + std::ceil(*d.waitSeconds * 1000) / 1000);  // the host waits in whole ms
        idled = true;
        continue;
      }
      if (idled) {
        engine.StepAfterWait(static_cast<float>(now - lastStep));
      } else {
        now += frame;
        engine.Step(static_cast<float>(frame));
      }
      idled = false;
      lastStep = now;
      ++frames;
    }
    return frames;
  }
};

template <typename T>
bool Showing() {
  return T::Instance() && T::Instance()->Object().ActiveInHierarchy();
}

class FramePacingTest : public GameDataTest {
 protected:
  Engine engine;
  HeadlessHost host{engine};

  void StartOn(int levelIndex) {
    SoundBank::WaitForMusic();  // made on a worker in real time; here it is ready before the start
    engine.Rng().Seed(11);
    RegisterContent(engine);
    SetPlayStartLevel(levelIndex);
    engine.LoadScene(FirstSceneName());
  }
};

// Level 4 is the first with ice: a block appears at the start and counts down its seconds.
TEST_F(FramePacingTest, ALevelWithAnIceBlockCountingDownDrawsAFrameEachSecond) {
  PreferenceStore::Current().SetInt(PlayerPrefManager::kIceTipShownKey, 1);  // no caption fading out
  StartOn(BlockSpawner::kFirstIceLevel);
  for (int i = 0; i < 600 && !Showing<MenuGamePlay>(); ++i) host.Step();
  ASSERT_TRUE(Showing<MenuGamePlay>());
  for (int i = 0; i < 600 && engine.FindObjectsOfType<BlockerIceCoin>().empty(); ++i) host.Step();
  ASSERT_FALSE(engine.FindObjectsOfType<BlockerIceCoin>().empty());
  BlockerIceCoin* block = engine.FindObjectsOfType<BlockerIceCoin>().front();
  Ref<BlockerIceCoin> alive(block);
  host.RunSeconds(1.5f);  // the level's intro and the block's pop-in
  ASSERT_TRUE(alive);
  engine.SetRenderEveryFrame(true);  // as in a window: every stepped frame is drawn
  SimulatedWindowLoop loop{engine};
  loop.Run(1.25);  // the last of the opening; and the count ends between two changes of the number
  const int seconds = static_cast<int>(block->durationLive) - 2;
  ASSERT_GE(seconds, 3) << "the block melts too soon to watch its countdown";
  const std::string shownBefore = block->labelTime->text;
  long long frames = loop.Run(seconds);
  ASSERT_TRUE(alive);
  // One frame for each change of the number (and one more where a frame lands a hair early).
  EXPECT_GE(frames, seconds - 1);
  EXPECT_LE(frames, seconds + 2) << "a still level with an ice block keeps drawing";
  EXPECT_EQ(std::stoi(block->labelTime->text), std::stoi(shownBefore) - seconds) << "the countdown fell behind";
}

TEST_F(FramePacingTest, AStillHomeScreenDrawsNothingOnceSettled) {
  StartOn(-1);
  for (int i = 0; i < 600 && !Showing<MenuHome>(); ++i) host.Step();
  ASSERT_TRUE(Showing<MenuHome>());
  host.RunSeconds(1);
  engine.SetRenderEveryFrame(true);
  SimulatedWindowLoop loop{engine};
  loop.Run(2);  // what is still opening
  EXPECT_EQ(loop.Run(10), 0);
}

// Tweens that only wait let the loop sleep, and still end their wait on time: a delayed call, a
// sequence's interval before a move, a scaled tween on a paused clock.
TEST_F(FramePacingTest, WaitingTweensSleepAndWakeOnTime) {
  SceneObject* obj = engine.CreateObject("mover");
  double calledAt = -1;
  SimulatedWindowLoop loop{engine};
  Tweens::Delay(2, [&] { calledAt = loop.now; }, obj->Liveness());
  EXPECT_LE(loop.Run(3), 2);
  EXPECT_NEAR(calledAt, 2, 0.02);

  auto seq = Tweens::NewSequence(obj->Liveness());
  seq->AppendInterval(1)->Append(Tweens::MoveLocal(obj, {10, 0, 0}, 0.5f)->SetEase(Ease::Linear));
  long long sleeping = loop.Run(0.99);
  EXPECT_LE(sleeping, 2);
  long long moving = loop.Run(0.03);
  EXPECT_GT(moving, 0);
  EXPECT_LT(obj->LocalPosition().x, 1.5f) << "the move starts near its start, not skipped ahead by the wait";
  loop.Run(1);
  EXPECT_FLOAT_EQ(obj->LocalPosition().x, 10);

  engine.SetTimeScale(0);
  Tweens::MoveLocal(obj, {0, 0, 0}, 1);
  loop.Run(0.1);  // binds
  EXPECT_EQ(loop.Run(2), 0) << "a paused game's tweens draw nothing";
  engine.SetTimeScale(1);
  EXPECT_GT(loop.Run(0.5), 20);
}

}  // namespace
}  // namespace ws
