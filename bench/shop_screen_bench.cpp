// The first opening of the shop, headless with every frame drawn (the software rasteriser does
// the pixel work a window's GPU would share):
//   BM_OpenShop/cold     a fresh game at home, nothing of the shop made or rasterised yet: the
//                        frame that opens it (the dialog and every entry built, the faces,
//                        icons and captions rasterised and drawn)          target <= 33 ms (2 frames)
//                        `settled_ms`: that frame and the frames of the show animation up to the
//                        exact rasters of its last frame (the animation draws at size classes)
//   BM_OpenShop/warm     the shop destroyed and opened anew in the same run: entries built again,
//                        the rasters found in the renderer's caches
//   BM_ReopenShop        the shop closed and opened again: it is kept, only refreshed
// The times are medians over the iterations. `rss_MB` is the process's resident memory with the
// shop open.
// WELLSPRING_SHOTS=DIR writes the first iteration's opening frames (OpenShop).
// The catalogue is the shipped one when it has nine skins or more; otherwise a stand-in of nine
// skins and seven backgrounds whose faces and icons are sixteen different shipped pictures, so
// the cold figure rasterises as many pictures as the shop will. Prints which it used.
//
//   build/bench/shop_screen_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/PlayScene.h"
#include "economy/ShopCatalogue.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "engine/host/HeadlessHost.h"
#include "foundation/MenuManager.h"
#include "platform/PreferenceStore.h"
#include "screens/MenuHome.h"
#include "screens/MenuShop.h"
#include "screens/Tabs.h"

namespace {

using namespace ws;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double MillisecondsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

fs::path Scratch(const char* name) {
  fs::path dir = fs::temp_directory_path() / ("wellspring-shop-bench-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Sixteen shipped pictures that are not the brass pieces the board already shows.
const char* const kFaces[] = {"art/home_pipes.svg", "art/home_logo.svg", "art/icon.svg", "art/popup_coin_purse.svg",
                              "art/popup_more_games.svg", "art/ribbon.svg", "art/ui_emblem.svg", "art/ice_block_0.svg",
                              "art/ice_block_2.svg"};
const char* const kIcons[] = {"art/ui_broom.svg", "art/ui_video.svg", "art/level_tile.svg", "art/level_tile_locked.svg",
                              "art/tutorial_hand.svg", "art/settings_gear.svg", "art/burst.svg"};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// An asset folder with the shipped art and levels and a stand-in catalogue of 9 + 7.
fs::path StandInAssets(const std::string& shipped) {
  fs::path assets = Scratch("assets");
  fs::create_directory_symlink(fs::path(shipped) / "art", assets / "art");
  fs::create_directory_symlink(fs::path(shipped) / "Levels", assets / "Levels");
  fs::create_directories(assets / "shop");
  const char* empties = R"(["art/pipe_straight.svg", "art/pipe_curve.svg", "art/pipe_curve.svg", "art/pipe_curve.svg",
    "art/pipe_cross.svg", "art/pipe_cross.svg", "art/pipe_double_curve.svg", "art/pipe_double_curve.svg",
    "art/valve.svg", "art/goal.svg"])";
  std::ofstream pipes(assets / "shop" / "pipe_skins.json");
  pipes << R"({"items": [)";
  for (int i = 0; i < 9; ++i) {
    pipes << (i ? "," : "") << R"({"key": ")" << i << R"(", "name": "Skin )" << i << R"(", "type": )"
          << Quoted(i == 0 ? "Free" : i % 3 == 1 ? "Coin" : i % 3 == 2 ? "RewardAds" : "LuckySpin") << R"(, "cost": )"
          << (i % 3 == 1 ? 2000 * i : 0) << R"(, "pipeEmptys": )" << empties << R"(, "pipeFulls": ["art/water_straight.svg",
          "art/water_curve.svg", "art/water_curve.svg", )" << Quoted(kFaces[i]) << R"(, "art/water_cross_h.svg",
          "art/water_cross_v.svg", "art/water_double_curve_a.svg", "art/water_double_curve_b.svg", "art/water_valve.svg",
          "art/goal_fill.svg"]})";
  }
  pipes << "]}";
  std::ofstream backgrounds(assets / "shop" / "backgrounds.json");
  backgrounds << R"({"items": [)";
  for (int i = 0; i < 7; ++i)
    backgrounds << (i ? "," : "") << R"({"key": ")" << i << R"(", "name": "Place )" << i << R"(", "type": )"
                << Quoted(i == 0 ? "Free" : "Coin") << R"(, "cost": )" << (i ? 15000 : 0)
                << R"(, "background": "art/background.svg", "icon": )" << Quoted(kIcons[i]) << "}";
  backgrounds << "]}";
  return assets;
}

struct Run {
  Engine engine;
  HeadlessHost host{engine};
};

// A game at home, every frame drawn as in a window.
bool StartAtHome(Run& run) {
  RegisterContent(run.engine);
  SetPlayStartLevel(-1);
  run.engine.LoadScene(FirstSceneName());
  run.engine.SetRenderEveryFrame(true);
  for (int f = 0; f < 1200 && !(MenuHome::Instance() && MenuHome::Instance()->Object().ActiveInHierarchy()); ++f)
    run.host.Step();
  run.host.RunSeconds(1);
  return MenuHome::Instance() != nullptr;
}

// With WELLSPRING_SHOTS=DIR every frame of an opening is written there as a PNG (the times are
// then of no use), and the second tab's first frames after it; before/after a change to the
// drawing, the two folders must hold the same files.
const char* ShotsDir() { return std::getenv("WELLSPRING_SHOTS"); }

void Shot(Run& run, const std::string& name) {
  if (const char* dir = ShotsDir()) run.host.Renderer().SavePng((fs::path(dir) / (name + ".png")).string());
}

// Opens the shop: the frame that opens it (ms), and until its show animation has settled.
void OpenShop(Run& run, double* firstFrame, double* settled, const std::string& shots = "") {
  auto t = Clock::now();
  MenuShop::Show();
  run.host.Step();
  *firstFrame = MillisecondsSince(t);
  if (!shots.empty()) Shot(run, shots + "-frame-00");
  for (int f = 1; f <= 16; ++f) {  // 0.2 s of animation, then one exact frame
    run.host.Step();
    if (!shots.empty()) Shot(run, shots + "-frame-" + (f < 10 ? "0" : "") + std::to_string(f));
  }
  *settled = MillisecondsSince(t);
  if (shots.empty()) return;
  if (MenuShop* shop = MenuShop::Instance(); shop && shop->uiTabParent) {
    shop->uiTabParent->ShowTab(1);
    for (int f = 0; f < 3; ++f) {
      run.host.Step();
      Shot(run, shots + "-backgrounds-" + std::to_string(f));
    }
    shop->uiTabParent->ShowTab(0);
    run.host.Step();
  }
}

struct Catalogue {
  std::string assets;  // empty: the shipped one; else a scratch folder, removed at exit
  std::string what;
  ~Catalogue() {
    std::error_code ignored;
    if (!assets.empty()) fs::remove_all(assets, ignored);
  }
};

Catalogue ChooseCatalogue() {
  Services probe;
  Services::Scope scope(probe);
  const ShopCatalogues& shipped = LoadedShopCatalogues();
  size_t skins = shipped.pipes->ShopItemGroup.size(), backgrounds = shipped.backgrounds->ShopItemGroup.size();
  std::string dir = probe.AssetDir();
  if (skins >= 9) return {"", "shipped catalogue: " + std::to_string(skins) + " skins, " + std::to_string(backgrounds) + " backgrounds"};
  return {StandInAssets(dir).string(), "stand-in catalogue of 9 skins and 7 backgrounds (the shipped one has " +
                                           std::to_string(skins) + " skins)"};
}

const Catalogue& TheCatalogue() {
  static const Catalogue c = ChooseCatalogue();
  return c;
}

// Each run on fresh services (its own store and the chosen asset folder).
struct FreshServices {
  Services services;
  Services::Scope scope{services};
  fs::path data = Scratch("data");
  FreshServices() {
    if (!TheCatalogue().assets.empty()) services.SetAssetDir(TheCatalogue().assets);
    PreferenceStore::OpenCurrent(data.string());
  }
  ~FreshServices() {
    PreferenceStore::SetCurrent(nullptr);
    fs::remove_all(data);
  }
};

void BM_OpenShop(benchmark::State& state) {
  const bool warm = state.range(0) == 1;
  double first = 0, settled = 0, entries = 0, rasterised = 0, resident = 0;
  std::vector<double> firsts, settleds;  // each iteration's, for the medians
  for (auto _ : state) {
    state.PauseTiming();
    FreshServices fresh;
    {
      Run run;
      if (!StartAtHome(run)) state.SkipWithError("the home screen never opened");
      if (warm) {  // opened once, then the dialog destroyed: the next opening builds it again
        OpenShop(run, &first, &settled);
        MenuShop* shop = MenuShop::Instance();
        if (MenuManager* menus = MenuManager::Instance(); shop && menus) {
          shop->DestroyWhenClosed = true;
          MenuShop::Hide();
          run.host.RunSeconds(0.5f);
        }
      }
      long long before = run.host.Renderer().GetStats().svgRasterised;
      const std::string shots = ShotsDir() && firsts.empty() ? (warm ? "shop-warm" : "shop-cold") : "";
      state.ResumeTiming();
      OpenShop(run, &first, &settled, shots);
      state.PauseTiming();
      firsts.push_back(first);
      settleds.push_back(settled);
      rasterised = static_cast<double>(run.host.Renderer().GetStats().svgRasterised - before);
      resident = ResidentMegabytes();
      entries = MenuShop::Instance() ? static_cast<double>(MenuShop::Instance()->uiShopItems.size() +
                                                           MenuShop::Instance()->uiShopBackGrounds.size())
                                     : 0;
    }
    state.ResumeTiming();
  }
  state.counters["first_frame_ms"] = Median(firsts);
  state.counters["settled_ms"] = Median(settleds);
  state.counters["entries"] = entries;
  state.counters["svg_rasterised"] = rasterised;
  state.counters["rss_MB"] = resident;  // the whole process with the shop open
  state.SetLabel(TheCatalogue().what);
}
BENCHMARK(BM_OpenShop)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReopenShop(benchmark::State& state) {
  FreshServices fresh;
  Run run;
  if (!StartAtHome(run)) state.SkipWithError("the home screen never opened");
  double first = 0, settled = 0;
  OpenShop(run, &first, &settled);
  double total = 0;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MenuShop::Hide();
    run.host.RunSeconds(0.5f);
    state.ResumeTiming();
    auto t = Clock::now();
    MenuShop::Show();
    run.host.Step();
    total += MillisecondsSince(t);
    ++n;
  }
  state.counters["first_frame_ms"] = n ? total / n : 0;
  state.SetLabel(TheCatalogue().what);
}
BENCHMARK(BM_ReopenShop)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
