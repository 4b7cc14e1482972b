// The frame loop, lifecycle bookkeeping, scenes, templates and routines.
#include "engine/Engine.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <sstream>
#include <typeinfo>

#include "engine/Log.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRaycast.h"

namespace ws {
namespace {

Engine* gCurrent = nullptr;

struct SceneListeners {
  std::mutex mutex;
  int nextId = 1;
  std::vector<std::pair<int, Engine::SceneListener>> list;
};
SceneListeners& Listeners() {
  static SceneListeners l;
  return l;
}

template <typename F>
void Guarded(const char* what, Component* c, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " of " + c->TypeName() + " on '" + c->Object().Name() + "' failed: " + e.what() +
               "; continuing");
  }
}

}  // namespace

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

// ---------------------------------------------------------------------------------------------
// Frames

void Engine::Step(float unscaledDt) {
  if (unscaledDt < 0) unscaledDt = 0;
  RunFrame(unscaledDt, unscaledDt);
}

void Engine::StepAfterWait(float unscaledDt) {
  if (unscaledDt < 0) unscaledDt = 0;
  RunFrame(unscaledDt, std::min(unscaledDt, 1.0f / time_.targetFrameRate));
}

void Engine::RunFrame(float unscaledDt, float tweenUnscaledDt) {
  Engine* saved = gCurrent;
  gCurrent = this;
  time_.frameCount++;
  time_.unscaledDeltaTime = unscaledDt;
  time_.deltaTime = unscaledDt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += unscaledDt;

  phase_ = 1;
  auto transitions = input_.BeginFrame();
  phase_ = 2;
  work_.Drain();
  phase_ = 3;
  DispatchPointer(transitions);
  phase_ = 4;
  RunStarts();
  phase_ = 5;
  RunUpdates();
  phase_ = 6;
  ResumeRoutines(false);
  SweepRoutines();
  phase_ = 7;
  tweens_.Update(unscaledDt * time_.timeScale, unscaledDt, tweenUnscaledDt * time_.timeScale, tweenUnscaledDt);
  phase_ = 8;
  physics_.Step();
  phase_ = 9;
  redraw_ = false;  // before drawing: the renderer may ask for one more frame (engine/render/Renderer.h)
  if (renderer_ && (renderEveryFrame_ || !endOfFrame_.empty())) renderer_->Render();
  phase_ = 10;
  {
    auto callbacks = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto& f : callbacks) f();
  }
  inEndOfFramePass_ = true;
  ResumeRoutines(true);
  inEndOfFramePass_ = false;
  phase_ = 11;
  RunDeferredDestroys();
  for (auto it = asyncLoads_.begin(); it != asyncLoads_.end();) {
    auto op = *it;
    op->progress = std::min(0.9f, op->progress + 0.45f);
    if (op->progress >= 0.9f && op->allowSceneActivation) {
      it = asyncLoads_.erase(it);
      DoSceneLoad(op->scene);
      op->progress = 1;
      op->isDone = true;
    } else {
      ++it;
    }
  }
  if (pendingScene_) {
    std::string name = *pendingScene_;
    pendingScene_.reset();
    DoSceneLoad(name);
  }
  SweepRoutines();
  CompactEnabled();
  FreeGraveyard();
  phase_ = 0;
  gCurrent = saved;
}

void Engine::RenderNow() {
  if (renderer_) renderer_->Render();
}

bool Engine::WantsFrames() const {
  if (redraw_ || input_.HasQueued() || !work_.Empty() || !startQueue_.empty() || pendingScene_ ||
      !asyncLoads_.empty() || !deferredObjects_.empty() || !deferredComponents_.empty() || !endOfFrame_.empty())
    return true;
  if (tweens_.AnyMoving(time_.timeScale)) return true;  // a delay or an interval only sets a wake
  for (auto& r : routines_) {
    const RoutineState& s = *r->state;
    if (s.done || s.stopped) continue;
    if (s.wait == WaitKind::NextFrame || s.wait == WaitKind::EndOfFrame || s.wait == WaitKind::None) return true;
  }
  for (Component* c : enabled_)
    if (c && c->wantsFrames_) return true;
  return false;
}

std::optional<double> Engine::SecondsUntilNextWake() const {
  std::optional<double> best;
  auto consider = [&](double s) {
    if (s < 0) s = 0;
    if (!best || s < *best) best = s;
  };
  for (auto& r : routines_) {
    const RoutineState& s = *r->state;
    if (s.done || s.stopped) continue;
    if (s.wait == WaitKind::RealSeconds) consider(s.until - time_.unscaledTime);
    if (s.wait == WaitKind::ScaledSeconds && time_.timeScale > 0)
      consider((s.until - time_.time) / time_.timeScale);
    if (s.wait == WaitKind::Until) consider(0.1);  // conditions are polled ten times a second when idle
  }
  if (auto tween = tweens_.SecondsUntilMoving(time_.timeScale)) consider(*tween);
  return best;
}

bool Engine::ConsumeRedraw() {
  bool r = redraw_;
  redraw_ = false;
  return r;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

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

// ---------------------------------------------------------------------------------------------
// Objects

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
    Affine world = raw->LocalToWorld();
    parent->InsertChild(std::move(obj));
    if (keepWorld) {
      Affine local = parent->LocalToWorld().Inverse() * world;
      raw->localPosition_ = {local.tx, local.ty, raw->localPosition_.z};
      raw->localRotation_ = local.RotationDegrees();
    }
    return raw;
  }
  obj->parent_ = nullptr;
  active_->roots.push_back(std::move(obj));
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
  if (root->scene_ == &persistent_ || !root->scene_) {
    if (!root->scene_) Log::Warning("DontDestroyOnLoad: '" + root->Name() + "' is not in a scene yet");
    return;
  }
  auto& roots = root->scene_->roots;
  for (auto it = roots.begin(); it != roots.end(); ++it)
    if (it->get() == root) {
      auto owned = std::move(*it);
      roots.erase(it);
      persistent_.roots.push_back(std::move(owned));
      root->SetSceneRecursive(&persistent_);
      return;
    }
}

void Engine::Destroy(SceneObject* obj) {
  if (obj && !obj->IsDestroyed()) deferredObjects_.emplace_back(obj);
}
void Engine::Destroy(Component* c) {
  if (c && !c->IsDestroyed()) deferredComponents_.emplace_back(c);
}

void Engine::RunDeferredDestroys() {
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

void Engine::DestroyTree(SceneObject* obj) {
  // OnDestroy, parents before children, for components that had woken.
  std::vector<Ref<Component>> comps;
  for (auto& c : obj->components_) comps.emplace_back(c.get());
  for (auto& c : comps) {
    if (!c) continue;
    Component* raw = c.Get();
    raw->destroying_ = true;
    if (raw->awoken_) Guarded("OnDestroy", raw, [&] { raw->OnDestroy(); });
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
    h.AddBits(o.children_.size());
    for (auto& c : o.components_) {
      if (o.IsComponentDestroyed(c.get())) continue;
      const Component& component = *c;  // typeid of a plain reference: no call inside its operand
      h.AddText(typeid(component).name());
      h.AddBool(c->enabled_);
      c->HashState(h);
    }
  });
  return h.Value();
}

SceneObject* Engine::FindObject(const std::string& name) const {
  SceneObject* found = nullptr;
  VisitAll([&](SceneObject& o) {
    if (!found && o.Name() == name && o.ActiveInHierarchy()) found = &o;
  });
  return found;
}

// ---------------------------------------------------------------------------------------------
// Scenes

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

// ---------------------------------------------------------------------------------------------
// Templates

void Engine::RegisterTemplate(const std::string& name, TemplateBuilder builder, std::optional<std::type_index> rootType) {
  int order = static_cast<int>(templates_.size());
  auto existing = templates_.find(name);
  if (existing != templates_.end()) order = existing->second.order;
  templates_[name] = TemplateEntry{std::move(builder), rootType, order};
}

SceneObject* Engine::Instantiate(const std::string& templateName, SceneObject* parent) {
  auto it = templates_.find(templateName);
  if (it == templates_.end()) {
    Log::Error("template '" + templateName + "' is not registered; nothing was created");
    return nullptr;
  }
  auto root = CreateDetached(templateName);
  try {
    it->second.build(*root);
  } catch (const std::exception& e) {
    Log::Error("building template '" + templateName + "' failed: " + e.what() + "; nothing was created");
    return nullptr;
  }
  return Attach(std::move(root), parent);
}

std::optional<std::type_index> Engine::TemplateRootType(const std::string& name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? std::nullopt : it->second.rootType;
}

std::optional<std::string> Engine::FindTemplateFor(std::type_index type) const {
  std::optional<std::string> best;
  int bestOrder = 1 << 30;
  for (auto& [name, t] : templates_)
    if (t.rootType && *t.rootType == type && t.order < bestOrder) {
      best = name;
      bestOrder = t.order;
    }
  return best;
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
  if (!routine.Valid()) return {};
  if (!owner || owner->IsDestroyed() || !owner->object_ || !owner->object_->InScene() ||
      !owner->object_->ActiveInHierarchy()) {
    Log::Error("routine could not be started: " + std::string(owner ? "'" + owner->Object().Name() + "'" : "its owner") +
               " is inactive or destroyed");
    return {};
  }
  auto rec = std::make_unique<RoutineRecord>();
  rec->owner = owner;
  rec->ownerAlive = owner->alive_;
  rec->ownerObject = owner->object_;
  rec->handle = routine.Release();
  rec->state = std::make_shared<RoutineState>();
  rec->state->owner = owner;
  rec->state->ownerAlive = owner->alive_;
  rec->handle.promise().state = rec->state.get();
  rec->state->leaf = rec->handle;
  RoutineHandle handle(rec->state);
  RoutineRecord* raw = rec.get();
  routines_.push_back(std::move(rec));
  Resume(*raw);
  return handle;
}

void Engine::Resume(RoutineRecord& r) {
  RoutineState& s = *r.state;
  s.wait = WaitKind::None;
  s.running = true;
  s.leaf.resume();
  s.running = false;
}

bool Engine::RoutineReady(const RoutineRecord& r, bool endOfFramePass) const {
  const RoutineState& s = *r.state;
  if (s.done || s.stopped || s.running) return false;
  if (!r.ownerAlive->alive) return false;
  if (s.waitFrame >= time_.frameCount) return false;
  switch (s.wait) {
    case WaitKind::EndOfFrame: return endOfFramePass;
    case WaitKind::NextFrame: return !endOfFramePass;
    case WaitKind::ScaledSeconds: return !endOfFramePass && time_.time + 1e-6 >= s.until;
    case WaitKind::RealSeconds: return !endOfFramePass && time_.unscaledTime + 1e-6 >= s.until;
    case WaitKind::Until: return !endOfFramePass && (!s.predicate || s.predicate());
    case WaitKind::None: return false;
  }
  return false;
}

void Engine::ResumeRoutines(bool endOfFramePass) {
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineRecord& r = *routines_[i];
    if (!r.ownerAlive->alive) r.state->stopped = true;
    bool ready = false;
    try {
      ready = RoutineReady(r, endOfFramePass);  // may run a WaitUntil condition
    } catch (const std::exception& e) {
      Log::Error("routine: the wait condition of a routine of " + DescribeRoutineOwner(r.state.get()) +
                 " failed: " + e.what() + "; stopping the routine");
      r.state->stopped = true;
    } catch (...) {
      Log::Error("routine: the wait condition of a routine of " + DescribeRoutineOwner(r.state.get()) +
                 " failed with an unknown error; stopping the routine");
      r.state->stopped = true;
    }
    if (ready) Resume(r);
  }
}

void Engine::SweepRoutines() {
  for (auto it = routines_.begin(); it != routines_.end();) {
    RoutineRecord& r = **it;
    if (!r.ownerAlive->alive) r.state->stopped = true;
    if ((r.state->done || r.state->stopped) && !r.state->running) {
      r.handle.destroy();
      it = routines_.erase(it);
    } else {
      ++it;
    }
  }
}

void Engine::StopRoutinesOf(const Component* owner) {
  for (auto& r : routines_)
    if (r->owner == owner) r->state->stopped = true;
}

void Engine::StopRoutinesOfObject(const SceneObject* obj) {
  for (auto& r : routines_)
    if (r->ownerObject == obj) r->state->stopped = true;
}

size_t Engine::RoutineCount() const {
  size_t n = 0;
  for (auto& r : routines_)
    if (!r->state->done && !r->state->stopped) ++n;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Pointer dispatch: the topmost canvas element first, then world colliders.

void Engine::DispatchPointer(const std::vector<Input::Transition>& transitions) {
  for (const auto& t : transitions) {
    switch (t.kind) {
      case Input::Transition::Kind::Down: {
        pressedUi_.Reset();
        dragUi_.Reset();
        dragging_ = false;
        pressStart_ = lastPointer_ = t.position;
        SceneObject* hit = RaycastUi(*this, t.position);
        if (hit) {
          if (auto* h = hit->GetComponentInParent<PointerHandler>(); h && h->IsActiveAndEnabled()) {
            pressedUi_ = Ref<SceneObject>(&h->Object());
            for (SceneObject* o = &h->Object(); o; o = o->Parent())
              if (auto* d = o->GetComponent<PointerHandler>(); d && d->HandlesDrag() && d->IsActiveAndEnabled()) {
                dragUi_ = Ref<SceneObject>(o);
                break;
              }
            h->OnPointerPress(t.position);
          }
          break;  // the canvas took the press
        }
        Camera* cam = Camera::Main();
        if (!cam) break;
        if (Collider* col = physics_.PickCollider(cam->ScreenToWorld(t.position))) {
          std::vector<Ref<Component>> comps;
          for (auto& c : col->Object().Components()) comps.emplace_back(c.get());
          for (auto& c : comps)
            if (c && c->IsActiveAndEnabled()) Guarded("OnPointerDown", c.Get(), [&] { c->OnPointerDown(); });
        }
        break;
      }
      case Input::Transition::Kind::Move: {
        Vec2 delta = t.position - lastPointer_;
        lastPointer_ = t.position;
        if (!pressedUi_) break;
        // A drag that travels far enough passes from the pressed element (a button) to the
        // nearest element that handles drags (a swipeable page); the press is cancelled.
        if (!dragging_ && dragUi_ && !(dragUi_ == pressedUi_) && (t.position - pressStart_).Length() > kDragThreshold) {
          if (auto* h = pressedUi_->GetComponent<PointerHandler>()) h->OnPointerRelease(t.position, false);
          pressedUi_ = dragUi_;
          if (auto* d = pressedUi_ ? pressedUi_->GetComponent<PointerHandler>() : nullptr) d->OnPointerPress(pressStart_);
          delta = t.position - pressStart_;
        }
        if ((t.position - pressStart_).Length() > kDragThreshold) dragging_ = true;
        if (!pressedUi_) break;
        if (auto* h = pressedUi_->GetComponent<PointerHandler>()) h->OnPointerDrag(t.position, delta);
        break;
      }
      case Input::Transition::Kind::Up: {
        lastPointer_ = t.position;
        if (!pressedUi_) break;
        Ref<SceneObject> pressed = pressedUi_;
        pressedUi_.Reset();
        auto* h = pressed->GetComponent<PointerHandler>();
        if (!h) break;
        SceneObject* hit = RaycastUi(*this, t.position);
        bool inside = false;
        for (SceneObject* o = hit; o; o = o->Parent())
          if (o == pressed.Get()) inside = true;
        if (dragging_ && h->HandlesDrag()) inside = false;  // a swipe is not a click
        Ref<Component> href(h);
        h->OnPointerRelease(t.position, inside);
        if (inside && href && h->IsActiveAndEnabled()) h->OnPointerClick();
        break;
      }
    }
  }
}

}  // namespace ws
