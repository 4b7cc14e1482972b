// Component lifecycle bookkeeping: awake, enable and disable as objects change activity,
// starts queued and run before the updates, and the update pass over the enabled components.
#include "engine/Engine.h"

#include "engine/EngineInternal.h"

namespace ws {

using engine_detail::Guarded;

void Engine::WalkActive(SceneObject* obj, const std::function<bool(SceneObject&)>& f) {
  // No snapshots (this runs for every object of every board built): a hook may add or remove
  // children while we walk, so a shrinking child list restarts the walk over the children;
  // visiting a child twice is harmless because activation is idempotent.
  if (!f(*obj) || obj->IsDestroyed()) return;
  for (size_t i = 0; i < obj->children_.size(); ++i) {
    size_t before = obj->children_.size();
    SceneObject* k = obj->children_[i].get();
    if (k->activeSelf_ && !k->destroying_ && !k->IsDestroyed()) WalkActive(k, f);
    if (obj->IsDestroyed()) return;
    if (obj->children_.size() < before) i = static_cast<size_t>(-1);
  }
}

void Engine::ActivateComponent(Component* c) {
  SceneObject* o = c->object_;
  if (!o || !o->scene_ || suspendActivation_ > 0 || c->destroying_ || c->IsDestroyed()) return;
  if (!o->ActiveInHierarchy()) return;
  Ref<Component> ref(c);
  if (!c->awoken_) {
    c->awoken_ = true;
    Guarded("Awake", c, [&] { c->Awake(); });
    if (!ref || c->destroying_) return;
  }
  if (c->enabled_ && !c->enableCalled_ && o->ActiveInHierarchy()) EnableComponent(c);
}

void Engine::ActivateTree(SceneObject* obj) {
  if (suspendActivation_ > 0 || !obj->scene_ || !obj->ActiveInHierarchy()) return;
  WalkActive(obj, [&](SceneObject& o) {
    if (o.destroying_) return false;
    for (size_t i = 0; i < o.components_.size(); ++i) {
      size_t before = o.components_.size();
      ActivateComponent(o.components_[i].get());
      if (o.IsDestroyed() || o.destroying_ || !o.ActiveInHierarchy()) return false;
      if (o.components_.size() < before) i = static_cast<size_t>(-1);  // one went away: start over
    }
    return true;
  });
}

void Engine::DeactivateTree(SceneObject* obj) {
  WalkActive(obj, [&](SceneObject& o) {
    std::vector<Ref<Component>> comps;
    for (auto& c : o.components_) comps.emplace_back(c.get());
    for (auto& c : comps)
      if (c && c->enableCalled_) DisableComponent(c.Get());
    StopRoutinesOfObject(&o);
    return true;
  });
  // WalkActive skips inactive children, but `obj` itself is now inactive: walk it regardless.
}

void Engine::EnableComponent(Component* c) {
  if (c->enableCalled_) return;
  c->enableCalled_ = true;
  c->enabledIndex_ = static_cast<int>(enabled_.size());
  enabled_.push_back(c);
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    startQueue_.push_back(c);
  }
  MarkDirty();
  Guarded("OnEnable", c, [&] { c->OnEnable(); });
}

void Engine::DisableComponent(Component* c) {
  if (!c->enableCalled_) return;
  c->enableCalled_ = false;
  if (c->enabledIndex_ >= 0 && c->enabledIndex_ < static_cast<int>(enabled_.size()) && enabled_[c->enabledIndex_] == c)
    enabled_[c->enabledIndex_] = nullptr;
  c->enabledIndex_ = -1;
  MarkDirty();
  Guarded("OnDisable", c, [&] { c->OnDisable(); });
}

void Engine::QueueStart(Component* c) {
  if (!c->startQueued_ && !c->started_) {
    c->startQueued_ = true;
    startQueue_.push_back(c);
  }
}

void Engine::RunStarts() {
  // Components enabled while starts run (made in a Start) start in the same pass, like engines
  // that start everything before the first update of its frame.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    if (!c) continue;
    if (c->IsDestroyed() || c->destroying_ || c->started_) continue;
    if (!c->enableCalled_) {
      c->startQueued_ = false;  // disabled before it started: queued again on the next enable
      continue;
    }
    c->started_ = true;
    c->startQueued_ = false;
    Guarded("Start", c, [&] { c->Start(); });
  }
  startQueue_.clear();
}

void Engine::RunUpdates() {
  size_t n = enabled_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = enabled_[i];
    if (!c || !c->started_ || c->destroying_) continue;
    Guarded("Update", c, [&] { c->Update(); });
  }
}

void Engine::CompactEnabled() {
  size_t out = 0;
  for (size_t i = 0; i < enabled_.size(); ++i) {
    if (!enabled_[i]) continue;
    enabled_[i]->enabledIndex_ = static_cast<int>(out);
    enabled_[out++] = enabled_[i];
  }
  enabled_.resize(out);
}

}  // namespace ws
