// The progress record over the preference store.
#include "foundation/PlayerPrefManager.h"

#include <algorithm>

#include "platform/PreferenceStore.h"

namespace ws {

int PlayerPrefManager::GetSelectedLevel() const { return PreferenceStore::Current().GetInt(kSelectedLevelKey, 0); }
void PlayerPrefManager::SetSelectedLevel(int level) { PreferenceStore::Current().SetInt(kSelectedLevelKey, level); }

int PlayerPrefManager::GetSelectedPage() const { return PreferenceStore::Current().GetInt(kSelectedPageKey, 0); }
void PlayerPrefManager::SetSelectedPage(int page) { PreferenceStore::Current().SetInt(kSelectedPageKey, page); }

// Reads 0 until something is stored, and returns the number as saved, with no range check in
// either direction.
int PlayerPrefManager::GetUnlockedLevel() const { return PreferenceStore::Current().GetInt(kUnlockedLevelKey, 0); }
void PlayerPrefManager::SetUnlockedLevel(int number) { PreferenceStore::Current().SetInt(kUnlockedLevelKey, number); }

// Each level has its own record: index 12 is kept under "level_stars_12". Changing this format
// would orphan the stars already saved.
std::string PlayerPrefManager::LevelStarsKey(int levelIndex) { return "level_stars_" + std::to_string(levelIndex); }
int PlayerPrefManager::GetLevelStars(int levelIndex) {
  // Limits what is read, not what is stored: a saved 7 reads as 3, a saved -1 as 0, and a level
  // without a record as 0.
  return std::clamp(static_cast<int>(PreferenceStore::Current().GetInt(LevelStarsKey(levelIndex), 0)), 0, 3);
}

void PlayerPrefManager::SetRated() { PreferenceStore::Current().SetInt(kRatedKey, 1); }
bool PlayerPrefManager::IsRated() { return PreferenceStore::Current().GetInt(kRatedKey, 0) > 0; }

// Reads the count and writes it back one higher, so the first call on an empty store saves 1.
void PlayerPrefManager::AddPlayedTimes() { PreferenceStore::Current().SetInt(kPlayedTimesKey, GetPlayedTimes() + 1); }
int PlayerPrefManager::GetPlayedTimes() { return PreferenceStore::Current().GetInt(kPlayedTimesKey, 0); }

}  // namespace ws
