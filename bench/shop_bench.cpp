// Re-dressing a board with another pipe skin, in the real play scene; /0 on the largest shipped
// level, /1 on the largest board there can be (12 x 16, every cell a tile):
//   BM_RedressWarm/N/0  the selection (one store write) and every tile's re-dress, both skins
//                       seen before                                          target <= 1 ms
//   BM_RedressWarm/N/1  the same and the next frame drawn by the headless software renderer
//   BM_RedressWarm/N/2  a frame drawn in full with no re-dress, to set /1 against
//   BM_RedressCold/N    a skin never drawn before: the selection and the first frame that shows
//                       it, every one of its sprites rasterised; resident memory after it
// The second skin is made of other shipped pictures, so its sprites are new to the renderer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "content/AutoPlayer.h"
#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/LevelData.h"
#include "core/LevelManager.h"
#include "economy/ShopCatalogue.h"
#include "economy/ShopManager.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "platform/PreferenceStore.h"
#include "screens/MenuGamePlay.h"

namespace {

using namespace ws;
namespace fs = std::filesystem;

double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    std::getline(status, key);
  }
  return 0;
}

ShopItemModel OtherPictures() {
  ShopItemModel m;
  m.name = "Bench";
  m.type = ShopItemType::Coin;
  for (const char* p : {"ribbon", "lock", "popup_star", "settings_gear", "home_icon", "home_play_icon", "icon_levels",
                        "icon_music", "icon_sound", "popup_coin_purse"})
    m.pipeEmptys.push_back(std::string("art/") + p + ".svg");
  for (const char* p : {"arrow_left", "arrow_right", "home_logo", "home_pipes", "icon_leave", "icon_fullscreen",
                        "level_tile", "level_tile_locked", "popup_more_games", "coin"})
    m.pipeFulls.push_back(std::string("art/") + p + ".svg");
  return m;
}

// Every cell a tile: the valve top left, the goal below it at the bottom, straights between.
LevelText FullBoard() {
  LevelDataModel level;
  level.totalRows = kMaxBoardRows;
  level.totalColumns = kMaxBoardColumns;
  for (int r = 0; r < kMaxBoardRows; ++r)
    for (int c = 0; c < kMaxBoardColumns; ++c) {
      NodeType kind = r == 0 && c == 0 ? NodeType::Start : r == kMaxBoardRows - 1 && c == 0 ? NodeType::Goal
                                                         : (r + c) % 3 == 0             ? NodeType::Cross
                                                                                        : NodeType::Curve;
      level.nodeDataModels.push_back({kind, std::to_string(r) + "-" + std::to_string(c), 0});
    }
  return {"full board", SerializeLevel(level)};
}

// The play scene on the largest shipped level (or the full board), intro over, a frame drawn; the manager holds
// the shipped catalogue and skin "bench".
struct Game {
  std::string data;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<HeadlessHost> host;
  ShopManagerPipe* pipes = nullptr;
  size_t tiles = 0;

  explicit Game(bool fullBoard) {
    data = (fs::temp_directory_path() / ("wellspring-bench-shop-" + std::to_string(::getpid()))).string();
    fs::remove_all(data);
    fs::create_directories(data);
    PreferenceStore::OpenCurrent(data);
    engine = std::make_unique<Engine>();
    RegisterContent(*engine);
    host = std::make_unique<HeadlessHost>(*engine);
    SetPlayStartLevel(0);
    engine->LoadScene(kPlaySceneName);
    host->RunFrames(2);
    LevelManager* loader = LevelManager::Instance();
    int largest = LargestLevelIndex(*loader);
    loader->LoadLevel(fullBoard ? FullBoard() : loader->levels[static_cast<size_t>(largest)]);
    MenuGamePlay::Show(largest);
    host->RunSeconds(2.0f);
    host->RenderFrame();
    pipes = ShopManagerPipe::Instance();
    auto catalogue = std::make_shared<ShopItemsManager>(*pipes->shopItemManager);
    catalogue->ShopItemGroup.Set("bench", OtherPictures());
    pipes->shopItemManager = catalogue;
    tiles = loader->allPipes.size();
  }
  ~Game() {
    host.reset();
    engine.reset();
    PreferenceStore::SetCurrent(nullptr);
    fs::remove_all(data);
  }
};

void BM_RedressWarm(benchmark::State& state) {
  Game game(state.range(0) == 1);
  game.host->Renderer().SetSkipUnchangedFrames(false);  // /2 draws in full as well
  game.pipes->SelectItem("bench");
  game.host->RenderFrame();
  game.pipes->SelectItem("0");
  game.host->RenderFrame();
  bool other = true;
  for (auto _ : state) {
    if (state.range(1) != 2) game.pipes->SelectItem(other ? "bench" : "0");
    if (state.range(1) != 0) game.host->RenderFrame();
    other = !other;
  }
  state.counters["tiles"] = static_cast<double>(game.tiles);
}
BENCHMARK(BM_RedressWarm)->Unit(benchmark::kMicrosecond)->ArgsProduct({{0, 1}, {0, 1, 2}});

void BM_RedressCold(benchmark::State& state) {
  double resident = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<Game>(state.range(0) == 1);
    state.ResumeTiming();
    game->pipes->SelectItem("bench");
    game->host->RenderFrame();
    state.PauseTiming();
    resident = ResidentMegabytes();
    game.reset();
    state.ResumeTiming();
  }
  state.counters["resident_MB"] = resident;
}
BENCHMARK(BM_RedressCold)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
