// Start-up cost. Targets: headless cold start to the first frame <= 150 ms; to the home screen
// <= 300 ms.
//   BM_HeadlessFirstFrameInProcess  engine + content + first scene + first drawn frame
//   BM_HeadlessProcessColdStart     the whole program: `wellspring --headless --frames 1`
//   BM_HeadlessProcessToHome        the whole program on a fresh data folder up to frame 130,
//                                   a few frames after the home screen opened (the loading
//                                   screen's 2 s wait is game time here; in-process figure:
//                                   game_bench BM_ColdStartToHome)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"

extern char** environ;

namespace {

void BM_HeadlessFirstFrameInProcess(benchmark::State& state) {
  for (auto _ : state) {
    ws::Engine engine;
    ws::RegisterContent(engine);
    engine.LoadScene(ws::FirstSceneName());
    ws::HeadlessHost host(engine);
    host.Step();
    host.RenderFrame();
  }
}
BENCHMARK(BM_HeadlessFirstFrameInProcess)->Unit(benchmark::kMillisecond);

void RunProcess(benchmark::State& state, const char* frames, bool freshData) {
  std::string dataDir = (std::filesystem::temp_directory_path() / "wellspring-bench-data").string();
  std::string bin = WELLSPRING_BINARY;
  char* argv[] = {bin.data(), const_cast<char*>("--headless"), const_cast<char*>("--frames"), const_cast<char*>(frames),
                  const_cast<char*>("--data-dir"), dataDir.data(), nullptr};
  for (auto _ : state) {
    if (freshData) {
      state.PauseTiming();
      std::filesystem::remove_all(dataDir);
      state.ResumeTiming();
    }
    pid_t pid = 0;
    posix_spawn_file_actions_t quiet;  // the game's own log lines would bury the figures
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawn(&pid, bin.c_str(), &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
      state.SkipWithError("could not start the game binary");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the game exited with an error");
      return;
    }
  }
}
void BM_HeadlessProcessColdStart(benchmark::State& state) { RunProcess(state, "1", false); }
BENCHMARK(BM_HeadlessProcessColdStart)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_HeadlessProcessToHome(benchmark::State& state) { RunProcess(state, "130", true); }
BENCHMARK(BM_HeadlessProcessToHome)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
