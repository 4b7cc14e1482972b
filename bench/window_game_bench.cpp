// The game itself in a real window, measured under an X server:
//
//   xvfb-run -a build/bench/window_game_bench [--renderer auto|software|gpu] [--seconds S]
//
// Each measurement runs in a child process started afresh (dynamic loading included):
//   start     process start -> the home screen presented. The loading screen holds for its own
//             designed wait (the first scene's AutoChangeScene delay); the figure is also given
//             without it.                                                  target <= 300 ms
//   busy      the largest shipped level with the in-level screen open and a tile turning all the
//             time: the work of each frame (events, step, draw, present) and the frame rate.
//             target: a steady 60 frames a second, every frame's work well under 16.7 ms
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "content/AutoPlayer.h"
#include "bench/BenchChild.h"
#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/LevelManager.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/host/WindowHost.h"
#include "platform/PreferenceStore.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"

extern char** environ;

namespace {

using ws::bench::MonotonicSeconds;
using ws::bench::ParseRenderer;
using ws::bench::RunChild;

using namespace ws;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

constexpr float kLoadingDelay = 2.0f;  // the first scene's designed wait

int ChildStart(const std::string& renderer, const std::string& data) {
  PreferenceStore::OpenCurrent(data);
  double result = -1;
  {
    Engine engine;
    RegisterContent(engine);
    engine.LoadScene(FirstSceneName());
    WindowOptions options;
    options.renderer = ParseRenderer(renderer);
    WindowHost host(engine, options);
    if (!host.Ok()) return 2;
    double limit = MonotonicSeconds() + 10;
    // Home is presented on the first frame presented after it opened.
    while (MonotonicSeconds() < limit && !host.QuitRequested()) {
      bool open = MenuHome::Instance() && MenuHome::Instance()->Object().ActiveInHierarchy();
      long long before = host.FramesPresented();
      host.RunOnce(0.05);
      if (open && host.FramesPresented() > before) {
        result = MonotonicSeconds();
        break;
      }
    }
  }
  PreferenceStore::SetCurrent(nullptr);
  std::printf("home %.9f\n", result);
  return result < 0 ? 3 : 0;
}


// Starts a quarter turn on a tile off the solved path (as a press does) when none is running.
void KeepTurning() {
  LevelManager* loader = LevelManager::Instance();
  if (!loader) return;
  for (auto& t : loader->allPipes)
    if (t && t->isTemp) {
      if (!t->isRotate) t->OnPointerDown();
      return;
    }
}

int ChildBusy(const std::string& renderer, const std::string& data, double seconds) {
  PreferenceStore::OpenCurrent(data);
  std::vector<double> work;
  double wall = 0;
  long long presented = 0;
  bool accelerated = false;
  {
    Engine engine;
    RegisterContent(engine);
    SetPlayStartLevel(0);
    engine.LoadScene(kPlaySceneName);
    WindowOptions options;
    options.renderer = ParseRenderer(renderer);
    WindowHost host(engine, options);
    if (!host.Ok()) return 2;
    host.RunOnce(0.02);  // the scene starts on level 1; then the largest level, as a level button opens it
    LevelManager* loader = LevelManager::Instance();
    int largest = LargestLevelIndex(*loader);
    loader->LoadLevel(loader->levels[static_cast<size_t>(largest)]);
    MenuGamePlay::Show(largest);
    double settle = MonotonicSeconds() + 1.0;  // the intro and the first rasters
    while (MonotonicSeconds() < settle) {
      KeepTurning();
      host.RunOnce(0.02);
    }
    long long p0 = host.FramesPresented();
    double start = MonotonicSeconds();
    while (MonotonicSeconds() - start < seconds) {
      double t0 = ThreadCpuSeconds();
      long long before = host.FramesStepped();
      KeepTurning();
      host.RunOnce(0.02);
      if (host.FramesStepped() > before) work.push_back(ThreadCpuSeconds() - t0);
    }
    wall = MonotonicSeconds() - start;
    presented = host.FramesPresented() - p0;
    accelerated = host.Accelerated();
  }
  PreferenceStore::SetCurrent(nullptr);
  std::sort(work.begin(), work.end());
  auto pct = [&](double p) { return work.empty() ? 0.0 : work[std::min(work.size() - 1, static_cast<size_t>(p * work.size()))] * 1000; };
  // The main thread's CPU time for each loop turn that made a frame (the pacer's sleep costs none).
  std::printf("busy %d %.3f %lld %.3f %.3f %.3f\n", accelerated ? 1 : 0, wall, presented, pct(0.5), pct(0.95),
              work.empty() ? 0.0 : work.back() * 1000);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string renderer = "auto";
  double seconds = 3;
  namespace fs = std::filesystem;
  std::string data = (fs::temp_directory_path() / ("wellspring-window-game-" + std::to_string(::getpid()))).string();
  if (argc >= 4 && std::strcmp(argv[1], "--child-start") == 0) return ChildStart(argv[2], argv[3]);
  if (argc >= 5 && std::strcmp(argv[1], "--child-busy") == 0) return ChildBusy(argv[2], argv[3], std::atof(argv[4]));
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--renderer") == 0) renderer = argv[i + 1];
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
  }
  std::string self = fs::canonical("/proc/self/exe").string();

  std::vector<double> starts;
  for (int run = 0; run < 3; ++run) {
    fs::remove_all(data);
    fs::create_directories(data);
    double spawned = 0;
    std::string out = RunChild(self, {"--child-start", renderer, data}, &spawned);
    double home = -1;
    if (std::sscanf(out.c_str(), "home %lf", &home) == 1 && home > 0) starts.push_back((home - spawned) * 1000);
  }
  std::sort(starts.begin(), starts.end());
  if (starts.empty()) {
    std::printf("renderer %s: the home screen was never presented\n", renderer.c_str());
  } else {
    double median = starts[starts.size() / 2];
    std::printf("renderer %s: process start -> home screen presented: median %.0f ms (%.0f ms without the loading "
                "screen's designed %.1f s wait; target <= 300 ms)\n",
                renderer.c_str(), median, median - kLoadingDelay * 1000, kLoadingDelay);
  }

  fs::remove_all(data);
  fs::create_directories(data);
  double spawned = 0;
  std::string out = RunChild(self, {"--child-busy", renderer, data, std::to_string(seconds)}, &spawned);
  int accelerated = 0;
  double wall = 0, p50 = 0, p95 = 0, worst = 0;
  long long presented = 0;
  if (std::sscanf(out.c_str(), "busy %d %lf %lld %lf %lf %lf", &accelerated, &wall, &presented, &p50, &p95, &worst) == 6) {
    std::printf("renderer %s (%s): largest level, a tile always turning: %.1f frames a second presented over %.1f s; "
                "main-thread CPU per frame median %.1f ms, 95th %.1f ms, max %.1f ms\n",
                renderer.c_str(), accelerated ? "GPU" : "software", presented / wall, wall, p50, p95, worst);
  } else {
    std::printf("renderer %s: the busy run failed\n", renderer.c_str());
  }
  fs::remove_all(data);
  return 0;
}
