// Operations on a scene object's direct children.
#pragma once

#include "engine/SceneObject.h"

namespace ws {

struct SceneObjectExtension {
  // Sets the layer of `parent` and, with includeChild, of its direct children (one level only).
  static void SetLayer(SceneObject& parent, int layer, bool includeChild);
  // Destroys every direct child at once. The children are collected first, so destruction
  // hooks that add or remove siblings never disturb the walk.
  static void RemoveAllChild(SceneObject& parent);
  // Sets the active state of every direct child.
  // Kept from the design; nothing calls it yet.
  static void SetActiveAllChild(SceneObject& parent, bool enable);
};

}  // namespace ws
