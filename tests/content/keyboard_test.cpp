// Keyboard play through the real game: every key goes through the focus ring or the board
// cursor and ends as a tap in the engine's hit test. A keyboard-only player gets from home
// through three levels, breaks an ice block and buys the cleaner; and a key pressed while a
// popup or an advert covers the board turns no tile, and the back key under a full-screen
// advert belongs to the advert.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ads/AdOverlays.h"
#include "content/AutoPlayer.h"
#include "content/Content.h"
#include "content/PlayScene.h"
#include "content/TileGeometry.h"
#include "core/BlockerIceCoin.h"
#include "core/GameFeatures.h"
#include "core/GridController.h"
#include "core/KeyboardCursor.h"
#include "core/LevelManager.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/FocusRing.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiQueries.h"
#include "foundation/CurrencySystem.h"
#include "foundation/MenuManager.h"
#include "foundation/PlayerPrefManager.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/EndScreens.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"
#include "screens/PopupNotEnoughCoin.h"
#include "screens/PopupPause.h"
#include "screens/PopupSettings.h"
#include "support/GameDataTest.h"
#include "support/ReplayDriver.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

int Quarter(float degrees) { return ((static_cast<int>(std::lround(degrees / 90)) % 4) + 4) % 4; }

KeyboardCursor* Cursor() {
  auto all = Engine::Current().FindObjectsOfType<KeyboardCursor>();
  return all.empty() ? nullptr : all.front();
}
FocusRing* Ring() {
  auto all = Engine::Current().FindObjectsOfType<FocusRing>();
  return all.empty() ? nullptr : all.front();
}

class KeyboardTest : public GameDataTest {
 protected:
  void Keys(HeadlessHost& host, const std::string& script) {
    std::string why;
    ASSERT_TRUE(PlayReplay(host, script, &why)) << why;
  }

  // Tab until the ring is on the button showing `text`, then Enter.
  void PressWithKeys(HeadlessHost& host, const std::string& text) {
    for (int tab = 0; tab < 16; ++tab) {
      FocusRing* ring = Ring();
      ASSERT_NE(ring, nullptr);
      if (ring->GetMode() == FocusRing::Mode::Ring && ring->Focused() && ShowsText(ring->Focused()->Object(), text)) {
        ASSERT_NO_FATAL_FAILURE(Keys(host, "0 key Return\n"));
        return;
      }
      ASSERT_NO_FATAL_FAILURE(Keys(host, "0 key Tab\n"));
    }
    FAIL() << "Tab never reached a button showing \"" << text << "\"";
  }

  // Arrows from wherever the cursor is to (row, column).
  void MoveCursorTo(HeadlessHost& host, int row, int column) {
    KeyboardCursor* c = Cursor();
    ASSERT_NE(c, nullptr);
    std::string script = "0 key Up\n0 key Down\n";  // hands the keys to the board, wherever it is
    int dr = row - c->row, dc = column - c->column;
    for (int i = 0; i < std::abs(dr); ++i) script += dr > 0 ? "0 key Down\n" : "0 key Up\n";
    for (int i = 0; i < std::abs(dc); ++i) script += dc > 0 ? "0 key Right\n" : "0 key Left\n";
    if (c->row == 0) script = "0 key Down\n0 key Up\n" + script.substr(std::string("0 key Up\n0 key Down\n").size());
    ASSERT_NO_FATAL_FAILURE(Keys(host, script));
    ASSERT_EQ(Cursor()->row, row);
    ASSERT_EQ(Cursor()->column, column);
  }

  // Solves the level on the board with the arrows and Space alone.
  void SolveWithKeys(HeadlessHost& host) {
    const LevelDataModel level = LevelManager::Instance()->levelData;
    for (const NodeDataModel& node : level.nodeDataModels) {
      if (node.nodeType == NodeType::Start) continue;
      ThePie* tile = TileInCell(node.gridPosition.c_str());
      if (!tile) continue;  // the cleaner took it
      int symmetry = ShapeOf(node.nodeType).symmetry;
      int turns = ((Quarter(tile->Object().Rotation()) - Quarter(node.angle)) % symmetry + symmetry) % symmetry;
      if (turns == 0) continue;
      int row = std::stoi(node.gridPosition), column = std::stoi(node.gridPosition.substr(node.gridPosition.find('-') + 1));
      ASSERT_NO_FATAL_FAILURE(MoveCursorTo(host, row, column));
      std::string script;
      for (int t = 0; t < turns; ++t) script += "9 key Space\n";
      ASSERT_NO_FATAL_FAILURE(Keys(host, script + "10 key Left\n0 key Right\n"));
    }
  }

  void FinishLevelWithKeys(HeadlessHost& host) {
    ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuPreEndGame>(); }, 6)) << "no pre-end screen";
    host.RunSeconds(1.5f);
    ASSERT_NO_FATAL_FAILURE(PressWithKeys(host, "Next"));
    ASSERT_TRUE(RunUntil(host, [] { return Showing<PopupEndGame>(); }, 2)) << "no end popup";
    host.RunSeconds(0.5f);
    ASSERT_NO_FATAL_FAILURE(PressWithKeys(host, "Next level"));
    ASSERT_TRUE(RunUntil(host, [] { return !Showing<PopupEndGame>(); }, 2));
    host.RunSeconds(1.5f);
  }
};

BlockerIceCoin* IceBlock() {
  auto blocks = Engine::Current().FindObjectsOfType<BlockerIceCoin>();
  return blocks.empty() ? nullptr : blocks.front();
}

// The grid cell nearest to a world point.
std::pair<int, int> CellAt(Vec2 world) {
  std::pair<int, int> best{0, 0};
  float bestDistance = 1e9f;
  for (const auto& [name, cell] : GridController::Instance()->GridNodes) {
    if (!cell) continue;
    float d = (cell->Position().xy() - world).Length();
    if (d < bestDistance) bestDistance = d, best = {std::stoi(name), std::stoi(name.substr(name.find('-') + 1))};
  }
  return best;
}

TEST_F(KeyboardTest, AKeyboardOnlyPlayerPlaysThreeLevelsBreaksAnIceBlockAndBuysTheCleaner) {
  GameFeatures::SetPacingEnabled(false);  // the free gift, rating and interstitial pacing has tests of its own
  const GameSettings& settings = RemoteSettingsManager::Settings();
  Engine engine;
  HeadlessHost host(engine);
  engine.Rng().Seed(7);
  RegisterContent(engine);
  engine.LoadScene(FirstSceneName());
  ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuHome>(); }, 5)) << "the home screen never opened";
  std::string why;
  ASSERT_TRUE(CloseWelcomePopup(host, &why)) << why;
  host.RunSeconds(1);
  // Home has no board: the arrows move the ring as Tab does.
  ASSERT_NO_FATAL_FAILURE(Keys(host, "0 key Down\n"));
  EXPECT_EQ(Ring()->GetMode(), FocusRing::Mode::Ring);
  ASSERT_NE(Ring()->Focused(), nullptr);
  Shot(host, "keyboard-ring-on-home");
  ASSERT_NO_FATAL_FAILURE(PressWithKeys(host, "Levels"));
  ASSERT_TRUE(RunUntil(host, [] { return !Showing<MenuHome>(); }, 2));
  host.RunSeconds(0.6f);
  ASSERT_NO_FATAL_FAILURE(PressWithKeys(host, "1"));
  ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuGamePlay>(); }, 2));
  host.RunSeconds(1.5f);  // the intro

  int coins = 0;
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    ASSERT_TRUE(Showing<MenuGamePlay>());
    if (n == 3) {
      // Level 3 has spare tiles: the cleaner, reached with Tab, charges once.
      ASSERT_GE(coins, settings.cost_hint);
      ASSERT_NO_FATAL_FAILURE(PressWithKeys(host, "Clean"));
      host.RunFrames(30);
      coins -= settings.cost_hint;
      EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), coins);
    }
    ASSERT_NO_FATAL_FAILURE(SolveWithKeys(host));
    ASSERT_NO_FATAL_FAILURE(FinishLevelWithKeys(host));
    coins += settings.coin_reward_per_level;
    EXPECT_GE(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), coins);
    coins = CurrencySystem::GetCurrency(CurrencyType::Currency_Coin);  // blocks of later levels may pay too
    EXPECT_EQ(PlayerPrefManager::Instance().GetUnlockedLevel(), n);
  }
  // Level 4, the first with ice: the block comes at once; the cursor goes to it and Space cracks it.
  ASSERT_TRUE(Showing<MenuGamePlay>());
  ASSERT_TRUE(RunUntil(host, [] { return IceBlock() != nullptr; }, 1)) << "no ice block";
  const int iceCoins = IceBlock()->coin;
  auto [iceRow, iceColumn] = CellAt(IceBlock()->Object().Position().xy());
  ASSERT_NO_FATAL_FAILURE(MoveCursorTo(host, iceRow, iceColumn));
  Shot(host, "keyboard-cursor-on-ice");
  ASSERT_NO_FATAL_FAILURE(Keys(host, "0 key Space\n14 key Space\n14 key Space\n14 key Space\n14 key Left\n"));
  host.RunFrames(15);
  EXPECT_EQ(IceBlock(), nullptr) << "four presses did not break the block";
  EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), coins + iceCoins);
  host.RunSeconds(0.6f);
  ASSERT_NO_FATAL_FAILURE(PressWithKeys(host, "\xC3\x97"));  // no thanks to the double-coin offer
  host.RunSeconds(0.6f);
  EXPECT_TRUE(Showing<MenuGamePlay>());
}

// ---- covers ----

struct Cover {
  const char* name;
  void (*open)();
};

void ShowFullscreenAd(AdFormat format, bool video) {
  FullscreenAd ad;
  ad.network = "AdMob";
  ad.format = format;
  ad.video = video;
  ad.playSeconds = 30;
  ad.closableAfter = 20;
  AdOverlays::Instance()->ShowFullscreen(ad, [](AdOutcome) {});
}

// A native card whose lower edge sits just below the middle cell of the board.
void ShowNativeOverBoard() {
  NativeCard card;
  card.network = "AdMob";
  card.title = "Lantern Post";
  card.callToAction = "Install";
  Camera* cam = Camera::Main();
  Vec2 cell = cam->WorldToScreen(GridController::Instance()->GridNodes.Find("1-1")->Position().xy());
  card.y = (cell.y + 40) / Engine::Current().ScreenSize().y;
  AdOverlays::Instance()->ShowNative(card);
}

class KeysUnderCovers : public KeyboardTest {
 protected:
  // Level 1 with the cursor on the middle tile, the keys the board's.
  ThePie* StartOnTheMiddleTile(Engine& engine, HeadlessHost& host) {
    engine.Rng().Seed(99);
    RegisterContent(engine);
    InstallAdOverlays();
    SetPlayStartLevel(0);
    engine.LoadScene(kPlaySceneName);
    host.RunSeconds(1.5f);
    Keys(host, "0 key Down\n0 key Right\n");
    EXPECT_EQ(Ring()->GetMode(), FocusRing::Mode::Board);
    return TileInCell("1-1");
  }
};

TEST_F(KeysUnderCovers, AKeyUnderAnyPopupOrAdvertTurnsNoTile) {
  const Cover covers[] = {
      {"pause", [] { PopupPause::Show(); }},
      {"not enough coins", [] { PopupNotEnoughCoin::Show(); }},
      {"settings", [] { PopupSettings::Show(); }},
      {"question", [] { PopupCommon::Show("Leave?", nullptr, nullptr); }},
      {"interstitial", [] { ShowFullscreenAd(AdFormat::Interstitial, false); }},
      {"video interstitial", [] { ShowFullscreenAd(AdFormat::Interstitial, true); }},
      {"rewarded video", [] { ShowFullscreenAd(AdFormat::Rewarded, true); }},
      {"native card over the board", ShowNativeOverBoard},
  };
  // Each alone: a key that presses the cover's own button may close it, and a later key may
  // then rightly reach the board.
  const char* keys[] = {"0 key Space\n", "0 key Return\n", "0 key Right\n0 key Space\n"};
  for (const Cover& cover : covers) {
    for (const char* key : keys) {
      SCOPED_TRACE(std::string(cover.name) + ": " + key);
      Engine engine;
      HeadlessHost host(engine);
      ThePie* tile = StartOnTheMiddleTile(engine, host);
      ASSERT_NE(tile, nullptr);
      cover.open();
      host.RunSeconds(0.5f);
      if (key == keys[0]) Shot(host, std::string("keyboard-under-") + cover.name);
      const float before = tile->Object().Rotation();
      Keys(host, key);
      host.RunFrames(12);
      EXPECT_EQ(tile->Object().Rotation(), before) << "a key turned a tile under " << cover.name;
    }
  }
}

// The fixture's own check: uncovered, the same keys do turn the tile.
TEST_F(KeysUnderCovers, UncoveredTheSameKeysTurnTheTile) {
  Engine engine;
  HeadlessHost host(engine);
  ThePie* tile = StartOnTheMiddleTile(engine, host);
  ASSERT_NE(tile, nullptr);
  const float before = tile->Object().Rotation();
  Keys(host, "0 key Space\n10 key Return\n");
  host.RunFrames(12);
  EXPECT_EQ(Quarter(tile->Object().Rotation()), Quarter(before - 180));
}

TEST_F(KeysUnderCovers, TheBackKeyUnderAFullScreenAdvertIsTheAdvertsAndClosesItOnceItCanBeClosed) {
  Engine engine;
  HeadlessHost host(engine);
  ASSERT_NE(StartOnTheMiddleTile(engine, host), nullptr);
  FullscreenAd ad;
  ad.network = "AdMob";
  ad.playSeconds = 5;
  ad.closableAfter = 3;
  int closed = 0;
  AdOverlays::Instance()->ShowFullscreen(ad, [&closed](AdOutcome) { ++closed; });
  host.RunSeconds(1);
  Keys(host, "0 key Escape\n");
  host.RunFrames(20);
  EXPECT_FALSE(Showing<PopupPause>()) << "Escape reached the level under the advert";
  EXPECT_TRUE(AdOverlays::Instance()->FullscreenOpen()) << "closed before its close button appeared";
  host.RunSeconds(2.5f);
  Keys(host, "0 key Escape\n");
  host.RunFrames(20);
  EXPECT_FALSE(AdOverlays::Instance()->FullscreenOpen());
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(Showing<PopupPause>()) << "the advert's back key also paused the level";
  Keys(host, "0 key Escape\n");  // with the advert gone, Escape pauses as before
  EXPECT_TRUE(RunUntil(host, [] { return Showing<PopupPause>(); }, 1));
}

// Paused with the keyboard, Enter shows the ring on Resume (not on the gear in the card's
// corner, first in reading order) and a second Enter resumes.
TEST_F(KeysUnderCovers, EnterOnAFreshPauseLandsOnResumeAndResumes) {
  Engine engine;
  HeadlessHost host(engine);
  ASSERT_NE(StartOnTheMiddleTile(engine, host), nullptr);
  Keys(host, "0 key Escape\n");
  ASSERT_TRUE(RunUntil(host, [] { return Showing<PopupPause>(); }, 1));
  host.RunSeconds(0.6f);
  Keys(host, "0 key Return\n");
  ASSERT_NE(Ring()->Focused(), nullptr);
  EXPECT_TRUE(ShowsText(Ring()->Focused()->Object(), "Resume"));
  Keys(host, "0 key Return\n");
  EXPECT_TRUE(RunUntil(host, [] { return !Showing<PopupPause>(); }, 1));
}

}  // namespace
}  // namespace ws
