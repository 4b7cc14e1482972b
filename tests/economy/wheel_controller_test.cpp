// The wheel's spin controller on a bare scene: the turn for a slot in either direction, the
// fixed step per frame whatever the frame rate, the ring stopped half way and turning on real
// time while the game is paused, a wheel with no slots, and the easing curve's shape.
#include <gtest/gtest.h>

#include <memory>

#include "economy/LuckyWheelController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "support/GameDataTest.h"

namespace ws {
namespace {

class WheelControllerTest : public GameDataTest {
 protected:
  void Build(HeadlessOptions options = {}) {
    host.reset();  // a previous run ends first: its host reads its engine as it goes
    engine.reset();
    engine = std::make_unique<Engine>();
    host = std::make_unique<HeadlessHost>(*engine, options);
    SceneObject* root = engine->CreateObject("Wheel");
    face = root->AddChild("Face");
    SceneObject* ringObj = root->AddChild("Ring");
    ringObj->AddComponent<FadeGroup>()->SetAlpha(0);
    ring = ringObj->AddComponent<SpinRingEffect>();
    controller = root->AddComponent<LuckyWheelController>();
    controller->wheelObject = Ref<SceneObject>(face);
    controller->ringEffect = Ref<SpinRingEffect>(ring);
    controller->EventWheelRotateFinish_Post.Add([this](int item) { finished = item; });
    host->Step();
  }
  // Frames until the spin ends; how many.
  int FramesToFinish() {
    int frames = 0;
    while (controller->IsSpinning() && frames < 1000) {
      host->Step();
      ++frames;
      if (ring->IsActive && ringStoppedAt < 0 && ring->currentSpeed < lastSpeed) ringStoppedAt = frames;
      lastSpeed = ring->currentSpeed;
    }
    return frames;
  }

  void TearDown() override {
    host.reset();
    engine.reset();
  }

  std::unique_ptr<Engine> engine;
  std::unique_ptr<HeadlessHost> host;
  SceneObject* face = nullptr;
  SpinRingEffect* ring = nullptr;
  LuckyWheelController* controller = nullptr;
  int finished = -1;
  int ringStoppedAt = -1;
  float lastSpeed = 0;
};

TEST_F(WheelControllerTest, TheTurnForASlotFollowsTheFormulaInBothDirections) {
  Build();
  struct Case {
    int slots, item;
    float from;
    bool clockwise;
    float turn, rest;
  };
  const Case cases[] = {
      {12, 3, 0, true, 90 - 180 - 1800, 270},          // five and a quarter turns clockwise
      {12, 0, 0, true, -180 - 1800, 180},
      {12, 11, 100, true, 330 - 180 - 1800 - 100, 150},
      {12, 3, 0, false, 180 + 90 + 1800, 270},         // the same slot the other way round
      {7, 6, 0, true, 306 - 180 - 1800, 126},          // 360 / 7 is 51 in whole degrees
      {12, 2, -30, true, 60 - 180 - 1800 - 330, 240},  // a negative angle counts as 330
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slots << " slots, slot " << c.item << (c.clockwise ? " cw" : " acw"));
    controller->InitRewards(c.slots);
    face->SetLocalRotation(c.from);
    EXPECT_FLOAT_EQ(c.clockwise ? controller->ClockwiseRotation(c.item) : controller->AntiClockwiseRotation(c.item), c.turn);
    if (c.clockwise) controller->DoRotateWheelByClockWiseRotation(c.item);
    else controller->DoRotateWheelByAntiClockWiseRotation(c.item);
    FramesToFinish();
    EXPECT_EQ(finished, c.item);
    EXPECT_NEAR(controller->CurrentAngle(), c.rest, 1e-3);
  }
}

TEST_F(WheelControllerTest, ASpinIs295StepsAtAnyFrameRateAndStopsTheRingAfterThe148th) {
  for (float step : {1.0f / 60, 1.0f / 20}) {
    SCOPED_TRACE(step);
    ringStoppedAt = -1;
    lastSpeed = 0;
    Build({540, 960, 1, step});
    LogCapture log;
    ASSERT_GE(controller->DoRandomRotate(), 0);
    // The first step is drawn in the frame of the request; 294 more, then the frame that sets
    // the final angle.
    EXPECT_EQ(FramesToFinish(), 295);
    // The ring starts slowing in the frame of step 148 (frame 147 here, as step 1 ran with the
    // request).
    EXPECT_EQ(ringStoppedAt + 1, 148);
    EXPECT_TRUE(log.Contains("Lucky Wheel - Item index: "));
    EXPECT_TRUE(log.Contains("Receive itemid : " + std::to_string(finished)));
  }
}

TEST_F(WheelControllerTest, TheRingTurnsOnRealTimeWhileTheGameIsPausedAndStopsWhenItHasFaded) {
  Build();
  engine->SetTimeScale(0);
  ring->ActiveRing(0.2f);
  host->RunSeconds(0.5f);
  EXPECT_FLOAT_EQ(ring->currentSpeed, ring->maxSpeed);
  const float before = ring->Object().LocalRotation();
  host->RunSeconds(1);
  EXPECT_NEAR(ring->Object().LocalRotation() - before, ring->maxSpeed, 0.2f);
  ring->StopRing(1);
  host->RunSeconds(1.2f);
  EXPECT_FALSE(ring->IsActive);
  EXPECT_FLOAT_EQ(ring->ringCanvase->Alpha(), 0);
}

TEST_F(WheelControllerTest, AWheelWithNoSlotsOrInactiveDoesNotSpin) {
  Build();
  controller->InitRewards(0);
  EXPECT_EQ(controller->AnglePerItem(), 0);
  LogCapture log;
  EXPECT_EQ(controller->DoRandomRotate(), -1);
  EXPECT_FALSE(controller->IsSpinning());
  EXPECT_TRUE(log.Contains("no slots"));

  controller->InitRewards(12);
  controller->SetActive(false);
  EXPECT_EQ(controller->DoRandomRotate(), -1);
  controller->HardRotateWheel(45);
  EXPECT_FLOAT_EQ(face->LocalRotation(), 0);
  controller->SetActive(true);
  controller->HardRotateWheel(45);
  EXPECT_FLOAT_EQ(face->LocalRotation(), 45);
}

TEST(WheelCurveTest, TheEaseOutRisesFromZeroToOneWithoutTurningBack) {
  const AnimationCurve curve = AnimationCurve::WheelEaseOut();
  EXPECT_FLOAT_EQ(curve.Evaluate(0), 0);
  EXPECT_FLOAT_EQ(curve.Evaluate(1), 1);
  EXPECT_FLOAT_EQ(curve.Evaluate(-1), 0);
  EXPECT_FLOAT_EQ(curve.Evaluate(2), 1);
  EXPECT_GT(curve.Evaluate(0.25f), 0.5f);  // out: most of the way early
  float last = 0;
  for (int i = 1; i <= 1000; ++i) {
    const float v = curve.Evaluate(static_cast<float>(i) / 1000);
    EXPECT_GE(v, last) << "at " << i;
    last = v;
  }
}

}  // namespace
}  // namespace ws
