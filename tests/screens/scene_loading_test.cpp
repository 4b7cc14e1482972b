// Scene loading behind the panel, the automatic change from the first scene, the loading label.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "content/PlayScene.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "foundation/EventManager.h"
#include "platform/PreferenceStore.h"
#include "screens/SceneLoading.h"

namespace ws {
namespace {

// Each test starts in scene A, which holds a loading controller with its panel switched off; scene
// B is the target and has no controller of its own, so an instance found after the switch must
// have come along from A.
class SceneLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Listeners and the current preference store are shared by the whole process, so both are
    // reset to keep earlier tests from reaching into this one.
    EventManager::Instance().RemoveAllListeners();
    PreferenceStore::SetCurrent(PreferenceStore::InMemory());
    engine.RegisterScene("A", [](Engine& e) {
      SceneObject* o = e.CreateObject("Loader");
      auto* c = o->AddComponent<SceneLoadingController>();
      SceneObject* panel = o->AddChild("Panel");
      panel->AddComponent<Canvas>();
      panel->SetActive(false);
      c->panelLoading = Ref<SceneObject>(panel);
    });
    engine.RegisterScene("B", [](Engine& e) { e.CreateObject("InB"); });
    engine.LoadScene("A");
    host.RunFrames(1);
    controller = SceneLoadingController::Instance();
  }
  Engine engine;
  HeadlessHost host{engine};
  SceneLoadingController* controller = nullptr;
};

TEST_F(SceneLoadingTest, EmptyNameDoesNothingAndThePanelStaysUpUntilTheNewSceneIsReady) {
  ASSERT_NE(controller, nullptr);
  controller->LoadScene("", 1);
  EXPECT_FALSE(controller->panelLoading->ActiveSelf());
  controller->LoadScene("B", 0.5f);
  EXPECT_TRUE(controller->panelLoading->ActiveSelf());
  // At 60 frames a second the 0.5 s delay is 30 frames: after 29 scene A must still be active, and
  // after 35 scene B must be.
  host.RunFrames(29);
  EXPECT_EQ(engine.ActiveSceneName(), "A");  // still waiting out the delay
  host.RunFrames(6);
  EXPECT_EQ(engine.ActiveSceneName(), "B");
  EXPECT_EQ(SceneLoadingController::Instance(), controller);  // survived the switch
  host.RunFrames(2);
  EXPECT_FALSE(controller->panelLoading->ActiveSelf());
}

TEST_F(SceneLoadingTest, NoDelayLoadsAtOnceAndANewRequestRestarts) {
  controller->LoadScene("B", 5);
  // The first request alone would take 300 frames, so reaching B within four shows that the second
  // one replaced it.
  controller->LoadScene("B", 0);
  host.RunFrames(4);
  EXPECT_EQ(engine.ActiveSceneName(), "B");
}

TEST_F(SceneLoadingTest, LoadingLabelCyclesItsDotsInRealTime) {
  SceneObject* o = engine.CreateObject("Label");
  // Kept inactive while it is put together, so the animation starts when the object is activated
  // below, with game time already stopped.
  o->SetActive(false);
  auto* label = o->AddComponent<Label>();
  o->AddComponent<LabelLoadingAnimation>();
  engine.SetTimeScale(0);  // real time: it runs while the game is paused
  o->SetActive(true);
  EXPECT_EQ(label->text, "Loading");
  // The label gains a dot every 0.2 s: three after 36 frames, and none again after 48.
  host.RunFrames(36);  // 0.6 s
  EXPECT_EQ(label->text, "Loading...");
  host.RunFrames(12);  // 0.8 s
  EXPECT_EQ(label->text, "Loading");
}

TEST(FirstScene, ShowsTheLoadingPanelThenThePlaySceneAfterTwoSeconds) {
  EventManager::Instance().RemoveAllListeners();
  PreferenceStore::SetCurrent(PreferenceStore::InMemory());
  Engine engine;
  HeadlessHost host(engine);
  RegisterContent(engine);
  engine.LoadScene(FirstSceneName());
  host.RunFrames(2);
  auto* c = SceneLoadingController::Instance();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->panelLoading->ActiveSelf());
  // Stops just short of the two seconds; the 0.3 s that follow carry it past them.
  host.RunSeconds(1.9f);
  EXPECT_EQ(engine.ActiveSceneName(), kFirstSceneName);
  host.RunSeconds(0.3f);
  EXPECT_EQ(engine.ActiveSceneName(), kPlaySceneName);
  host.RunFrames(3);
  EXPECT_FALSE(c->panelLoading->ActiveSelf());
  // Takes the in-memory store out of use, so the next test does not inherit it.
  PreferenceStore::SetCurrent(nullptr);
}

}  // namespace
}  // namespace ws
