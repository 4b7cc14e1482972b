// The game as a player meets it.
//   BM_ColdStartToHome            engine, content, loading screen, play scene, home drawn (headless;
//                                 the loading screen's own wait runs in game time)  target <= 300 ms
//   BM_FrameInLevelScreen/N       one frame with the in-level screen open over the largest shipped
//                                 board while a tile turns: /0 the step, /1 the step and the draw
//                                 list handed to the renderer                        target <= 300 us
//                                 /2 adds the headless software rasteriser's pixel work (on a
//                                 window that is the GPU's), for information; /3 the same with
//                                 SDL turning the quarter-turned tiles at every draw instead of
//                                 drawing their copies turned once
//   BM_MemoryOverAHundredLevels  resident memory at the home screen, in the largest level and
//                                 after 5 ... 100 levels played through the end screens, every
//                                 frame drawn as in a window (software): the caches fill over the
//                                 first levels, then it holds
//                                         target: largest level <= home + 10 MB, no growth 40 -> 100
//   BM_MemoryWithPromotion       the same over 40 levels with the cross-promotion served from the
//                                 sample folder on a loopback server: after every level the
//                                 more-games popup with its icons and home with the focus panel's
//                                 clip playing are shown      target: no growth 20 -> 40 levels
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "content/AutoPlayer.h"
#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRaycast.h"
#include "foundation/EventManager.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"
#include "screens/EndScreens.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"
#include "screens/PopupMoreGame.h"
#include "screens/PromotionSystem.h"
#include "screens/VideoPlayer.h"
#include "tools/promo/PromoServer.h"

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

// A fresh data folder for one run.
std::string FreshDataDir(const char* name) {
  fs::path dir = fs::temp_directory_path() / ("wellspring-bench-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

bool HomeShown() { return MenuHome::Instance() && MenuHome::Instance()->Object().ActiveInHierarchy(); }

// The game from its first scene up to the home screen drawn; the frames it took (0: never).
int RunToHome(Engine& engine, HeadlessHost& host) {
  RegisterContent(engine);
  SetPlayStartLevel(-1);
  engine.LoadScene(FirstSceneName());
  int frames = 0;
  while (!HomeShown() && frames < 1200) {
    host.Step();
    ++frames;
  }
  host.RenderFrame();
  return HomeShown() ? frames : 0;
}

void BM_ColdStartToHome(benchmark::State& state) {
  std::string data = FreshDataDir("start");
  int frames = 0;
  for (auto _ : state) {
    PreferenceStore::OpenCurrent(data);
    Engine engine;
    HeadlessHost host(engine);
    frames = RunToHome(engine, host);
    if (!frames) state.SkipWithError("the home screen never opened");
  }
  state.counters["frames_to_home"] = frames;
  PreferenceStore::SetCurrent(nullptr);
  fs::remove_all(data);
}
BENCHMARK(BM_ColdStartToHome)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FrameInLevelScreen(benchmark::State& state) {
  std::string data = FreshDataDir("frame");
  PreferenceStore::OpenCurrent(data);
  {
    Engine engine;
    RegisterContent(engine);
    HeadlessHost host(engine);
    SetPlayStartLevel(0);
    engine.LoadScene(kPlaySceneName);
    host.RunFrames(2);
    LevelManager* loader = LevelManager::Instance();
    int largest = LargestLevelIndex(*loader);
    loader->LoadLevel(loader->levels[static_cast<size_t>(largest)]);
    MenuGamePlay::Show(largest);
    host.RunSeconds(2.0f);  // the intro ends
    // A tile that stays off the path while it turns, so the level never completes.
    ThePie* turning = nullptr;
    for (auto& t : loader->allPipes)
      if (t && t->isTemp) turning = t.Get();
    if (!turning && !loader->allPipes.empty()) turning = loader->allPipes.back().Get();
    long frames = 0;
    DrawList list;
    if (state.range(0) == 3) host.Renderer().SetTurnedCopies(false);
    const SdlRenderer::Stats& stats = host.Renderer().GetStats();
    const long long sentBefore = stats.frames - stats.framesUnchanged, partialBefore = stats.framesPartial;
    for (auto _ : state) {
      if (turning && frames % 10 == 0) turning->OnPointerDown();
      host.Step();
      if (state.range(0) == 1) {
        CollectDrawList(engine, list);
        benchmark::DoNotOptimize(list);
      } else if (state.range(0) >= 2) {
        host.RenderFrame();
      }
      ++frames;
    }
    state.counters["cells"] = static_cast<double>(loader->levelData.totalRows * loader->levelData.totalColumns);
    if (state.range(0) >= 2) {
      // How many of the frames sent were drawn only where they changed (the rest whole).
      const long long sent = stats.frames - stats.framesUnchanged - sentBefore;
      state.counters["partial"] = sent > 0 ? double(stats.framesPartial - partialBefore) / double(sent) : 0;
      state.counters["turned_copies"] = static_cast<double>(stats.turned);
      state.counters["turned_KB"] = static_cast<double>(stats.turnedBytes) / 1024;
    }
    state.counters["level"] = largest + 1;
  }
  PreferenceStore::SetCurrent(nullptr);
  fs::remove_all(data);
}
BENCHMARK(BM_FrameInLevelScreen)->Unit(benchmark::kMicrosecond)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

// One level as a player plays it: solved by taps, through the level-complete screen and the end
// popup's next level.
void PlayThroughLevel(HeadlessHost& host) {
  host.RunFrames(2);
  SolveByTaps(host);
  for (int f = 0; f < 600 && !MenuPreEndGame::Instance(); ++f) host.Step();
  host.RunSeconds(1.5f);  // the coins fly
  if (auto* pre = MenuPreEndGame::Instance(); pre && pre->buttonNext) pre->buttonNext->Click();
  for (int f = 0; f < 120 && !PopupEndGame::Instance(); ++f) host.Step();
  host.RunSeconds(0.5f);
  if (auto* end = PopupEndGame::Instance()) end->NextLevel();
  host.RunSeconds(0.5f);
}

// Every frame is drawn, as in a window: the scaling animations (popups, stars, the ice block's
// pop-in) pass through every size in between, which is what the raster caches must bear.
void BM_MemoryOverAHundredLevels(benchmark::State& state) {
  std::string data = FreshDataDir("memory");
  for (auto _ : state) {
    PreferenceStore::OpenCurrent(data);
    Engine engine;
    HeadlessHost host(engine);
    if (!RunToHome(engine, host)) state.SkipWithError("the home screen never opened");
    engine.SetRenderEveryFrame(true);
    host.RunSeconds(1);
    double atHome = ResidentMegabytes();
    const auto& stats = host.Renderer().GetStats();
    state.counters["stretched_MB_home"] = static_cast<double>(stats.scaledBytes) / (1 << 20);
    LevelManager* loader = LevelManager::Instance();
    MenuHome::Hide();
    // The largest board first, as its level button opens it, with its intro and a few turns.
    int largest = LargestLevelIndex(*loader);
    loader->LoadLevel(loader->levels[static_cast<size_t>(largest)]);
    MenuGamePlay::Show(largest);
    host.RunSeconds(2.5f);
    for (auto& t : loader->allPipes)
      if (t && t->isTemp) {
        t->OnPointerDown();
        host.RunSeconds(0.3f);
      }
    double inLargest = ResidentMegabytes();
    state.counters["stretched_MB_largest"] = static_cast<double>(stats.scaledBytes) / (1 << 20);
    // Then from level 1 on.
    PlayerPrefManager::Instance().SetSelectedLevel(0);
    loader->LoadLevel(loader->levels[0]);
    MenuGamePlay::Show(0);
    std::map<int, double> after;
    for (int level = 1; level <= 100; ++level) {
      PlayThroughLevel(host);
      if (level == 5 || level == 10 || level == 20 || level == 40 || level == 70 || level == 100)
        after[level] = ResidentMegabytes();
      // What the scenes hold: objects, event handlers, routines and trigger volumes, which
      // must not pile up from one level to the next.
      if (level == 2 || level == 20 || level == 100) {
        const std::string at = "_after_" + std::to_string(level);
        state.counters["objects" + at] = static_cast<double>(engine.ObjectCount());
        state.counters["handlers" + at] = static_cast<double>(EventManager::Instance().HandlerCount());
        state.counters["routines" + at] = static_cast<double>(engine.RoutineCount());
        state.counters["volumes" + at] = static_cast<double>(engine.GetPhysics().VolumeCount());
      }
    }
    state.counters["rss_home_MB"] = atHome;
    state.counters["rss_largest_level_MB"] = inLargest;
    for (auto& [n, mb] : after) state.counters["rss_after_" + std::to_string(n) + "_levels_MB"] = mb;
    state.counters["growth_40_to_100_MB"] = after[100] - after[40];
    state.counters["unlocked"] = PlayerPrefManager::Instance().GetUnlockedLevel();
    state.counters["textures_held"] = static_cast<double>(stats.textures);
    state.counters["texture_MB_held"] = static_cast<double>(stats.textureBytes) / (1 << 20);
    state.counters["svg_rasterised"] = static_cast<double>(stats.svgRasterised);
    state.counters["text_rendered"] = static_cast<double>(stats.textRendered);
    state.counters["fonts_opened"] = static_cast<double>(stats.fontsOpened);
  }
  PreferenceStore::SetCurrent(nullptr);
  fs::remove_all(data);
}
BENCHMARK(BM_MemoryOverAHundredLevels)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MemoryWithPromotion(benchmark::State& state) {
  std::string data = FreshDataDir("promotion");
  promo_tool::PromoServer server({std::string(WELLSPRING_DEFAULT_ASSET_DIR) + "/promo-sample", 0}, [](const std::string&) {});
  if (server.Bind("127.0.0.1", 0) < 0) {
    state.SkipWithError("the promotion server could not bind");
    return;
  }
  std::thread serving([&server] { server.Listen(); });
  for (auto _ : state) {
    PreferenceStore::OpenCurrent(data);
    Engine engine;
    HeadlessHost host(engine);
    InstallPromotion(engine, server.Base() + "/promotions.json");
    if (!RunToHome(engine, host)) state.SkipWithError("the home screen never opened");
    engine.SetRenderEveryFrame(true);
    for (int i = 0; i < 3000 && (!PromotionSystem::Instance() || PromotionSystem::Instance()->IconsLoaded() < 3); ++i) {
      host.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the downloads run in real time
    }
    host.RunSeconds(1);
    const double atHome = ResidentMegabytes();
    const auto& stats = host.Renderer().GetStats();
    LevelManager* loader = LevelManager::Instance();
    MenuHome::Hide();
    PlayerPrefManager::Instance().SetSelectedLevel(0);
    loader->LoadLevel(loader->levels[0]);
    MenuGamePlay::Show(0);
    std::map<int, double> after;
    int iconsShown = 0;
    for (int level = 1; level <= 40; ++level) {
      PlayThroughLevel(host);
      PopupMoreGame::Show();
      host.RunSeconds(0.6f);
      iconsShown += static_cast<int>(engine.FindObjectsOfType<PromotionIcon>().size());
      PopupMoreGame::Hide();
      MenuHome::Show();  // the focus panel: its clip plays while home is up
      host.RunSeconds(1.0f);
      MenuHome::Hide();
      host.RunSeconds(0.4f);
      if (level == 5 || level == 10 || level == 20 || level == 30 || level == 40) after[level] = ResidentMegabytes();
      // One end-card picture per level replaces the last: the textures held must not grow with it.
      if (level == 20 || level == 40) state.counters["textures_after_" + std::to_string(level)] = static_cast<double>(stats.textures);
    }
    state.counters["rss_home_MB"] = atHome;
    for (auto& [n, mb] : after) state.counters["rss_after_" + std::to_string(n) + "_levels_MB"] = mb;
    state.counters["growth_20_to_40_MB"] = after[40] - after[20];
    state.counters["icons_shown"] = iconsShown;
    state.counters["clip_frames_shown"] = VideoPlayer::Instance() ? static_cast<double>(VideoPlayer::Instance()->FramesShown()) : 0;
    state.counters["textures_held"] = static_cast<double>(stats.textures);
    state.counters["texture_MB_held"] = static_cast<double>(stats.textureBytes) / (1 << 20);
    state.counters["objects_after_40"] = static_cast<double>(engine.ObjectCount());
  }
  server.Stop();
  serving.join();
  PreferenceStore::SetCurrent(nullptr);
  fs::remove_all(data);
}
BENCHMARK(BM_MemoryWithPromotion)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
