// Nothing piles up as a player goes from level to level: after the play scene has been loaded
// twenty times, or a level restarted twenty times, the scene holds as many objects, event
// handlers, routines, tweens and trigger volumes as after the second time.
#include <gtest/gtest.h>

#include <string>

#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/GameFeatures.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "foundation/EventManager.h"
#include "screens/PopupPause.h"
#include "support/GameDataTest.h"

namespace ws {
namespace {

struct Held {
  size_t objects = 0, handlers = 0, routines = 0, tweens = 0, volumes = 0;
  bool operator==(const Held&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Held& h) {
  return out << h.objects << " objects, " << h.handlers << " handlers, " << h.routines << " routines, " << h.tweens
             << " tweens, " << h.volumes << " trigger volumes";
}

Held Count(Engine& engine) {
  EventManager& bus = EventManager::Instance();
  return {engine.ObjectCount(), bus.HandlerCount() + bus.Persistent().HandlerCount(), engine.RoutineCount(),
          engine.GetTweens().ActiveCount(), engine.GetPhysics().VolumeCount()};
}

using SceneChurnTest = GameDataTest;

TEST_F(SceneChurnTest, LoadingTheLevelAgainAndAgainHoldsNoMoreThanTheSecondTime) {
  GameFeatures::SetPacingEnabled(false);  // the free gift, rating and interstitial pacing has tests of its own
  struct Case {
    const char* name;
    void (*again)(Engine&, HeadlessHost&);
  };
  const Case cases[] = {
      {"the play scene loaded again", [](Engine& e, HeadlessHost&) { e.LoadScene(kPlaySceneName); }},
      {"the level restarted from the pause popup",
       [](Engine&, HeadlessHost& h) {
         h.Tap({52, 130});  // pause
         h.RunFrames(1);
         ASSERT_NE(PopupPause::Instance(), nullptr);
         h.Tap({270, 560});  // restart
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    HeadlessHost host(engine);
    engine.Rng().Seed(99);
    RegisterContent(engine);
    SetPlayStartLevel(2);
    engine.LoadScene(kPlaySceneName);
    host.RunSeconds(2.5f);
    Held second;
    for (int time = 1; time <= 20; ++time) {
      c.again(engine, host);
      host.RunSeconds(2.5f);  // the board's intro and every popup transition are over
      if (time == 2) second = Count(engine);
    }
    EXPECT_EQ(Count(engine), second);
  }
}

}  // namespace
}  // namespace ws
