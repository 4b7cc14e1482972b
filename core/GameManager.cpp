// The scene's first screen, the level controller's hooks, and the burst effect.
#include "core/GameManager.h"

#include <algorithm>

#include "core/EndScreens.h"
#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "core/MenuGamePlay.h"
#include "engine/Engine.h"
#include "foundation/PlayerPrefManager.h"
#include "screens/MenuHome.h"

namespace ws {

void GameManager::Awake() {
  // The hooks are static and capture nothing, so they hold no pointer to this manager; OnDestroy
  // clears them.
  LevelMN::OpenEndScreens = [] { MenuPreEndGame::Show(); };
  LevelMN::LockPauseButton = [] { MenuGamePlay::LockBtnPause(); };
}

void GameManager::OnDestroy() {
  LevelMN::OpenEndScreens = nullptr;
  LevelMN::LockPauseButton = nullptr;
}

void GameManager::Start() {
  LevelManager* loader = LevelManager::Instance();
  // A negative openLevel leads to the home screen, as does having no levels. This also protects
  // the clamp below, whose upper bound would be -1 for an empty list.
  if (openLevel < 0 || !loader || loader->levels.empty()) {
    MenuHome::Show();
    return;
  }
  // Too high an index opens the last level: 12 with 10 levels becomes 9.
  int index = std::clamp(openLevel, 0, static_cast<int>(loader->levels.size()) - 1);
  PlayerPrefManager::Instance().SetSelectedLevel(index);
  loader->CleanLevel();
  loader->LoadLevel(loader->levels[static_cast<size_t>(index)]);
  MenuGamePlay::Show(index);
}

void GameManager::CreatePipeExp(Vec2 position) {
  if (pipeExpTemplate.empty()) return;
  Engine& e = Engine::Current();
  SceneObject* fx = e.Instantiate(pipeExpTemplate);
  if (!fx) return;
  fx->SetPosition({position.x, position.y, 0});
  // The effect may be gone before the second is up, so the callback checks a Ref, not a raw
  // pointer.
  Ref<SceneObject> ref(fx);
  Tweens::Delay(1.0f, [ref] {
    if (ref) Engine::Current().Destroy(ref.Get());
  }, fx->Liveness());
}

}  // namespace ws
