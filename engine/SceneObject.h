// Scene objects: the nodes of the scene tree. An object has a name, a tag, a layer, an active
// flag, a transform (local position, rotation about the screen axis, scale; world values are
// derived through the parents) and the components it owns. User-interface objects also carry a
// rect (anchors, pivot, size) laid out against their parent's rect, as on a phone canvas.
//
// Ownership: a parent owns its children, a scene owns its root objects, an object owns its
// components. Everybody else holds Ref<SceneObject> / Ref<Component>.
//
// An object is "in a scene" once it (or its root) is attached to a scene; only then do its
// components receive lifecycle calls. Objects built detached (templates under construction)
// get their Awake/OnEnable when they are attached, so builders can set every field first.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace ws {

class Component;
class Engine;
struct Scene;

// Layout of a user-interface element inside its parent's rect (the canvas rect at the top).
// The element's pivot sits at: anchor region min + anchor region size * pivot + anchored position,
// where the anchor region is the part of the parent rect between anchorMin and anchorMax. Its
// size is the anchor region's size plus sizeDelta. The object's local position is the anchored
// position.
struct RectLayout {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
};

class SceneObject {
 public:
  explicit SceneObject(std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  // --- identity ---
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  const AliveHandle& Liveness() const { return alive_; }
  // Unique for the process and never reused (engine/Ref.h): compare and order objects by it.
  ObjectId InstanceId() const { return alive_->id; }
  bool IsDestroyed() const { return !alive_->alive; }
  // Survives scene loads (it, or its root, was moved to the persistent scene).
  bool IsPersistent() const;

  // --- activity ---
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  // Activating runs Awake (first time) and OnEnable of the subtree's enabled components, parent
  // first; deactivating runs OnDisable and stops the subtree's routines.
  void SetActive(bool active);
  bool InScene() const { return scene_ != nullptr; }
  Scene* GetScene() const { return scene_; }

  // --- hierarchy ---
  SceneObject* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
  size_t ChildCount() const { return children_.size(); }
  SceneObject* Child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  SceneObject* FindChild(const std::string& name) const;  // direct children only
  SceneObject* FindDescendant(const std::string& name) const;
  // Creates a child; it joins the lifecycle at once if this object is in a scene.
  SceneObject* AddChild(std::string name);
  // Moves this object under `parent` (nullptr: a root of the scene it is in). With
  // keepWorld true the world position, rotation and scale are preserved.
  void SetParent(SceneObject* parent, bool keepWorld = false);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

  // --- components ---
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsComponentDestroyed(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // --- transform (local) ---
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; Touch(); }
  float LocalRotation() const { return localRotation_; }  // degrees about the screen axis
  void SetLocalRotation(float degrees) { localRotation_ = degrees; Touch(); }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; Touch(); }
  void SetLocalScale(float s) { SetLocalScale(Vec3{s, s, s}); }

  // --- transform (world) ---
  Affine LocalToWorld() const;
  Vec3 Position() const;  // world position; z is the sum of local z values
  void SetPosition(Vec3 world);
  float Rotation() const;  // world rotation in degrees
  void SetRotation(float worldDegrees);
  Vec2 LossyScale() const;
  Vec2 TransformPoint(Vec2 local) const { return LocalToWorld().Apply(local); }
  Vec2 InverseTransformPoint(Vec2 world) const { return LocalToWorld().Inverse().Apply(world); }

  // --- user-interface rect ---
  bool HasRect() const { return hasRect_; }
  RectLayout& Rect() { hasRect_ = true; Touch(); return rect_; }
  const RectLayout& RectData() const { return rect_; }
  // Size of this element's rect in its own local units (the parent's rect resolved through
  // the anchors); for objects without a rect, sizeDelta.
  Vec2 RectSize() const;
  // This element's rect in its own local space (pivot at the origin).
  ws::Rect LocalRect() const;
  // Convenience: fixed-size element anchored at a point of the parent (0..1 each way).
  void SetRectAnchored(Vec2 anchor, Vec2 size, Vec2 position = {0, 0}, Vec2 pivot = {0.5f, 0.5f});
  // Stretched over the parent with insets (left, bottom, right, top).
  void SetRectStretched(float left = 0, float bottom = 0, float right = 0, float top = 0);

  // The internals below are for the engine.
  void AttachComponent(std::unique_ptr<Component> c);
  bool IsComponentDestroyed(const Component* c) const;
  std::unique_ptr<SceneObject> DetachChild(SceneObject* child);
  void InsertChild(std::unique_ptr<SceneObject> child, int index = -1);
  void SetSceneRecursive(Scene* scene);
  std::unique_ptr<Component> DetachComponent(Component* c);

 private:
  friend class Engine;
  void Touch() const;

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroying_ = false;
  AliveHandle alive_ = std::make_shared<AliveToken>();
  Scene* scene_ = nullptr;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{};
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
  bool hasRect_ = false;
  RectLayout rect_;
};

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !ActiveInHierarchy() && InScene()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (auto& ch : children_) {
    if (!includeInactive && !ch->activeSelf_) continue;
    if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <typename T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeSelf_) return;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !IsComponentDestroyed(c.get())) out.push_back(t);
  for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace ws
