// The burst effect where a tile goes away.
#include "core/GameManager.h"

#include "engine/Engine.h"

namespace ws {

void GameManager::CreatePipeExp(Vec2 position) {
  if (pipeExpTemplate.empty()) return;
  Engine& e = Engine::Current();
  SceneObject* fx = e.Instantiate(pipeExpTemplate);
  if (!fx) return;
  fx->SetPosition({position.x, position.y, 0});
  Ref<SceneObject> ref(fx);
  Tweens::Delay(1.0f, [ref] {
    if (ref) Engine::Current().Destroy(ref.Get());
  }, fx->Liveness());
}

}  // namespace ws
