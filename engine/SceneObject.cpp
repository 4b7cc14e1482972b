// Scene object tree, transforms and rect layout.
#include "engine/SceneObject.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace ws {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

// The object's own token and its components' tokens go dead before any member is destroyed, so a
// component destructor that checks liveness already sees the whole object as gone. Components are
// destroyed before children, the reverse of their declaration order; each child then runs this
// same destructor.
SceneObject::~SceneObject() {
  alive_->alive = false;
  for (auto& c : components_) c->alive_->alive = false;
}

bool SceneObject::IsPersistent() const { return scene_ && scene_->persistent; }

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

// Changes to an object outside a scene are not reported, so a detached tree can be built freely;
// InsertChild reports it once it joins one.
void SceneObject::Touch() const {
  if (scene_ && Engine::HasCurrent()) Engine::Current().MarkDirty();
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active || destroying_ || IsDestroyed()) return;
  // Under an inactive parent the subtree's effective state does not change, so only the flag is
  // recorded. The flag is set before the engine is called, so ActiveInHierarchy() already gives
  // the new answer during the activation calls.
  bool parentActive = !parent_ || parent_->ActiveInHierarchy();
  activeSelf_ = active;
  Touch();
  if (!scene_ || !parentActive || !Engine::HasCurrent()) return;
  if (active)
    Engine::Current().ActivateTree(this);
  else
    Engine::Current().DeactivateTree(this);
}

SceneObject* SceneObject::FindChild(const std::string& name) const {
  for (auto& c : children_)
    if (c->name_ == name && !c->IsDestroyed()) return c.get();
  return nullptr;
}

// Depth first, in sibling order: a match deep under the first child wins over a direct child that
// comes later. A destroyed child is skipped with everything below it.
SceneObject* SceneObject::FindDescendant(const std::string& name) const {
  for (auto& c : children_) {
    if (c->IsDestroyed()) continue;
    if (c->name_ == name) return c.get();
    if (SceneObject* d = c->FindDescendant(name)) return d;
  }
  return nullptr;
}

SceneObject* SceneObject::AddChild(std::string name) {
  auto child = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = child.get();
  InsertChild(std::move(child));
  return raw;
}

// An index that is negative or past the end appends. The scene is passed down the subtree before
// activation, which depends on it.
void SceneObject::InsertChild(std::unique_ptr<SceneObject> child, int index) {
  child->parent_ = this;
  SceneObject* raw = child.get();
  if (index < 0 || index > static_cast<int>(children_.size()))
    children_.push_back(std::move(child));
  else
    children_.insert(children_.begin() + index, std::move(child));
  raw->SetSceneRecursive(scene_);
  Touch();
  if (scene_ && Engine::HasCurrent() && raw->ActiveInHierarchy()) Engine::Current().ActivateTree(raw);
}

// Ownership passes to the caller; null means `child` is not a direct child. The detached subtree
// keeps its scene pointer, which SetParent relies on when it moves an object to the root level.
std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      std::unique_ptr<SceneObject> out = std::move(*it);
      children_.erase(it);
      out->parent_ = nullptr;
      Touch();
      return out;
    }
  }
  return nullptr;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetSceneRecursive(scene);
}

int SceneObject::SiblingIndex() const {
  const auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots : nullptr);
  if (!list) return 0;
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == this) return static_cast<int>(i);
  return 0;
}

void SceneObject::SetSiblingIndex(int index) {
  auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots : nullptr);
  if (!list) return;
  int cur = SiblingIndex();
  // Clamping is what lets SetAsLastSibling pass a huge index. The result is the final position,
  // counted after removal: in A B C D, moving A to 2 leaves B C D, then gives B C A D.
  index = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
  if (cur == index) return;
  auto self = std::move((*list)[cur]);
  list->erase(list->begin() + cur);
  list->insert(list->begin() + index, std::move(self));
  Touch();
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  if (parent == parent_ || parent == this || IsDestroyed()) return;
  // A cycle would make every walk up the parents endless and leave the subtree owning itself.
  for (SceneObject* p = parent; p; p = p->parent_)
    if (p == this) {
      Log::Error("SetParent: " + name_ + " cannot become a child of its own descendant; unchanged");
      return;
    }
  // World values are derived through the parents, so they must be read before the object is
  // unlinked.
  Affine world = LocalToWorld();
  float worldZ = Position().z;
  bool wasActive = ActiveInHierarchy();
  std::unique_ptr<SceneObject> self;
  if (parent_) {
    self = parent_->DetachChild(this);
  } else if (scene_) {
    auto& roots = scene_->roots;
    for (auto it = roots.begin(); it != roots.end(); ++it)
      if (it->get() == this) {
        // `self` holds ownership while the object is in no list; without it, erasing the entry
        // would destroy the object being moved.
        self = std::move(*it);
        roots.erase(it);
        break;
      }
  }
  if (!self) {
    Log::Error("SetParent: " + name_ + " is detached; attach it through the engine first");
    return;
  }
  Scene* targetScene = parent ? parent->scene_ : scene_;
  if (parent) {
    parent->children_.push_back(std::move(self));
    parent_ = parent;
  } else {
    parent_ = nullptr;
    targetScene->roots.push_back(std::move(self));
  }
  SetSceneRecursive(targetScene);
  if (keepWorld) {
    Affine parentWorld = parent_ ? parent_->LocalToWorld() : Affine{};
    // Solves parentWorld * local = world for the new local transform.
    Affine local = parentWorld.Inverse() * world;
    localPosition_ = {local.tx, local.ty, worldZ - (parent_ ? parent_->Position().z : 0)};
    if (hasRect_ && parent_) {
      // The anchored position is relative to the anchor point; remove that offset.
      Affine withoutPos = LocalToWorld();
      // With the position just set, LocalToWorld() adds the anchor offset on top, so the excess is
      // that offset. For a 200x100 parent with a centred pivot and the child anchored at (1, 1), a
      // wanted (30, 20) comes out as (130, 70); the offset (100, 50) is removed and (-70, -30)
      // stored.
      Vec2 off = parentWorld.Inverse().Apply({withoutPos.tx, withoutPos.ty}) - Vec2{localPosition_.x, localPosition_.y};
      localPosition_.x -= off.x;
      localPosition_.y -= off.y;
    }
    localRotation_ = local.RotationDegrees();
    Vec2 s = local.Scale();
    localScale_ = {s.x, s.y, localScale_.z};
  }
  Touch();
  // Only a change in effective activity reaches the engine; a move between two active parents
  // triggers no lifecycle calls here.
  bool nowActive = ActiveInHierarchy();
  if (Engine::HasCurrent() && scene_) {
    if (!wasActive && nowActive) Engine::Current().ActivateTree(this);
    if (wasActive && !nowActive) Engine::Current().DeactivateTree(this);
  }
}

void SceneObject::AttachComponent(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  Touch();
  if (scene_ && Engine::HasCurrent() && ActiveInHierarchy()) Engine::Current().ActivateTree(this);
  (void)raw;
}

bool SceneObject::IsComponentDestroyed(const Component* c) const { return c->IsDestroyed() || c->destroying_; }

std::unique_ptr<Component> SceneObject::DetachComponent(Component* c) {
  for (auto it = components_.begin(); it != components_.end(); ++it)
    if (it->get() == c) {
      auto out = std::move(*it);
      components_.erase(it);
      return out;
    }
  return nullptr;
}

// ---- transforms ----

namespace {
// Anchor region of a child inside its parent's rect, in the parent's local space.
Vec2 AnchorOffset(const SceneObject& child) {
  // With both anchors at one point the region is empty and the pivot has no effect on this offset.
  const SceneObject* parent = child.Parent();
  if (!child.HasRect() || !parent) return {0, 0};
  Rect pr = parent->LocalRect();
  const RectLayout& r = child.RectData();
  Vec2 amin{pr.x + pr.w * r.anchorMin.x, pr.y + pr.h * r.anchorMin.y};
  Vec2 amax{pr.x + pr.w * r.anchorMax.x, pr.y + pr.h * r.anchorMax.y};
  Vec2 region = amax - amin;
  return {amin.x + region.x * r.pivot.x, amin.y + region.y * r.pivot.y};
}
}  // namespace

// The size is resolved recursively up to the first object without a rect or parent, whose
// sizeDelta is taken as is. A parent 200 wide, anchors 0 to 1 and sizeDelta -30 give 170.
Vec2 SceneObject::RectSize() const {
  if (!hasRect_ || !parent_) return rect_.sizeDelta;
  Vec2 ps = parent_->RectSize();
  return {ps.x * (rect_.anchorMax.x - rect_.anchorMin.x) + rect_.sizeDelta.x,
          ps.y * (rect_.anchorMax.y - rect_.anchorMin.y) + rect_.sizeDelta.y};
}

Rect SceneObject::LocalRect() const {
  Vec2 s = RectSize();
  return {-s.x * rect_.pivot.x, -s.y * rect_.pivot.y, s.x, s.y};
}

void SceneObject::SetRectAnchored(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivot) {
  RectLayout& r = Rect();
  r.anchorMin = r.anchorMax = anchor;
  r.pivot = pivot;
  r.sizeDelta = size;
  localPosition_ = {position.x, position.y, localPosition_.z};
}

void SceneObject::SetRectStretched(float left, float bottom, float right, float top) {
  RectLayout& r = Rect();
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.pivot = {0.5f, 0.5f};
  // Insets 10 left and 30 right in a 200 wide parent give sizeDelta -40, so width 160, and
  // position (10 - 30) / 2 = -10. The edges land at -90 and 70 from the centre, 10 and 30 inside
  // the parent's.
  r.sizeDelta = {-(left + right), -(bottom + top)};
  localPosition_ = {(left - right) / 2, (bottom - top) / 2, localPosition_.z};
}

// Nothing is cached: each call walks to the root, so its cost grows with depth.
Affine SceneObject::LocalToWorld() const {
  Vec2 anchor = AnchorOffset(*this);
  Affine local = Affine::TRS({localPosition_.x + anchor.x, localPosition_.y + anchor.y}, localRotation_,
                             {localScale_.x, localScale_.y});
  return parent_ ? parent_->LocalToWorld() * local : local;
}

Vec3 SceneObject::Position() const {
  Affine m = LocalToWorld();
  float z = 0;
  // Depth is a plain sum, untouched by the parents' scale or rotation.
  for (const SceneObject* o = this; o; o = o->parent_) z += o->localPosition_.z;
  return {m.tx, m.ty, z};
}

void SceneObject::SetPosition(Vec3 world) {
  Vec2 anchor = AnchorOffset(*this);
  Vec2 local = parent_ ? parent_->LocalToWorld().Inverse().Apply(world.xy()) : world.xy();
  float parentZ = parent_ ? parent_->Position().z : 0;
  // LocalToWorld() adds the anchor offset back, so it is taken out here.
  SetLocalPosition({local.x - anchor.x, local.y - anchor.y, world.z - parentZ});
}

// A sum of local angles rather than one read from the matrix, so it can go beyond a full turn.
float SceneObject::Rotation() const {
  float r = 0;
  for (const SceneObject* o = this; o; o = o->parent_) r += o->localRotation_;
  return r;
}

void SceneObject::SetRotation(float worldDegrees) {
  float parentRot = parent_ ? parent_->Rotation() : 0;
  SetLocalRotation(worldDegrees - parentRot);
}

Vec2 SceneObject::LossyScale() const { return LocalToWorld().Scale(); }

}  // namespace ws
