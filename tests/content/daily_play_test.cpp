// The daily puzzle played through the real game with taps: home's Daily entry opens today's
// level (the clock is the test's), a solve pays the ordinary reward and stores the day while
// the numbered progress stays as it was, a second solve of the day pays nothing, and home shows
// the streak, also after a restart on the same store file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <set>
#include <string>

#include "ads/AdOverlays.h"
#include "app/DailyLevel.h"
#include "content/AutoPlayer.h"
#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/BlockerIceCoin.h"
#include "core/DailyPuzzle.h"
#include "core/ThePie.h"
#include "core/GameFeatures.h"
#include "core/LevelMN.h"
#include "engine/Engine.h"
#include "engine/Services.h"
#include "engine/host/HeadlessHost.h"
#include "foundation/CurrencySystem.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/DailyPlay.h"
#include "screens/EndScreens.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"
#include "support/GameDataTest.h"
#include "support/ScreenDriver.h"
#include "support/TestServices.h"

namespace ws {
namespace {

int Coins() { return CurrencySystem::GetCurrency(CurrencyType::Currency_Coin); }

class DailyPlayTest : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    const char* tz = std::getenv("TZ");
    savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
    SetToday("2026-12-24");
    InstallDailyLevels();
  }
  void TearDown() override {
    if (savedTz_) setenv("TZ", savedTz_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  // Noon of `date`, UTC, as the run's clock.
  void SetToday(const char* date) {
    const int64_t noon = DailyDayNumber(*ParseDailyDate(date)) * 86400 + 12 * 3600;
    TestServices().SetUtcClock([noon] { return noon; });
  }
  // The game from its first scene to home, the welcome popup closed.
  void StartAtHome(Engine& engine, HeadlessHost& host, uint64_t seed = 11) {
    engine.Rng().Seed(seed);
    RegisterContent(engine);
    InstallAdOverlays();
    engine.LoadScene(FirstSceneName());
    ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuHome>(); }, 6)) << "home never opened";
    std::string why;
    ASSERT_TRUE(CloseWelcomePopup(host, &why)) << why;
  }
  // Taps the board until the daily is won, then waits for the level-complete screen.
  void SolveToTheEnd(HeadlessHost& host) {
    host.RunSeconds(1.8f);  // the intro
    SolveByTaps(host);
    ASSERT_TRUE(LevelMN::Instance()->completed);
    ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuPreEndGame>(); }, 6)) << "no level-complete screen";
    host.RunSeconds(1.5f);
  }
  std::string HomeText(const char* child) {
    SceneObject* o = MenuHome::Instance()->buttonDaily->Object().FindChild(child);
    return o && o->GetComponent<Label>() ? o->GetComponent<Label>()->text : "";
  }
  std::optional<std::string> savedTz_;
};

TEST_F(DailyPlayTest, SolvingTodaysDailyPaysOnceStoresTheDayAndLeavesTheLevelsAlone) {
  const int reward = RemoteSettingsManager::Settings().coin_reward_per_level;
  Engine engine;
  HeadlessHost host(engine);
  ASSERT_NO_FATAL_FAILURE(StartAtHome(engine, host));
  const int unlocked = PlayerPrefManager::Instance().GetUnlockedLevel();
  const int selected = PlayerPrefManager::Instance().GetSelectedLevel();
  EXPECT_EQ(HomeText("Text"), "Daily");

  std::string why;
  ASSERT_TRUE(TapButton(host, "Daily", &why)) << why;
  host.RunFrames(2);
  ASSERT_TRUE(DailyPlay::Playing());
  EXPECT_EQ(FormatDailyDate(*DailyPlay::Playing()), "2026-12-24");
  Shot(host, "daily-level");
  int coins = Coins();
  ASSERT_NO_FATAL_FAILURE(SolveToTheEnd(host));
  EXPECT_EQ(Coins(), coins + reward) << "the ordinary reward";
  DailyResult day = LoadDailyResult(*ParseDailyDate("2026-12-24"));
  EXPECT_TRUE(day.solved);
  EXPECT_TRUE(day.onTime);
  EXPECT_GT(day.taps, 0);
  EXPECT_EQ(PlayerPrefManager::Instance().GetUnlockedLevel(), unlocked) << "a daily unlocks nothing";
  EXPECT_EQ(PlayerPrefManager::Instance().GetSelectedLevel(), selected);
  Shot(host, "daily-complete");

  // Replay from the end card: the same daily again, solved again, paid nothing.
  ASSERT_TRUE(TapButton(host, "Next", &why)) << why;
  ASSERT_TRUE(RunUntil(host, [] { return Showing<PopupEndGame>(); }, 2));
  host.RunSeconds(0.5f);
  EXPECT_TRUE(FindButton(PopupEndGame::kDailyNextText)) << "Next after a daily is named for where it goes";
  PopupEndGame::Instance()->Replay();
  ASSERT_TRUE(DailyPlay::Playing()) << "the replay is the daily";
  coins = Coins();
  ASSERT_NO_FATAL_FAILURE(SolveToTheEnd(host));
  EXPECT_EQ(Coins(), coins) << "paid once per date";
  EXPECT_EQ(PlayerPrefManager::Instance().GetUnlockedLevel(), unlocked);

  // Next after a daily goes home, which shows the day solved and the streak.
  ASSERT_TRUE(TapButton(host, "Next", &why)) << why;
  ASSERT_TRUE(RunUntil(host, [] { return Showing<PopupEndGame>(); }, 2));
  host.RunSeconds(0.5f);
  PopupEndGame::Instance()->NextLevel();
  ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuHome>(); }, 2));
  EXPECT_FALSE(DailyPlay::Playing());
  EXPECT_EQ(HomeText("Text"), "Solved");
  EXPECT_EQ(MenuHome::Instance()->labelStreak->text, "1");
  Shot(host, "home-daily-solved");

  // A numbered level after it: its end card's Next leads on to the next level again.
  GameFeatures::SetPacingEnabled(false);  // no free gift over the board at this third start
  ASSERT_TRUE(TapButton(host, "PLAY", &why)) << why;
  ASSERT_NO_FATAL_FAILURE(SolveToTheEnd(host));
  ASSERT_TRUE(TapButton(host, "Next", &why)) << why;
  ASSERT_TRUE(RunUntil(host, [] { return Showing<PopupEndGame>(); }, 2));
  EXPECT_TRUE(FindButton("Next level"));
  EXPECT_FALSE(FindButton(PopupEndGame::kDailyNextText));
}

TEST_F(DailyPlayTest, HomeShowsTheStreakAfterARestartAndNoneAfterAMissedDay) {
  for (const char* day : {"2026-12-22", "2026-12-23"}) CompleteDaily(*ParseDailyDate(day), 12, 40, 100, *ParseDailyDate(day));
  PreferenceStore::SetCurrent(nullptr);  // the game closed; the file stays
  PreferenceStore::OpenCurrent(dir.string());
  {
    Engine engine;
    HeadlessHost host(engine);
    ASSERT_NO_FATAL_FAILURE(StartAtHome(engine, host));
    EXPECT_EQ(MenuHome::Instance()->labelStreak->text, "2");
    EXPECT_TRUE(MenuHome::Instance()->labelStreak->Object().Parent()->ActiveSelf());
    EXPECT_EQ(HomeText("Text"), "Daily") << "today's is still to do";
  }
  SetToday("2026-12-26");  // the 24th and 25th missed
  {
    Engine engine;
    HeadlessHost host(engine);
    ASSERT_NO_FATAL_FAILURE(StartAtHome(engine, host));
    EXPECT_FALSE(MenuHome::Instance()->labelStreak->Object().Parent()->ActiveSelf()) << "no streak to show";
  }
}

// Today's daily opened just before midnight and solved just after still counts for the streak.
TEST_F(DailyPlayTest, ADailyTakenUpOnItsDateIsOnTimeWhenSolvedAfterMidnight) {
  CompleteDaily(*ParseDailyDate("2026-12-23"), 12, 40, 100, *ParseDailyDate("2026-12-23"));
  const int64_t midnight = DailyDayNumber(*ParseDailyDate("2026-12-25")) * 86400;
  int64_t now = midnight - 60;
  TestServices().SetUtcClock([&now] { return now; });
  Engine engine;
  HeadlessHost host(engine);
  ASSERT_NO_FATAL_FAILURE(StartAtHome(engine, host));
  std::string why;
  ASSERT_TRUE(TapButton(host, "Daily", &why)) << why;
  host.RunFrames(2);
  ASSERT_EQ(FormatDailyDate(*DailyPlay::Playing()), "2026-12-24");
  now = midnight + 60;
  ASSERT_NO_FATAL_FAILURE(SolveToTheEnd(host));
  EXPECT_TRUE(LoadDailyResult(*ParseDailyDate("2026-12-24")).onTime);
  EXPECT_EQ(DailyStreak(*ParseDailyDate("2026-12-25")), 2) << "the 23rd and the 24th";
}

// Every tile (decoys too) and ice block on the board: what it is, where, at which angle.
std::set<std::string> Board() {
  std::set<std::string> out;
  char line[160];
  for (ThePie* tile : Engine::Current().FindObjectsOfType<ThePie>()) {
    const Vec3 at = tile->Object().Position();
    std::snprintf(line, sizeof line, "%s %.2f %.2f %.0f%s", tile->Object().Name().c_str(), at.x, at.y,
                  tile->currentRotation, tile->isTemp ? " decoy" : "");
    out.insert(line);
  }
  for (BlockerIceCoin* ice : Engine::Current().FindObjectsOfType<BlockerIceCoin>()) {
    const Vec3 at = ice->Object().Position();
    std::snprintf(line, sizeof line, "ice %.2f %.2f", at.x, at.y);
    out.insert(line);
  }
  return out;
}

// The whole board of a date, not just its path, is the date's: runs with other random seeds,
// and a restart within a run, all show the same one.
TEST_F(DailyPlayTest, OneDateGivesOneBoardWhateverTheRunsRandomSeed) {
  std::vector<std::set<std::string>> boards;
  for (uint64_t seed : {11u, 12345u}) {
    Engine engine;
    HeadlessHost host(engine);
    ASSERT_NO_FATAL_FAILURE(StartAtHome(engine, host, seed));
    ASSERT_TRUE(DailyPlay::Open(*ParseDailyDate("2026-12-24")));
    host.RunFrames(3);  // the tiles take their starting angles in their first frame
    boards.push_back(Board());
    EXPECT_GT(boards.back().size(), 3u);
    ASSERT_TRUE(DailyPlay::Restart());
    host.RunFrames(3);
    EXPECT_EQ(Board(), boards.back()) << "a restart is the same board";
  }
  EXPECT_EQ(boards[0], boards[1]);
  bool decoys = false;
  for (const std::string& tile : boards[0]) decoys |= tile.ends_with(" decoy");
  EXPECT_TRUE(decoys) << "the date's board has decoys, so their cells and kinds are compared too";
}

TEST_F(DailyPlayTest, ADayToComeOrWithoutALevelMakerOpensNothing) {
  Engine engine;
  HeadlessHost host(engine);
  ASSERT_NO_FATAL_FAILURE(StartAtHome(engine, host));
  EXPECT_FALSE(DailyPlay::Open(*ParseDailyDate("2026-12-25")));
  DailyLevelSource() = nullptr;
  EXPECT_FALSE(DailyPlay::Open(*ParseDailyDate("2026-12-24")));
  EXPECT_FALSE(DailyPlay::Playing());
  EXPECT_FALSE(Showing<MenuGamePlay>());
}

}  // namespace
}  // namespace ws
