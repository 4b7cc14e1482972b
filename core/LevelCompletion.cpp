// A solved level's unlock, page and coins in one store batch.
#include "core/LevelCompletion.h"

#include "foundation/CurrencySystem.h"
#include "foundation/EventManager.h"
#include "foundation/GameConstants.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"

namespace ws {

LevelCompletion CompleteSelectedLevel(int reward) {
  PlayerPrefManager& prefs = PlayerPrefManager::Instance();
  LevelCompletion done;
  const int unlocked = prefs.GetUnlockedLevel();
  done.unlockedLevel = prefs.GetSelectedLevel() >= unlocked ? unlocked + 1 : unlocked;  // a replay unlocks nothing
  done.selectedPage = done.unlockedLevel / GameConfigs::level_items_per_page;

  PreferenceStore::Batch batch;
  if (done.unlockedLevel != unlocked) batch.SetInt(PlayerPrefManager::kUnlockedLevelKey, done.unlockedLevel);
  batch.SetInt(PlayerPrefManager::kSelectedPageKey, done.selectedPage);
  done.coins = CurrencySystem::AddToBatch(batch, CurrencyType::Currency_Coin, reward);
  done.saved = PreferenceStore::Current().Commit(batch);
  EventManager::Instance().TriggerEvent(done.coins);
  return done;
}

}  // namespace ws
