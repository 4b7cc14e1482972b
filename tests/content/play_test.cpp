// Playing real shipped levels the way a player does: taps on the board and the screens. Solves
// level 1, sees the level complete once, the board blocked, tiles off the path gone, the
// level-complete screen paying and storing the progress, Next there and on the end card loading
// the next level; then the same progress after a hard kill of the process. Also the cleaner and
// the pause popup by taps.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "content/Content.h"
#include "content/PlayScene.h"
#include "content/TileGeometry.h"
#include "content/TileTemplates.h"
#include "core/GameFeatures.h"
#include "core/GridController.h"
#include "core/LevelData.h"
#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "core/PipeHead.h"
#include "core/ThePie.h"
#include "core/WaterFlow.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Sprite.h"
#include "foundation/CurrencySystem.h"
#include "foundation/EventManager.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"
#include "screens/EndScreens.h"
#include "screens/MenuGamePlay.h"
#include "screens/PopupPause.h"
#include "support/GameDataTest.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

LevelDataModel ShippedLevel(int number) {
  std::ifstream in(Sprites::AssetDir() + "/Levels/" + std::to_string(number) + ".txt");
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = ParseLevel(text.str());
  EXPECT_TRUE(parsed.ok()) << parsed.error();
  return parsed.ok() ? parsed.value() : LevelDataModel{};
}

// The tile standing in a cell, found by where it is drawn (what a player sees).
ThePie* TileInCell(const std::string& cell) {
  SceneObject* c = GridController::Instance()->GridNodes.Find(cell);
  if (!c) return nullptr;
  for (ThePie* t : Engine::Current().FindObjectsOfType<ThePie>())
    if ((t->Object().Position().xy() - c->Position().xy()).Length() < 1e-3f) return t;
  return nullptr;
}

int Quarter(float degrees) { return ((static_cast<int>(std::lround(degrees / 90)) % 4) + 4) % 4; }

struct Completions {
  int n = 0;
  void On(const OnGameCompleted&) { ++n; }
};

class PlayTest : public GameDataTest {
 protected:
  // Starts the game's play scene on a level (1-based) and lets the tiles scramble.
  void Start(Engine& engine, HeadlessHost& host, int level) {
    engine.Rng().Seed(99);
    RegisterContent(engine);
    SetPlayStartLevel(level - 1);
    engine.LoadScene(kPlaySceneName);
    host.RunFrames(2);
    EventManager::Instance().AddListener<OnGameCompleted>({&completions, &Completions::On});
  }

  // Taps every placed tile round to its designed angle (turning symmetric tiles the least).
  void SolveByTaps(HeadlessHost& host, const LevelDataModel& level) {
    for (const NodeDataModel& node : level.nodeDataModels) {
      if (node.nodeType == NodeType::Start) continue;
      ThePie* tile = TileInCell(node.gridPosition);
      ASSERT_NE(tile, nullptr) << node.gridPosition;
      int symmetry = ShapeOf(node.nodeType).symmetry;
      for (int tap = 0; tap < 4 && completions.n == 0; ++tap) {
        if ((Quarter(tile->Object().Rotation()) - Quarter(node.angle)) % symmetry == 0) break;
        host.TapWorld(tile->Object().Position().xy());
        host.RunFrames(10);
      }
      if (completions.n) return;
    }
  }

  Completions completions;
};

bool InBackdrop(const Canvas& c) {
  for (const SceneObject* o = &c.Object(); o; o = o->Parent())
    if (auto* up = o->GetComponent<Canvas>(); up && up->behindWorld) return true;
  return false;
}

// The frame as it would look with every screen closed: the screen canvases switched off for
// one drawing (the sky behind the world and canvases in the world stay).
Sprite BoardOnlyRender(HeadlessHost& host) {
  std::vector<Canvas*> off;
  for (Canvas* c : Engine::Current().FindObjectsOfType<Canvas>())
    if (c->Enabled() && !c->worldSpace && !InBackdrop(*c)) off.push_back(c);
  for (Canvas* c : off) c->SetEnabled(false);
  host.RenderFrame();
  Sprite board = host.Renderer().CaptureFrame();
  for (Canvas* c : off) c->SetEnabled(true);
  return board;
}

Sprite FullRender(HeadlessHost& host) {
  host.RenderFrame();
  return host.Renderer().CaptureFrame();
}

bool SamePixels(const Sprite& a, const Sprite& b) {
  return a && b && a->pixels && b->pixels && a->pixelSize == b->pixelSize && *a->pixels == *b->pixels;
}

// Where the screens' buttons are drawn (screen pixels).
constexpr Vec2 kCleaner{270, 914};

// Where the play scene shows a tile's burst now (world x, y).
std::multiset<std::pair<float, float>> BurstsShown(const Engine& engine) {
  std::multiset<std::pair<float, float>> at;
  engine.VisitAll([&](SceneObject& o) {
    if (o.Name() == kBurstTemplate) at.insert({o.Position().x, o.Position().y});
  });
  return at;
}

TEST_F(PlayTest, SolvingLevelOneByTapsCompletesOnceBlocksTheBoardAndStoresTheProgress) {
  LevelDataModel level = ShippedLevel(1);
  {
    Engine engine;
    HeadlessHost host(engine);
    Start(engine, host, 1);
    Shot(host, "level1-scrambled");
    host.TapWorld(TileInCell("1-1")->Object().Position().xy());
    host.RunFrames(3);
    Shot(host, "level1-midturn");
    host.RunFrames(10);
    SolveByTaps(host, level);
    ASSERT_EQ(completions.n, 1);
    host.RunFrames(20);
    Shot(host, "level1-water");
    auto tiles = engine.FindObjectsOfType<ThePie>();
    for (ThePie* t : tiles) EXPECT_FALSE(t->isOperation);  // blocked at completion
    host.RunSeconds(1.0f);                                  // the shrink of tiles off the path
    for (ThePie* t : engine.FindObjectsOfType<ThePie>()) EXPECT_TRUE(t->IsCorrectPipe);
    EXPECT_EQ(MenuPreEndGame::Instance(), nullptr);
    host.RunSeconds(2.5f);  // the water reaches the goal and fills it; the level-complete screen opens 1 s later
    EXPECT_EQ(completions.n, 1);
    ASSERT_NE(MenuPreEndGame::Instance(), nullptr);
    EXPECT_EQ(PlayerPrefManager::Instance().GetUnlockedLevel(), 1);
    EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), 250);
    host.RunSeconds(0.4f);
    Shot(host, "level-complete-coins-flying");
    host.RunSeconds(1.2f);  // the stars and coins have come
    Shot(host, "level-complete");
    ASSERT_TRUE(TapButton(host, "Next"));
    host.RunFrames(2);
    ASSERT_NE(PopupEndGame::Instance(), nullptr);
    EXPECT_EQ(MenuPreEndGame::Instance(), nullptr);
    host.RunSeconds(0.5f);
    Shot(host, "end-popup");
    EXPECT_EQ(PlayerPrefManager::Instance().GetSelectedLevel(), 0);  // nothing loads by itself
    ASSERT_TRUE(TapButton(host, "Next level"));
    host.RunFrames(2);
    EXPECT_EQ(PopupEndGame::Instance(), nullptr);
    EXPECT_EQ(PlayerPrefManager::Instance().GetSelectedLevel(), 1);
    EXPECT_EQ(MenuGamePlay::Instance()->labelLevel->text, "LV.2");
    LevelDataModel next = ShippedLevel(2);
    EXPECT_EQ(LevelManager::Instance()->levelData, next);
  }
  // A new run on the same data folder finds the progress.
  PreferenceStore::OpenCurrent(dir.string());
  EXPECT_EQ(PlayerPrefManager::Instance().GetUnlockedLevel(), 1);
  EXPECT_EQ(PlayerPrefManager::Instance().GetSelectedLevel(), 1);
  EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), 250);
}

TEST_F(PlayTest, TheEndCardShowsTheSolvedBoardWithoutAnyScreenOverIt) {
  for (int number : {1, 30}) {  // a one-tile path and a long one with decoys and spare tiles
    SCOPED_TRACE("level " + std::to_string(number));
    completions = {};
    Engine engine;
    HeadlessHost host(engine);
    Start(engine, host, number);
    SolveByTaps(host, ShippedLevel(number));
    ASSERT_EQ(completions.n, 1);
    // The board is captured at the end of the frame in which the level-complete screen opens.
    ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuPreEndGame>(); }, 8));
    Sprite captured = GameFeatures::Instance()->screenShotTexture;
    ASSERT_NE(captured, nullptr);
    EXPECT_TRUE(SamePixels(captured, BoardOnlyRender(host))) << "the capture holds screen pixels";
    EXPECT_FALSE(SamePixels(captured, FullRender(host)));  // the in-level screen was over the board
    host.RunSeconds(1.5f);
    ASSERT_TRUE(TapButton(host, "Next"));
    ASSERT_TRUE(RunUntil(host, [] { return Showing<PopupEndGame>(); }, 2));
    host.RunSeconds(0.5f);
    Shot(host, "end-card-level" + std::to_string(number));
    Image* picture = PopupEndGame::Instance()->uiImageScreenShot.Get();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->Object().ActiveInHierarchy());
    EXPECT_EQ(picture->sprite, captured);
  }
}

// The end card's frame is 9:16: a landscape or a very tall window's picture is cut to that shape
// around the board, not shrunk into the frame whole. A 540 x 960 window's is the whole window.
TEST_F(PlayTest, TheEndCardPictureHasTheFramesShapeInAnyWindow) {
  struct Case {
    int w, h;
    Vec2 expected;
  } cases[] = {{540, 960, {540, 960}}, {1100, 700, {394, 700}}, {480, 1066, {480, 853}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    completions = {};
    Engine engine;
    HeadlessHost host(engine, HeadlessOptions{c.w, c.h});
    Start(engine, host, 1);
    SolveByTaps(host, ShippedLevel(1));
    ASSERT_EQ(completions.n, 1);
    ASSERT_TRUE(RunUntil(host, [] { return Showing<MenuPreEndGame>(); }, 8));
    Sprite captured = GameFeatures::Instance()->screenShotTexture;
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(captured->pixelSize.x, c.expected.x);
    EXPECT_EQ(captured->pixelSize.y, c.expected.y);
  }
}

// How far the water has come: the least reveal over the valve's path channels, and their number.
struct WaterRun {
  float least = 1;
  size_t channels = 0;
};
WaterRun PathWater() {
  WaterRun run;
  for (auto* start : Engine::Current().FindObjectsOfType<PipeExtendStart>())
    for (auto& channel : start->completedPipes)
      if (channel && channel->clothes)
        if (auto* mask = channel->clothes->GetComponent<ClipMask>()) {
          run.least = std::min(run.least, mask->reveal);
          ++run.channels;
        }
  return run;
}

float BasinFill() {
  for (auto* mask : Engine::Current().FindObjectsOfType<WaterMask>())
    if (mask->fill) return mask->fill->reveal;
  return -1;
}

TEST_F(PlayTest, OnALongPathTheBasinFillsOnlyOnceTheWaterArrivesAndTheEndScreensWaitForIt) {
  Engine engine;
  HeadlessHost host(engine);
  Start(engine, host, 30);
  struct Watch {
    WaterRun atFill;
    int fills = 0;
    void On(const OnContainerFill&) {
      ++fills;
      atFill = PathWater();
    }
  } watch;
  EventManager::Instance().AddListener<OnContainerFill>({&watch, &Watch::On});
  SolveByTaps(host, ShippedLevel(30));
  ASSERT_EQ(completions.n, 1);
  EXPECT_LT(PathWater().least, 1);  // the run has only begun
  // The water's run and the fill end within 2.5 s of game time; the end screens 1 s later.
  ASSERT_TRUE(RunUntil(host, [&] { return watch.fills > 0; }, 2.5f));
  Shot(host, "level30-basin-starts");
  EXPECT_GE(watch.atFill.channels, 40u);
  EXPECT_GT(watch.atFill.least, 0.999f) << "the basin filled before the water reached it";
  EXPECT_FALSE(Showing<MenuPreEndGame>());
  float basinBeforeOpen = 0;
  ASSERT_TRUE(RunUntil(host, [&] {
    if (!Showing<MenuPreEndGame>()) basinBeforeOpen = BasinFill();
    return Showing<MenuPreEndGame>();
  }, 2.5f));
  EXPECT_GT(basinBeforeOpen, 0.999f) << "the level-complete screen opened while the basin was filling";
  EXPECT_EQ(watch.fills, 1);
}

TEST_F(PlayTest, ShippedLevelsAreWonByTappingTheirTilesToTheDesignedAngles) {
  GameFeatures::SetPacingEnabled(false);  // the free gift, rating and interstitial pacing has tests of its own
  int count = 0;
  while (fs::exists(Sprites::AssetDir() + "/Levels/" + std::to_string(count + 1) + ".txt")) ++count;
  ASSERT_GE(count, 30);
  // One play scene for all levels (a fresh engine per level costs minutes under the sanitizers);
  // each level is loaded the way the game loads it, and the runner's own advance is switched
  // off so it cannot load another level in the middle of this one.
  Engine engine;
  HeadlessHost host(engine);
  Start(engine, host, 1);
  LevelManager* loader = LevelManager::Instance();
  ASSERT_NE(loader, nullptr);
  ASSERT_EQ(static_cast<int>(loader->levels.size()), count);
  LevelMN::OpenEndScreens() = nullptr;
  // Every hand-made level, then every tenth generated one and the last: a thousand played by
  // taps take half a minute. The generated levels all come from one pipeline, and each of them
  // is still loaded and walked by the real loader and tile templates in level_shipped_test.
  std::vector<int> played;
  for (int n = 1; n <= count; ++n)
    if (n <= 30 || n % 10 == 0 || n == count) played.push_back(n);
  for (int n : played) {
    SCOPED_TRACE("level " + std::to_string(n));
    completions = {};
    ASSERT_TRUE(loader->LoadLevel(loader->levels[static_cast<size_t>(n - 1)]));
    host.RunFrames(2);  // the tiles scramble
    SolveByTaps(host, ShippedLevel(n));
    EXPECT_EQ(completions.n, 1);
    if (n == 10 || n == count) {
      // the solved pictures of a mid-sized and the largest board
      host.RunFrames(40);
      Shot(host, "level" + std::to_string(n) + "-solved");
    }
  }
}

TEST_F(PlayTest, ArrowKeysMoveTheCursorAndSpaceTurnsTheTileUnderIt) {
  Engine engine;
  HeadlessHost host(engine);
  Start(engine, host, 1);
  ThePie* middle = TileInCell("1-1");
  ASSERT_NE(middle, nullptr);
  float before = middle->Object().Rotation();
  host.KeyDown(Key::Activate);  // no cursor yet: nothing turns
  host.RunFrames(10);
  EXPECT_FLOAT_EQ(middle->Object().Rotation(), before);
  host.KeyDown(Key::Down);
  host.KeyDown(Key::Right);
  host.KeyDown(Key::Activate);
  host.RunFrames(10);
  EXPECT_EQ(Quarter(middle->Object().Rotation()), Quarter(before - 90));
  auto* cursor = engine.FindObject("Highlight");
  ASSERT_NE(cursor, nullptr);
  EXPECT_LT((cursor->Position().xy() - middle->Object().Position().xy()).Length(), 1e-3f);
}

struct Pauses {
  int n = 0;
  void On(const OnGamePause&) { ++n; }
};

TEST_F(PlayTest, ThePauseButtonBlocksTheBoardUntilResumeAndRestartReloadsTheLevel) {
  Engine engine;
  HeadlessHost host(engine);
  Start(engine, host, 2);
  Pauses pauses;
  EventManager::Instance().AddListener<OnGamePause>({&pauses, &Pauses::On});
  host.Tap({52, 130});  // the pause button, top left
  host.RunFrames(1);
  ASSERT_NE(PopupPause::Instance(), nullptr);
  EXPECT_EQ(pauses.n, 1);
  host.RunSeconds(1.7f);  // the intro has gone
  Shot(host, "pause");
  ThePie* tile = TileInCell(ShippedLevel(2).nodeDataModels.back().gridPosition);
  ASSERT_NE(tile, nullptr);
  float before = tile->Object().Rotation();
  host.TapWorld(tile->Object().Position().xy());  // lands on the popup's dim backdrop
  host.RunFrames(10);
  EXPECT_FLOAT_EQ(tile->Object().Rotation(), before);
  host.Tap({270, 460});  // Resume
  host.RunSeconds(0.3f);  // the popup's hide transition
  EXPECT_EQ(PopupPause::Instance(), nullptr);
  host.TapWorld(tile->Object().Position().xy());
  host.RunFrames(10);
  EXPECT_EQ(Quarter(tile->Object().Rotation()), Quarter(before - 90));  // operable again

  host.Tap({52, 130});
  host.RunFrames(1);
  host.Tap({270, 560});  // Restart
  host.RunSeconds(0.3f);
  EXPECT_EQ(PopupPause::Instance(), nullptr);
  ThePie* fresh = TileInCell(ShippedLevel(2).nodeDataModels.back().gridPosition);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, tile);  // a new board
  EXPECT_TRUE(fresh->isOperation);
  EXPECT_EQ(LevelManager::Instance()->levelData, ShippedLevel(2));
}

TEST_F(PlayTest, TheCleanerButtonTakesItsPriceOnceAndTheDoubleCoinOfferSlidesIn) {
  Engine engine;
  HeadlessHost host(engine);
  Start(engine, host, 20);  // a level with decoys
  Shot(host, "in-level-intro");
  host.RunSeconds(2.0f);  // the intro has gone
  CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, 1500);
  size_t before = engine.FindObjectsOfType<ThePie>().size();
  host.Tap(kCleaner);
  host.RunFrames(6);
  Shot(host, "cleaner-used");
  EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), 1000);
  host.Tap(kCleaner);  // once per level
  host.RunSeconds(1.0f);
  EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), 1000);
  EXPECT_LT(engine.FindObjectsOfType<ThePie>().size(), before);  // the decoys are gone
  MenuGamePlay::Instance()->panelDoubleCoin->Show(250);  // as a broken ice block does
  host.RunSeconds(0.6f);
  Shot(host, "double-coin-offer");
}

// The level with only the tiles on its path (the cells of its pipeOrder).
LevelDataModel OnlyThePath(LevelDataModel level) {
  const auto& path = *level.pipeOrder;
  std::erase_if(level.nodeDataModels, [&](const NodeDataModel& n) {
    return std::find(path.begin(), path.end(), n.gridPosition) == path.end();
  });
  return level;
}

TEST_F(PlayTest, TheCleanerIsGreyedWithNothingToRemoveAndOtherwiseRemovesWhatTheWinWould) {
  struct Case {
    int level;
    const char* board;
  } cases[] = {{2, "only its path"}, {8, "spare tiles, no decoys"}, {20, "spare tiles and decoys"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ": " + c.board);
    completions = {};
    Engine engine;
    HeadlessHost host(engine);
    Start(engine, host, c.level);
    host.RunSeconds(2.0f);  // the intro has gone
    CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, 1500 - CurrencySystem::GetCurrency(CurrencyType::Currency_Coin));
    const LevelDataModel level = ShippedLevel(c.level);
    std::set<std::string> path(level.pipeOrder->begin(), level.pipeOrder->end());
    const size_t before = engine.FindObjectsOfType<ThePie>().size();
    const bool somethingToRemove = before > path.size();
    std::set<ThePie*> onPath;
    for (const std::string& cell : path) onPath.insert(TileInCell(cell));
    std::multiset<std::pair<float, float>> offPath;
    for (ThePie* tile : engine.FindObjectsOfType<ThePie>())
      if (!onPath.count(tile)) offPath.insert({tile->Object().Position().x, tile->Object().Position().y});
    Button* cleaner = MenuGamePlay::Instance()->buttonHint.Get();
    EXPECT_EQ(cleaner->interactable, somethingToRemove);
    EXPECT_EQ(cleaner->Object().GetComponent<FadeGroup>()->alpha < 1, !somethingToRemove) << "greyed";
    if (!somethingToRemove) Shot(host, "cleaner-greyed-level" + std::to_string(c.level));
    host.Tap(kCleaner);
    host.RunFrames(2);
    if (somethingToRemove) Shot(host, "cleaner-used-level" + std::to_string(c.level));
    EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), somethingToRemove ? 1000 : 1500);
    EXPECT_EQ(BurstsShown(engine), offPath) << "each removed tile bursts where it stood";
    // What is left is the path, tile for tile; the removed count is shown.
    EXPECT_EQ(engine.FindObjectsOfType<ThePie>().size(), path.size());
    for (const std::string& cell : path) EXPECT_NE(TileInCell(cell), nullptr) << cell;
    SceneObject* shown = engine.FindObject("CleanerRemoved");
    EXPECT_EQ(shown != nullptr, somethingToRemove);
    if (shown) {
      EXPECT_EQ(shown->GetComponent<Label>()->text, "-" + std::to_string(before - path.size()) + " pipes");
    }
    // The win then has nothing more to take away.
    SolveByTaps(host, OnlyThePath(level));
    ASSERT_EQ(completions.n, 1);
    host.RunSeconds(1.0f);
    EXPECT_EQ(engine.FindObjectsOfType<ThePie>().size(), path.size());
  }
}

TEST_F(PlayTest, CoinsWonBeforeAHardKillAreThereOnTheNextStart) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    PreferenceStore::OpenCurrent(dir.string());
    Engine engine;
    HeadlessHost host(engine);
    Start(engine, host, 1);
    SolveByTaps(host, ShippedLevel(1));
    host.RunSeconds(3.5f);  // the fill, then the level-complete screen pays as it opens
    if (!MenuPreEndGame::Instance()) _exit(4);
    char ok = CurrencySystem::GetCurrency(CurrencyType::Currency_Coin) == 250 ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(3);
    for (;;) pause();  // killed here, with the store still open
  }
  close(ready[1]);
  char got = 0;
  ASSERT_EQ(read(ready[0], &got, 1), 1);
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(got, 'y');
  PreferenceStore::OpenCurrent(dir.string());
  EXPECT_EQ(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin), 250);
  EXPECT_EQ(PlayerPrefManager::Instance().GetUnlockedLevel(), 1);
}

}  // namespace
}  // namespace ws
