// The scene's first screen, the level controller's hooks, and the burst effect.
#include "screens/GameManager.h"

#include <algorithm>

#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/EventManager.h"
#include "foundation/Events.h"
#include "foundation/GameConstants.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"
#include "screens/EndScreens.h"
#include "screens/MenuGamePlay.h"
#include "screens/DailyPlay.h"
#include "screens/MenuHome.h"

namespace ws {

void GameManager::Awake() {
  LevelMN::OpenEndScreens() = [] { MenuPreEndGame::Show(); };
  LevelMN::LockPauseButton() = [] { MenuGamePlay::LockBtnPause(); };
  // Persistent, so only this manager going ends its bursts (it removes itself in OnDestroy).
  EventManager::Instance().AddListener<OnTileBurst>({this, &GameManager::HandleTileBurst}, true);
}

void GameManager::OnDestroy() {
  LevelMN::OpenEndScreens() = nullptr;
  LevelMN::LockPauseButton() = nullptr;
  EventManager::Instance().RemoveListener<OnTileBurst>({this, &GameManager::HandleTileBurst});
}

void GameManager::Start() {
  if (openDaily) {
    if (!DailyPlay::Open(*openDaily)) MenuHome::Show();  // why is logged
    return;
  }
  LevelManager* loader = LevelManager::Instance();
  if (openLevel < 0 || !loader || loader->levels.empty()) {
    MenuHome::Show();
    return;
  }
  const int count = static_cast<int>(loader->levels.size());
  int index = std::min(openLevel, count - 1);
  if (index != openLevel)
    Log::Warning("start: there is no level " + std::to_string(openLevel + 1) + " (the game has " +
                 std::to_string(count) + "); starting on level " + std::to_string(count));
  StoreProgressFor(index);
  loader->CleanLevel();
  loader->LoadLevel(loader->levels[static_cast<size_t>(index)]);
  MenuGamePlay::Show(index);
}

// A level opened at start counts as reached: every level up to it becomes playable, so winning
// it unlocks the next one as it does for the newest level picked on the level pages. Progress
// is only ever raised; the level pages open on the page that holds it.
void GameManager::StoreProgressFor(int index) {
  PlayerPrefManager& prefs = PlayerPrefManager::Instance();
  PreferenceStore::Batch batch;
  batch.SetInt(PlayerPrefManager::kSelectedLevelKey, index);
  if (prefs.GetUnlockedLevel() < index)
    batch.SetInt(PlayerPrefManager::kUnlockedLevelKey, index)
        .SetInt(PlayerPrefManager::kSelectedPageKey, index / GameConfigs::level_items_per_page);
  PreferenceStore::Current().Commit(batch);
}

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
