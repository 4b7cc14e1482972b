// Start-up and idle cost of the window host, measured under a real X server:
//
//   xvfb-run -a build/bench/window_bench [--runs N] [--idle-seconds S] [--renderer auto|software|gpu]
//
// It starts itself again as a child (so the time counts from process creation, dynamic
// loading included) which builds a small menu-like scene, opens the window and reports when its
// first frame is presented; the last child then sits on the unchanging screen for S seconds
// and reports the CPU time it used. Targets: first frame <= 50 ms, idle <= 2 % of one core.
// The window host's defaults are measured (software drawing first, progressive SVG rasters).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/host/WindowHost.h"
#include "engine/ui/Graphics.h"

extern char** environ;

namespace {

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

// A background, a world sprite, a panel with a title and a button: what a first screen holds.
void BuildScene(ws::Engine& engine) {
  using namespace ws;
  engine.CreateObject("camera")->AddComponent<Camera>();
  SceneObject* back = engine.CreateObject("background");
  back->AddComponent<Canvas>()->behindWorld = true;
  SceneObject* bg = back->AddChild("image");
  bg->SetRectStretched();
  bg->AddComponent<Image>()->sprite = Sprites::FromFile("art/background.svg");
  auto* cell = engine.CreateObject("cell")->AddComponent<SpriteRenderer>();
  cell->sprite = Sprites::FromFile("art/cell.svg");
  cell->size = {2, 2};
  SceneObject* ui = engine.CreateObject("ui");
  ui->AddComponent<Canvas>();
  SceneObject* panel = ui->AddChild("panel");
  panel->SetRectAnchored({0.5f, 0.5f}, {420, 220}, {0, -200});
  auto* img = panel->AddComponent<Image>();
  img->sprite = Sprites::Rounded({80, 80}, 28);
  img->type = Image::Type::Sliced;
  SceneObject* title = panel->AddChild("title");
  title->SetRectStretched(20, 20, 20, 20);
  auto* label = title->AddComponent<Label>();
  label->text = "Level <b>1</b>\n<color=#2a8fbd>Tap to play</color>";
  label->color = Color::Rgb(0x223344);
  panel->AddComponent<Button>();
}

ws::RendererChoice ParseRenderer(const char* name) {
  if (std::strcmp(name, "software") == 0) return ws::RendererChoice::Software;
  if (std::strcmp(name, "gpu") == 0) return ws::RendererChoice::Accelerated;
  return ws::RendererChoice::Auto;
}

int Child(double idleSeconds, const char* renderer) {
  ws::Engine engine;
  BuildScene(engine);
  ws::WindowOptions options;
  options.renderer = ParseRenderer(renderer);
  ws::WindowHost host(engine, options);
  if (!host.Ok()) return 2;
  double firstPresent = -1;
  host.OnFirstPresent([&] { firstPresent = MonotonicSeconds(); });
  while (firstPresent < 0 && !host.QuitRequested()) host.RunOnce(1.0);
  std::printf("first-present %.9f\n", firstPresent);
  std::fflush(stdout);
  if (idleSeconds <= 0) return 0;
  // Let the start-up frames (and the crisp rasters made in the background) settle: done when
  // a quarter of a second passes without a frame.
  while (host.RunOnce(0.25)) {
  }
  long long framesBefore = host.FramesStepped();
  double cpu0 = CpuSeconds(), wall0 = MonotonicSeconds();
  while (MonotonicSeconds() - wall0 < idleSeconds) host.RunOnce(idleSeconds - (MonotonicSeconds() - wall0));
  double cpu = CpuSeconds() - cpu0, wall = MonotonicSeconds() - wall0;
  std::printf("idle %.6f %.6f %lld\n", cpu, wall, host.FramesStepped() - framesBefore);
  return 0;
}

struct ChildResult {
  double startupMs = -1;
  double idleCpu = -1, idleWall = -1;
  long long idleFrames = -1;
};

ChildResult Spawn(const char* self, double idleSeconds, const char* renderer) {
  ChildResult out;
  int fds[2];
  if (pipe(fds) != 0) return out;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string idle = std::to_string(idleSeconds);
  char* argv[] = {const_cast<char*>(self), const_cast<char*>("--child"), idle.data(), const_cast<char*>(renderer), nullptr};
  pid_t pid = 0;
  double t0 = MonotonicSeconds();
  int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return out;
  }
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  double presented = 0;
  if (const char* p = std::strstr(text.c_str(), "first-present "); p && std::sscanf(p, "first-present %lf", &presented) == 1)
    out.startupMs = (presented - t0) * 1000;
  if (const char* p = std::strstr(text.c_str(), "idle "))
    std::sscanf(p, "idle %lf %lf %lld", &out.idleCpu, &out.idleWall, &out.idleFrames);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) return Child(std::atof(argv[2]), argv[3]);
  int runs = 7;
  double idleSeconds = 10;
  const char* renderer = "auto";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--idle-seconds") == 0) idleSeconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--renderer") == 0) renderer = argv[i + 1];
  }
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
    std::fprintf(stderr, "window_bench: no display; run it as: xvfb-run -a %s\n", argv[0]);
    return 1;
  }
  std::string self = "/proc/self/exe";
  std::vector<double> startups;
  ChildResult last;
  for (int i = 0; i < runs; ++i) {
    last = Spawn(self.c_str(), i + 1 == runs ? idleSeconds : 0, renderer);
    if (last.startupMs < 0) {
      std::fprintf(stderr, "window_bench: the child did not present a frame\n");
      return 1;
    }
    startups.push_back(last.startupMs);
    // Back-to-back starts measure the X server tidying up after the previous client (10-30 ms
    // more); a player starts the game on a quiet server.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  std::vector<double> sorted = startups;
  std::sort(sorted.begin(), sorted.end());
  std::printf("renderer %s: process start -> first presented frame: median %.1f ms, min %.1f ms, max %.1f ms (%d runs; target <= 50 ms)\n",
              renderer, sorted[sorted.size() / 2], sorted.front(), sorted.back(), runs);
  if (last.idleWall > 0)
    std::printf("unchanging screen: %.3f s CPU over %.1f s = %.2f %% of one core, %lld frames stepped (target <= 2 %%)\n",
                last.idleCpu, last.idleWall, 100 * last.idleCpu / last.idleWall, last.idleFrames);
  return 0;
}
