// Scene objects: creating and attaching them, keeping them across scene loads, destroying
// them at once or at frame end, and the state hash over the whole tree.
#include "engine/Engine.h"

#include <algorithm>
#include <sstream>
#include <typeinfo>

#include "engine/EngineInternal.h"
#include "engine/Log.h"

namespace ws {

using engine_detail::Guarded;

// Each object is owned by its parent's child list or, for a root, by the roots of the active or
// the persistent scene, and creation ends in AddChild or Attach. Destroy only queues;
// RunDeferredDestroys drains the queues through DestroyNow, which marks the tree, runs the disable
// and destroy hooks, clears the alive flags and only then moves ownership to a graveyard. Raw
// pointers held further up the call stack therefore stay valid until FreeGraveyard. Counting, name
// search and the state hash share one walk, VisitAll, which skips whatever is being destroyed.
SceneObject* Engine::CreateObject(const std::string& name, SceneObject* parent) {
  if (parent) return parent->AddChild(name);
  return Attach(std::make_unique<SceneObject>(name));
}

std::unique_ptr<SceneObject> Engine::CreateDetached(const std::string& name) {
  return std::make_unique<SceneObject>(name);
}

SceneObject* Engine::Attach(std::unique_ptr<SceneObject> obj, SceneObject* parent, bool keepWorld) {
  SceneObject* raw = obj.get();
  if (parent) {
    // Read before InsertChild, while the transform does not yet depend on the new parent. With an
    // unrotated, unscaled parent at x 100 and the object at world x 130, the local x below becomes
    // 30.
    Affine world = raw->LocalToWorld();
    parent->InsertChild(std::move(obj));
    if (keepWorld) {
      Affine local = parent->LocalToWorld().Inverse() * world;
      // Only x, y and the rotation are recomputed. The transform is two-dimensional, so z keeps
      // its local value, and localScale_ is left as it was.
      raw->localPosition_ = {local.tx, local.ty, raw->localPosition_.z};
      raw->localRotation_ = local.RotationDegrees();
    }
    return raw;
  }
  obj->parent_ = nullptr;
  active_->roots.push_back(std::move(obj));
  // The scene is set after the roots own the object and before activation, so hooks run by
  // ActivateTree find it already in place.
  raw->SetSceneRecursive(active_.get());
  MarkDirty();
  if (raw->ActiveInHierarchy()) ActivateTree(raw);
  return raw;
}

void Engine::DontDestroyOnLoad(SceneObject* obj) {
  if (!obj || obj->IsDestroyed()) return;
  SceneObject* root = obj;
  while (root->parent_) root = root->parent_;
  if (root != obj) Log::Warning("DontDestroyOnLoad applies to root objects; keeping the root of '" + obj->Name() + "'");
  // An object that is already persistent needs no move, and one without a scene has no roots list
  // to be moved from.
  if (root->scene_ == &persistent_ || !root->scene_) {
    if (!root->scene_) Log::Warning("DontDestroyOnLoad: '" + root->Name() + "' is not in a scene yet");
    return;
  }
  auto& roots = root->scene_->roots;
  for (auto it = roots.begin(); it != roots.end(); ++it)
    if (it->get() == root) {
      // Ownership is taken out before the erase, which would otherwise delete the object along
      // with its list entry. The erase also invalidates the iterator, hence the return inside the
      // loop.
      auto owned = std::move(*it);
      roots.erase(it);
      persistent_.roots.push_back(std::move(owned));
      root->SetSceneRecursive(&persistent_);
      return;
    }
}

// Queuing the same object twice does no harm: the second DestroyNow returns at its first check.
// Null and already destroyed objects are not queued.
void Engine::Destroy(SceneObject* obj) {
  if (obj && !obj->IsDestroyed()) deferredObjects_.emplace_back(obj);
}
void Engine::Destroy(Component* c) {
  if (c && !c->IsDestroyed()) deferredComponents_.emplace_back(c);
}

void Engine::RunDeferredDestroys() {
  // Hooks run by DestroyNow may call Destroy again, so the loop repeats until both queues stay
  // empty. Each batch is moved to a local first, because such a call would otherwise grow the
  // vector being iterated.
  while (!deferredObjects_.empty() || !deferredComponents_.empty()) {
    auto comps = std::move(deferredComponents_);
    deferredComponents_.clear();
    for (auto& c : comps)
      if (c) DestroyNow(c.Get());
    auto objs = std::move(deferredObjects_);
    deferredObjects_.clear();
    for (auto& o : objs)
      if (o) DestroyNow(o.Get());
  }
}

// Expects DestroyNow to have marked and disabled the tree. It runs hooks and clears alive flags
// but neither detaches nor frees, so parent links still hold during OnDestroy.
void Engine::DestroyTree(SceneObject* obj) {
  // OnDestroy, parents before children, for components that had woken.
  std::vector<Ref<Component>> comps;
  // Works on a copy of references because a hook may remove components from components_ while the
  // loop runs.
  for (auto& c : obj->components_) comps.emplace_back(c.get());
  for (auto& c : comps) {
    if (!c) continue;
    Component* raw = c.Get();
    raw->destroying_ = true;
    if (raw->awoken_) Guarded("OnDestroy", raw, [&] { raw->OnDestroy(); });
    // Cleared after the hook, so a component still counts as alive inside its own OnDestroy.
    // Routine records share this flag and stop once it is false.
    raw->alive_->alive = false;
  }
  StopRoutinesOfObject(obj);
  std::vector<SceneObject*> kids;
  for (auto& c : obj->children_) kids.push_back(c.get());
  for (SceneObject* k : kids) DestroyTree(k);
  obj->alive_->alive = false;
}

void Engine::DestroyNow(SceneObject* obj) {
  if (!obj || obj->IsDestroyed() || obj->destroying_) return;
  // The whole tree is marked before any hook runs. A hook that calls DestroyNow on an object in
  // this tree then returns at once instead of destroying it a second time.
  std::function<void(SceneObject*)> mark = [&](SceneObject* o) {
    o->destroying_ = true;
    for (auto& c : o->children_) mark(c.get());
  };
  // Disable first (while the tree still looks alive to its own hooks), then destroy.
  if (obj->scene_ && obj->ActiveInHierarchy()) {
    std::function<void(SceneObject*)> disable = [&](SceneObject* o) {
      std::vector<Ref<Component>> comps;
      for (auto& c : o->components_) comps.emplace_back(c.get());
      for (auto& c : comps)
        if (c && c->enableCalled_) DisableComponent(c.Get());
      std::vector<SceneObject*> kids;
      for (auto& c : o->children_)
        if (c->activeSelf_) kids.push_back(c.get());
      for (SceneObject* k : kids) disable(k);
    };
    mark(obj);
    disable(obj);
  } else {
    mark(obj);
  }
  DestroyTree(obj);
  MarkDirty();
  std::unique_ptr<SceneObject> owned;
  // The object is unlinked only after all hooks have run, so they could still reach its parent and
  // scene.
  if (obj->parent_) {
    owned = obj->parent_->DetachChild(obj);
  } else if (obj->scene_) {
    auto& roots = obj->scene_->roots;
    for (auto it = roots.begin(); it != roots.end(); ++it)
      if (it->get() == obj) {
        owned = std::move(*it);
        roots.erase(it);
        break;
      }
  }
  if (owned) Bury(std::move(owned));
  // A detached object that is not owned here stays with its owner; it is dead all the same.
}

// OnDisable comes before OnDestroy, and each runs only if its counterpart did: enableCalled_
// guards the first, awoken_ the second.
void Engine::DestroyNow(Component* c) {
  if (!c || c->IsDestroyed() || c->destroying_) return;
  if (c->enableCalled_) DisableComponent(c);
  c->destroying_ = true;
  if (c->awoken_) Guarded("OnDestroy", c, [&] { c->OnDestroy(); });
  c->alive_->alive = false;
  StopRoutinesOf(c);
  MarkDirty();
  if (c->object_) {
    auto owned = c->object_->DetachComponent(c);
    // Kept rather than deleted, since a component may destroy itself from one of its own methods,
    // which then still has to return.
    if (owned) componentGraveyard_.push_back(std::move(owned));
  }
}

void Engine::Bury(std::unique_ptr<SceneObject> obj) { graveyard_.push_back(std::move(obj)); }

void Engine::FreeGraveyard() {
  // Freeing may run destructors of user components; nothing they do may re-enter here.
  auto objs = std::move(graveyard_);
  graveyard_.clear();
  auto comps = std::move(componentGraveyard_);
  componentGraveyard_.clear();
  auto scenes = std::move(retiredScenes_);
  retiredScenes_.clear();
  // startQueue_ holds raw pointers and the test reads the component itself, so this must run while
  // the locals above still own the memory. They release it at the closing brace.
  startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(),
                                   [](Component* c) { return c->IsDestroyed(); }),
                    startQueue_.end());
  CompactEnabled();
}

size_t Engine::ObjectCount() const {
  size_t n = 0;
  VisitAll([&](SceneObject&) { ++n; });
  return n;
}

// Visits parents before children and active roots before persistent ones; a dying object hides its
// whole subtree. The lists are iterated directly, so f must not add or remove objects.
void Engine::VisitAll(const std::function<void(SceneObject&)>& f) const {
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    if (o.IsDestroyed() || o.destroying_) return;
    f(o);
    for (auto& c : o.children_) walk(*c);
  };
  for (auto& r : active_->roots) walk(*r);
  for (auto& r : persistent_.roots) walk(*r);
}

uint64_t Engine::StateHash() {
  StateHasher h;
  h.AddInt(time_.frameCount);
  h.AddFloat(time_.timeScale);
  std::ostringstream rng;  // the generator's whole state: one extra draw shows
  rng << random_.Generator();
  h.AddText(rng.str());
  VisitAll([&](SceneObject& o) {
    h.AddText(o.name_);
    h.AddText(o.tag_);
    h.AddInt(o.layer_);
    h.AddBool(o.activeSelf_);
    for (float f : {o.localPosition_.x, o.localPosition_.y, o.localPosition_.z, o.localRotation_, o.localScale_.x,
                    o.localScale_.y, o.localScale_.z})
      h.AddFloat(f);
    h.AddBool(o.hasRect_);
    if (o.hasRect_)
      for (Vec2 v : {o.rect_.anchorMin, o.rect_.anchorMax, o.rect_.pivot, o.rect_.sizeDelta}) {
        h.AddFloat(v.x);
        h.AddFloat(v.y);
      }
    // The child count puts the shape of the tree into the hash. Root A with child B feeds 1 and
    // then 0, while two roots A and B feed 0 and 0.
    h.AddBits(o.children_.size());
    for (auto& c : o.components_) {
      if (o.IsComponentDestroyed(c.get())) continue;
      const Component& component = *c;  // typeid of a plain reference: no call inside its operand
      // The text of a type name depends on the compiler, so hashes are comparable only between
      // builds that name types alike.
      h.AddText(typeid(component).name());
      h.AddBool(c->enabled_);
      c->HashState(h);
    }
  });
  return h.Value();
}

// Returns the first active match in VisitAll order, or null. The walk cannot stop early, so the
// test on found keeps later matches from replacing it.
SceneObject* Engine::FindObject(const std::string& name) const {
  SceneObject* found = nullptr;
  VisitAll([&](SceneObject& o) {
    if (!found && o.Name() == name && o.ActiveInHierarchy()) found = &o;
  });
  return found;
}

}  // namespace ws
