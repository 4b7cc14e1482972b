// The engine's construction and teardown and the current engine. The rest of Engine lives in
// the files named for its parts: EngineFrames, EngineLifecycle, EngineObjects, EngineScenes,
// EngineTemplates, EngineRoutines and EnginePointer.
#include "engine/Engine.h"

#include "engine/EngineInternal.h"

namespace ws {
namespace engine_detail {

Engine* gCurrent = nullptr;

SceneListeners& Listeners() {
  static SceneListeners l;
  return l;
}

}  // namespace engine_detail

using engine_detail::gCurrent;

Engine::Engine() : active_(std::make_unique<Scene>()) {
  persistent_.name = "DontDestroyOnLoad";
  persistent_.persistent = true;
  active_->name = "Untitled";
  previous_ = gCurrent;
  gCurrent = this;
}

Engine::~Engine() {
  // Tear down like a scene unload: components hear OnDisable/OnDestroy while the engine is current.
  Engine* saved = gCurrent;
  gCurrent = this;
  tweens_.KillAll();
  auto roots = [](Scene& s) {
    std::vector<SceneObject*> out;
    for (auto& r : s.roots) out.push_back(r.get());
    return out;
  };
  for (SceneObject* o : roots(*active_)) DestroyNow(o);
  for (SceneObject* o : roots(persistent_)) DestroyNow(o);
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  FreeGraveyard();
  gCurrent = (saved == this) ? previous_ : saved;
}

Engine& Engine::Current() { return *gCurrent; }
bool Engine::HasCurrent() { return gCurrent != nullptr; }

}  // namespace ws
