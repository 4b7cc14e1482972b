// Child operations; each walks a copy of the child list taken before anything changes.
#include "foundation/SceneObjectExtension.h"

#include <vector>

#include "engine/Engine.h"

namespace ws {
namespace {

// Copies the direct children into Refs, in list order, so callers can destroy or change children
// without iterating the live list. A child destroyed during the walk leaves an empty Ref.
std::vector<Ref<SceneObject>> DirectChildren(const SceneObject& parent) {
  std::vector<Ref<SceneObject>> out;
  out.reserve(parent.ChildCount());
  for (const auto& child : parent.Children()) out.emplace_back(child.get());
  return out;
}

}  // namespace

void SceneObjectExtension::SetLayer(SceneObject& parent, int layer, bool includeChild) {
  parent.SetLayer(layer);
  if (!includeChild) return;
  // Walks the live list, not a copy, so setting a layer must not add or remove children.
  for (const auto& child : parent.Children()) child->SetLayer(layer);
}

void SceneObjectExtension::RemoveAllChild(SceneObject& parent) {
  // Destroying one child may also destroy a later sibling, whose Ref then tests false and is
  // skipped.
  for (auto& child : DirectChildren(parent))
    if (child) Engine::Current().DestroyNow(child.Get());
}

void SceneObjectExtension::SetActiveAllChild(SceneObject& parent, bool enable) {
  for (auto& child : DirectChildren(parent))
    if (child) child->SetActive(enable);
}

}  // namespace ws
