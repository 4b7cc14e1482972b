// What the engine's own source files share and nobody else includes: the current engine, the
// scene-unloaded listeners, and the guard that keeps one component's failing hook from stopping
// the rest of the frame.
#pragma once

#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace ws::engine_detail {

// The engine Engine::Current() returns; set while an engine runs a frame or is being built.
extern Engine* gCurrent;

struct SceneListeners {
  std::mutex mutex;
  int nextId = 1;
  std::vector<std::pair<int, Engine::SceneListener>> list;
};
SceneListeners& Listeners();

template <typename F>
void Guarded(const char* what, Component* c, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " of " + c->TypeName() + " on '" + c->Object().Name() + "' failed: " + e.what() +
               "; continuing");
  }
}

}  // namespace ws::engine_detail
