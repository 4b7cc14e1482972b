// Engine hot paths: an idle frame with many live objects, and a trigger refresh.
// Targets: idle frame with 1,000 active objects <= 100 us; refresh of 500 volumes <= 50 us.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"

namespace {

struct Ticker : ws::Component {
  int ticks = 0;
  void Update() override { ++ticks; }
};

void BM_IdleFrame1000Objects(benchmark::State& state) {
  ws::Engine engine;
  for (int i = 0; i < 1000; ++i) {
    ws::SceneObject* o = engine.CreateObject("o" + std::to_string(i));
    o->SetLocalPosition({static_cast<float>(i % 40), static_cast<float>(i / 40), 0});
    if (i % 4 == 0) o->AddComponent<Ticker>();
  }
  engine.Step(1 / 60.0f);
  for (auto _ : state) engine.Step(1 / 60.0f);
  state.counters["objects"] = static_cast<double>(engine.ObjectCount());
}
BENCHMARK(BM_IdleFrame1000Objects)->Unit(benchmark::kMicrosecond);

void BM_TriggerRefresh500Volumes(benchmark::State& state) {
  ws::Engine engine;
  // Pipe ends on a 16x16 board: pairs of touching ends along the cell edges.
  for (int i = 0; i < 500; ++i) {
    ws::SceneObject* o = engine.CreateObject("end");
    int cell = i / 2;
    float x = static_cast<float>(cell % 16) + ((i % 2) ? 0.45f : 0.55f);
    o->SetLocalPosition({x, static_cast<float>(cell / 16), 0});
    o->AddComponent<ws::TriggerVolume>()->radius = 0.06f;
  }
  ws::Physics::Refresh();
  for (auto _ : state) ws::Physics::Refresh();
}
BENCHMARK(BM_TriggerRefresh500Volumes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
