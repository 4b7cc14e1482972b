// Scene loading: at once between frames, at the end of the running frame, or over a few frames
// for an asynchronous load; and the listeners told when a scene is unloaded.
#include "engine/Engine.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "engine/EngineInternal.h"
#include "engine/Log.h"

namespace ws {

using engine_detail::gCurrent;
using engine_detail::Listeners;

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

void Engine::LoadScene(const std::string& name) {
  if (phase_ == 0)
    DoSceneLoad(name);
  else
    pendingScene_ = name;
}

std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->scene = name;
  asyncLoads_.push_back(op);
  return op;
}

int Engine::AddSceneUnloadedListener(SceneListener listener) {
  auto& l = Listeners();
  std::lock_guard<std::mutex> lock(l.mutex);
  int id = l.nextId++;
  l.list.emplace_back(id, std::move(listener));
  return id;
}

void Engine::RemoveSceneUnloadedListener(int id) {
  auto& l = Listeners();
  std::lock_guard<std::mutex> lock(l.mutex);
  l.list.erase(std::remove_if(l.list.begin(), l.list.end(), [&](auto& p) { return p.first == id; }), l.list.end());
}

void Engine::DoSceneLoad(const std::string& name) {
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    Log::Error("scene '" + name + "' is not registered; staying in '" + active_->name + "'");
    return;
  }
  Engine* saved = gCurrent;
  gCurrent = this;
  std::string oldName = active_->name;
  std::vector<SceneObject*> roots;
  for (auto& r : active_->roots) roots.push_back(r.get());
  for (SceneObject* r : roots) DestroyNow(r);
  RunDeferredDestroys();
  std::vector<std::pair<int, SceneListener>> listeners;
  {
    std::lock_guard<std::mutex> lock(Listeners().mutex);
    listeners = Listeners().list;
  }
  for (auto& [id, f] : listeners) f(oldName);
  // Keep the old scene object alive until the frame ends: buried objects point at it.
  auto fresh = std::make_unique<Scene>();
  fresh->name = name;
  retiredScenes_.push_back(std::move(active_));
  active_ = std::move(fresh);
  ++suspendActivation_;
  try {
    it->second(*this);
  } catch (const std::exception& e) {
    Log::Error("building scene '" + name + "' failed: " + e.what());
  }
  --suspendActivation_;
  std::vector<Ref<SceneObject>> built;
  for (auto& r : active_->roots) built.emplace_back(r.get());
  for (auto& r : built)
    if (r) ActivateTree(r.Get());
  MarkDirty();
  gCurrent = saved;
}

}  // namespace ws
