// Shuffle seeding and the layer walk.
#include "foundation/ZQ_Extensions.h"

#include "engine/Engine.h"

namespace ws {

uint64_t ZQ_Extensions::ShuffleSeed() {
  if (Engine::HasCurrent()) return Engine::Current().Rng().Generator()();
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

void ZQ_Extensions::SetLayer(SceneObject& object, int layer, int ignoreLayer) {
  object.SetLayer(layer);
  // Passing -1 down ends the exception after one level: with ignoreLayer 3, a direct child on 3
  // keeps its subtree untouched, but a grandchild on 3 is changed.
  for (const auto& child : object.Children())
    if (!child->IsDestroyed() && child->Layer() != ignoreLayer) SetLayer(*child, layer, -1);
}

}  // namespace ws
