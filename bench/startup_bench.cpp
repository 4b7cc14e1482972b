// Start-up cost. Target: headless cold start to the first frame <= 150 ms.
//   BM_HeadlessFirstFrameInProcess  engine + content + first scene + first drawn frame
//   BM_HeadlessProcessColdStart     the whole program: `wellspring --headless --frames 1`
#include <benchmark/benchmark.h>
#include <spawn.h>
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

void BM_HeadlessProcessColdStart(benchmark::State& state) {
  std::string dataDir = (std::filesystem::temp_directory_path() / "wellspring-bench-data").string();
  std::string bin = WELLSPRING_BINARY;
  char* argv[] = {bin.data(), const_cast<char*>("--headless"), const_cast<char*>("--frames"), const_cast<char*>("1"),
                  const_cast<char*>("--data-dir"), dataDir.data(), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, bin.c_str(), nullptr, nullptr, argv, environ) != 0) {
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
BENCHMARK(BM_HeadlessProcessColdStart)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
