// What a still screen costs in a real window, measured under an X server:
//
//   xvfb-run -a build/bench/idle_bench [--renderer auto|software|gpu] [--seconds S]
//
// Each measurement runs in a child process started afresh; the figures are the whole process's
// CPU (all threads: user + system, getrusage) over S seconds of the window loop, and the frames
// it stepped and presented meanwhile.
//   ice    level 4 (the first with ice) started as `--level 4` does, its first block counting
//          down, nobody touching anything              target <= 5 % of a core, ~1 frame a second
//   home   the home screen after it has opened          target 0 % and no frame
//   wheel  the lucky wheel opened from home, at rest      target 0 % and no frame
//   spin   the same wheel during a spin (5 s at 60 fps)   ~60 frames a second while it turns
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchChild.h"
#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/BlockSpawner.h"
#include "core/BlockerIceCoin.h"
#include "engine/Engine.h"
#include "engine/host/WindowHost.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"
#include "screens/MenuLuckyWheel.h"
#include "economy/LuckyWheelController.h"

extern char** environ;

namespace {

using ws::bench::MonotonicSeconds;
using ws::bench::ParseRenderer;
using ws::bench::RunChild;

using namespace ws;

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

template <typename T>
bool Showing() {
  return T::Instance() && T::Instance()->Object().ActiveInHierarchy();
}

// Runs the loop until `ready` (at most 10 s), then `settle` seconds more, then measures.
template <typename F>
int Measure(const std::string& renderer, const std::string& data, int startLevel, F ready, double seconds,
            void (*atStart)() = nullptr) {
  PreferenceStore::OpenCurrent(data);
  // The first block's caption is a one-time lesson that fades out; the figure is the countdown's.
  PreferenceStore::Current().SetInt(PlayerPrefManager::kIceTipShownKey, 1);
  double cpu = 0, wall = 0;
  long long stepped = 0, presented = 0;
  bool reached = false;
  {
    Engine engine;
    RegisterContent(engine);
    SetPlayStartLevel(startLevel);
    engine.LoadScene(FirstSceneName());
    WindowOptions options;
    options.renderer = ParseRenderer(renderer);
    WindowHost host(engine, options);
    if (!host.Ok()) return 2;
    double limit = MonotonicSeconds() + 10;
    while (MonotonicSeconds() < limit && !ready()) host.RunOnce(0.02);
    reached = ready();
    double settle = MonotonicSeconds() + 2;  // openings, pop-ins, the first rasters
    while (MonotonicSeconds() < settle) host.RunOnce(0.05);
    if (atStart) atStart();
    long long s0 = host.FramesStepped(), p0 = host.FramesPresented();
    double c0 = ProcessCpuSeconds(), t0 = MonotonicSeconds();
    while (MonotonicSeconds() - t0 < seconds) host.RunOnce(0.05);
    cpu = ProcessCpuSeconds() - c0;
    wall = MonotonicSeconds() - t0;
    stepped = host.FramesStepped() - s0;
    presented = host.FramesPresented() - p0;
  }
  PreferenceStore::SetCurrent(nullptr);
  std::printf("idle %d %.3f %.3f %lld %lld\n", reached ? 1 : 0, cpu, wall, stepped, presented);
  return reached ? 0 : 3;
}

const char* Describe(const std::string& what) {
  if (what == "ice") return "level 4 with an ice block counting down";
  if (what == "wheel") return "lucky wheel at rest";
  if (what == "spin") return "lucky wheel spinning";
  return "home screen";
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc >= 6 && std::strcmp(argv[1], "--child") == 0) {
    std::string what = argv[2];
    double seconds = std::atof(argv[5]);
    if (what == "ice")
      return Measure(argv[3], argv[4], BlockSpawner::kFirstIceLevel, [] {
        return Showing<MenuGamePlay>() && Engine::Current().FindObjectOfType<BlockerIceCoin>() != nullptr;
      }, seconds);
    auto wheelUp = [] {
      if (Showing<MenuHome>() && !MenuLuckyWheel::Instance()) MenuLuckyWheel::Show();
      return Showing<MenuLuckyWheel>();
    };
    if (what == "wheel") return Measure(argv[3], argv[4], -1, wheelUp, seconds);
    if (what == "spin")
      return Measure(argv[3], argv[4], -1, wheelUp, std::min(seconds, 4.5), [] {
        MenuLuckyWheel::Instance()->luckyWheel->DoRandomRotate();
      });
    return Measure(argv[3], argv[4], -1, [] { return Showing<MenuHome>(); }, seconds);
  }
  std::string renderer = "auto";
  double seconds = 8;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--renderer") == 0) renderer = argv[i + 1];
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
  }
  std::string self = fs::canonical("/proc/self/exe").string();
  std::string data = (fs::temp_directory_path() / ("wellspring-idle-" + std::to_string(::getpid()))).string();
  for (const char* what : {"ice", "home", "wheel", "spin"}) {
    fs::remove_all(data);
    fs::create_directories(data);
    std::string out = RunChild(self, {"--child", what, renderer, data, std::to_string(seconds)});
    int reached = 0;
    double cpu = 0, wall = 0;
    long long stepped = 0, presented = 0;
    if (std::sscanf(out.c_str(), "idle %d %lf %lf %lld %lld", &reached, &cpu, &wall, &stepped, &presented) != 5 || !reached) {
      std::printf("%s (renderer %s): the run failed\n", what, renderer.c_str());
      continue;
    }
    std::printf("%s, still (renderer %s): %.1f %% of a core over %.1f s (whole process); %lld frames stepped, %lld "
                "presented (%.1f a second)\n",
                Describe(what), renderer.c_str(),
                100 * cpu / wall, wall, stepped, presented, presented / wall);
  }
  fs::remove_all(data);
  return 0;
}
