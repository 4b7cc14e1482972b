// A solved level's unlock, page, coins and stars in one store batch.
#include "core/LevelCompletion.h"

#include <algorithm>

#include "core/LevelStars.h"

#include "foundation/CurrencySystem.h"
#include "foundation/EventManager.h"
#include "foundation/GameConstants.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"

namespace ws {

// Reads the stored progress, works out the new values in the result, then queues them in one
// batch, so nothing reaches the store before Commit.
LevelCompletion CompleteSelectedLevel(int reward, int stars) {
  PlayerPrefManager& prefs = PlayerPrefManager::Instance();
  LevelCompletion done;
  const int selected = prefs.GetSelectedLevel();
  const int unlocked = prefs.GetUnlockedLevel();
  // Counts on from unlocked, not from selected: with 7 unlocked, solving 7 gives 8 and solving 3
  // leaves 7.
  done.unlockedLevel = selected >= unlocked ? unlocked + 1 : unlocked;  // a replay unlocks nothing
  done.selectedPage = done.unlockedLevel / GameConfigs::level_items_per_page;
  done.stars = std::clamp(stars, 0, kMaxStars);
  const int before = PlayerPrefManager::GetLevelStars(selected);
  // With a stored best of 2, earning 3 writes 3; earning 1 writes no star entry, yet done.stars
  // still reports 1.
  done.bestStars = std::max(before, done.stars);

  PreferenceStore::Batch batch;
  if (done.unlockedLevel != unlocked) batch.SetInt(PlayerPrefManager::kUnlockedLevelKey, done.unlockedLevel);
  batch.SetInt(PlayerPrefManager::kSelectedPageKey, done.selectedPage);
  if (done.bestStars != before) batch.SetInt(PlayerPrefManager::LevelStarsKey(selected), done.bestStars);  // the best stays
  done.coins = CurrencySystem::AddToBatch(batch, CurrencyType::Currency_Coin, reward);
  done.saved = PreferenceStore::Current().Commit(batch);
  // Raised whatever Commit returned, so listeners hear of the coins even when done.saved is false.
  EventManager::Instance().TriggerEvent(done.coins);
  return done;
}

}  // namespace ws
