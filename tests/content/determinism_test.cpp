// The same input and seed make the same run. A player's journey by taps (home, the level page,
// three levels through their end screens, the first ice block broken on level 4) played twice on
// fresh data folders ends in the same engine state hash, and one more tap ends in another. The
// game itself, given a replay file, ends its log with that hash, the same for two runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/Game.h"
#include "content/AutoPlayer.h"
#include "content/Content.h"
#include "core/BlockerIceCoin.h"
#include "core/GameFeatures.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/Services.h"
#include "engine/host/HeadlessHost.h"
#include "foundation/EventManager.h"
#include "foundation/GenericDelegate.h"
#include "foundation/SoundBank.h"
#include "platform/PreferenceStore.h"
#include "screens/EndScreens.h"
#include "screens/MenuChooseLevel.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"
#include "support/GameDataTest.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

BlockerIceCoin* IceBlock() {
  auto blocks = Engine::Current().FindObjectsOfType<BlockerIceCoin>();
  return blocks.empty() ? nullptr : blocks.front();
}

struct Journey {
  uint64_t hash = 0;
  float tappedTileTurn = 0;  // degrees the extra tap turned its tile
};

class DeterminismTest : public GameDataTest {
 protected:
  void Tap(HeadlessHost& host, const std::string& text) {
    std::string why;
    ASSERT_TRUE(TapButton(host, text, &why)) << why;
  }

  void SolveAndGoNext(HeadlessHost& host) {
    ASSERT_TRUE(Showing<MenuGamePlay>());
    SolveByTaps(host);
    ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuPreEndGame>(); }, 6)) << "no pre-end screen";
    host.RunSeconds(1.5f);
    Tap(host, "Next");
    ASSERT_TRUE(RunUntil(host, [] { return Showing<PopupEndGame>(); }, 2)) << "no end popup";
    host.RunSeconds(0.5f);
    Tap(host, "Next level");
    ASSERT_TRUE(RunUntil(host, [] { return !Showing<PopupEndGame>(); }, 2));
    host.RunSeconds(0.5f);
  }

  // The journey on a fresh data folder, as a new player's; with `extraTap`, the tile of level 4
  // that a solving player would tap next gets one more tap at the end. Every run waits the same frames either way.
  void Play(bool extraTap, Journey* out) {
    // Services, a data folder and event buses as new as a new player's, for every run: the
    // test's own services carry what the last run stored (progress, the splash flag).
    Services services;
    Services::Scope scope(services);
    GameFeatures::SetPacingEnabled(false);  // the free gift, rating and interstitial pacing has tests of its own
    const std::filesystem::path folder = dir / ("run-" + std::to_string(++runs_));
    std::filesystem::create_directories(folder);
    EventManager::Instance().RemoveAllListeners();
    GenericDelegate<ThePieState::PIESTATE>::TheEvent().Clear();
    PreferenceStore::OpenCurrent(folder.string());
    // The music comes from a worker on the first frame it is ready: have it ready for every
    // run, as a headless replay does, or the first run would depend on the machine's speed.
    SoundBank::WaitForMusic();
    Engine engine;
    HeadlessHost host(engine);
    engine.Rng().Seed(7);
    RegisterContent(engine);
    engine.LoadScene(FirstSceneName());
    ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuHome>(); }, 5)) << "the home screen never opened";
    std::string why;
    ASSERT_TRUE(CloseWelcomePopup(host, &why)) << why;
    host.RunSeconds(1);
    Tap(host, "Levels");
    ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuChooseLevel>(); }, 2));
    host.RunSeconds(0.6f);
    Tap(host, "1");
    ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuGamePlay>(); }, 2));
    for (int n = 1; n <= 3; ++n) {
      SCOPED_TRACE("level " + std::to_string(n));
      ASSERT_NO_FATAL_FAILURE(SolveAndGoNext(host));
    }
    ASSERT_TRUE(RunUntil(host, [] { return IceBlock() != nullptr; }, 1)) << "no ice block on level 4";
    host.RunSeconds(0.3f);
    Vec2 ice = IceBlock()->Object().Position().xy();
    for (int tap = 0; tap < 4; ++tap) {
      host.TapWorld(ice);
      host.RunFrames(15);
    }
    EXPECT_EQ(IceBlock(), nullptr) << "four taps did not break the ice";
    host.RunSeconds(0.6f);
    Tap(host, "\xC3\x97");  // no thanks to the double-coin offer
    host.RunSeconds(0.6f);
    std::optional<Vec2> tile = NextSolvingTap();
    ASSERT_TRUE(tile.has_value()) << "level 4 has no tile left to turn";
    ThePie* pie = nullptr;
    for (ThePie* p : engine.FindObjectsOfType<ThePie>())
      if ((p->Object().Position().xy() - *tile).Length() < 0.01f) pie = p;
    ASSERT_NE(pie, nullptr) << "no tile where the next solving tap goes";
    const float before = pie->Object().Rotation();
    if (extraTap)
      host.TapWorld(*tile);  // a press and a release: two frames
    else
      host.RunFrames(2);
    host.RunSeconds(1);
    out->tappedTileTurn = pie->Object().Rotation() - before;
    out->hash = engine.StateHash();
  }

 private:
  int runs_ = 0;
};

TEST_F(DeterminismTest, TheSameJourneyTwiceEndsInTheSameStateAndOneMoreTapDoesNot) {
  Journey first, second, differing;
  ASSERT_NO_FATAL_FAILURE(Play(false, &first));
  ASSERT_NO_FATAL_FAILURE(Play(false, &second));
  ASSERT_NO_FATAL_FAILURE(Play(true, &differing));
  EXPECT_EQ(StateHasher::Hex(second.hash), StateHasher::Hex(first.hash));
  ASSERT_NE(differing.tappedTileTurn, 0) << "the extra tap turned nothing";
  EXPECT_NE(StateHasher::Hex(differing.hash), StateHasher::Hex(first.hash));
}

// The hash the game logs at the end of a headless replay: "state hash: " and 16 hex digits.
std::string LoggedHash(const std::string& log) {
  const std::string mark = "state hash: ";
  size_t at = log.rfind(mark);
  return at == std::string::npos ? std::string() : log.substr(at + mark.size(), 16);
}

TEST_F(DeterminismTest, AHeadlessReplayEndsByLoggingTheHashTheSameForTheSameFileAndSeed) {
  namespace fs = std::filesystem;
  // No advert fills, so nothing that loads on a real-time thread enters the run.
  std::ofstream(dir / "ads.json") << R"({"defaults": {"banner": {"fill": 0}, "interstitial": {"fill": 0},
                                        "rewarded": {"fill": 0}, "native": {"fill": 0}}})";
  // Level 1 won, then on level 2 a tap on its one tile, or on the empty cell beside it.
  const std::string journey = "0 press \"Close\"\n30 press \"Levels\"\n30 press \"1\"\n60 solve\n90 press \"Next\"\n"
                              "30 press \"Next level\"\n90 cell ";
  struct Run {
    std::string replay;
    std::string hash;
  } runs[] = {{journey + "1-1\n30 key Left\n", ""},
              {journey + "1-1\n30 key Left\n", ""},
              {journey + "1-0\n30 key Left\n", ""}};
  for (size_t i = 0; i < std::size(runs); ++i) {
    SCOPED_TRACE(i);
    const fs::path replay = dir / ("run" + std::to_string(i) + ".replay");
    std::ofstream(replay) << runs[i].replay;
    ::testing::internal::CaptureStderr();
    int code = RunGame({"--headless", "--seed", "5", "--data-dir", (dir / ("data" + std::to_string(i))).string(),
                        "--ads", (dir / "ads.json").string(), "--replay", replay.string()});
    std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(code, 0) << log;
    runs[i].hash = LoggedHash(log);
    ASSERT_EQ(runs[i].hash.size(), 16u) << log;
  }
  EXPECT_EQ(runs[1].hash, runs[0].hash);
  EXPECT_NE(runs[2].hash, runs[0].hash);
}

}  // namespace
}  // namespace ws
