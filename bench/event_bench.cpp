// Event bus dispatch. Target: one raise reaching 10 handlers <= 1 us.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "foundation/EventManager.h"
#include "foundation/Events.h"

namespace {

// Times one raise on the shared event bus with ten component listeners attached; setup and
// teardown stay outside the timed loop.
struct Listener : ws::Component {
  int heard = 0;
  void OnStart(const ws::OnGameStart&) { ++heard; }
};

void BM_RaiseToTenHandlers(benchmark::State& state) {
  ws::Engine engine;
  auto& bus = ws::EventManager::Instance();
  // The library may call this function several times, and handlers left on the bus would add to
  // the ten.
  bus.RemoveAllListeners();
  std::vector<Listener*> listeners;
  for (int i = 0; i < 10; ++i) {
    auto* l = engine.CreateObject("l")->AddComponent<Listener>();
    // The flag alternates: true for i = 0, 2, 4, 6, 8 and false for the other five.
    bus.AddListener<ws::OnGameStart>({l, &Listener::OnStart}, i % 2 == 0);
    listeners.push_back(l);
  }
  for (auto _ : state) bus.TriggerEvent(ws::OnGameStart{});
  benchmark::DoNotOptimize(listeners[0]->heard);
  bus.RemoveAllListeners();
}
BENCHMARK(BM_RaiseToTenHandlers)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
