// The player's progress in the preference store: the selected level and page, the highest
// unlocked level, each level's best stars, whether the player rated the game and how many
// levels they started. Nothing
// is cached here: every read asks the store and every write goes straight through to it.
//
//   PlayerPrefManager::Instance().SelectedLevel = 4;          // or SetSelectedLevel(4)
//   int unlocked = PlayerPrefManager::Instance().UnlockedLevel;  // or GetUnlockedLevel()
//   if (!PlayerPrefManager::IsRated()) ...
//
// This header also holds the table of every key the game stores, with its type and the value a
// fresh installation reads. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Singleton.h"

namespace ws {

// ---------------------------------------------------------------------------------------------
// Every stored key

enum class PrefType { Int, Float, String };

struct StoredKey {
  const char* key;
  PrefType type;
  // The value read when the key is absent, as text ("0", "1", "" ...); nullptr for the one key
  // whose presence alone matters.
  const char* whenAbsent;
  const char* owner;  // who writes it
};

inline constexpr StoredKey kStoredKeys[] = {
    {"selected_level", PrefType::Int, "0", "level selection, next-level action"},
    {"selected_page", PrefType::Int, "0", "level selection, end-of-level flow"},
    {"unlocked_level", PrefType::Int, "0", "end-of-level flow"},
    {"rated", PrefType::Int, "0", "rate button (1); above 0 means rated"},
    {"played_times", PrefType::Int, "0", "game features, +1 per level start"},
    {"Currency_Coin", PrefType::Int, "0", "CurrencySystem"},
    {"Currency_Diamond", PrefType::Int, "0", "unused"},
    {"music_volume", PrefType::Float, "1", "sound manager, 0..1"},
    {"sound_volume", PrefType::Float, "1", "sound manager, 0..1"},
    {"fullscreen", PrefType::Int, "0", "settings popup (1 = fullscreen); read when the window opens"},
    {"pipe_bought_keys", PrefType::String, "", "pipe-skin manager, JSON array of keys"},
    {"current_select_pipe_key", PrefType::String, "0", "pipe-skin manager"},
    {"background_bought_keys", PrefType::String, "", "background manager, JSON array of keys"},
    {"current_select_background_key", PrefType::String, "0", "background manager"},
    // The text of an owned list that could not be read, kept as found ("_2", "_3", ... when
    // an earlier one is already kept); nothing reads it back but a person mending the file.
    {"pipe_bought_keys_unreadable", PrefType::String, "", "pipe-skin manager, once per unreadable list"},
    {"background_bought_keys_unreadable", PrefType::String, "", "background manager, once per unreadable list"},
    {"disable_ads", PrefType::Int, "0", "ad manager DisableAllAds (1); above 0 means off"},
    {"remote_cofig_key", PrefType::String, "", "ModulePlayerPrefManager: the settings cache"},
    {"remote_config_last_time", PrefType::Int, "0", "ModulePlayerPrefManager: local time stamp of the cache"},
    {"verion_actived", PrefType::Int, nullptr, "remote settings (1); only its presence matters"},
    // One key per rated level: "level_stars_0" is level 1.
    {"level_stars_<index>", PrefType::Int, "0", "end-of-level flow: the level's best stars, 1..3; never lowered"},
    {"ice_tip_shown", PrefType::Int, "0", "in-level tips (1): the first ice block's caption was shown"},
};

// ---------------------------------------------------------------------------------------------
// Progress

// A stored int read and written like a field: converting calls the owner's getter, assigning
// calls its setter. It holds nothing but its owner.
template <typename Owner, int (Owner::*Get)() const, void (Owner::*Set)(int)>
class IntProperty {
 public:
  explicit IntProperty(Owner* owner) : owner_(owner) {}
  IntProperty(const IntProperty&) = delete;
  operator int() const { return (owner_->*Get)(); }  // NOLINT: implicit, reads like a field
  IntProperty& operator=(int value) {
    (owner_->*Set)(value);
    return *this;
  }
  IntProperty& operator=(const IntProperty& other) { return *this = static_cast<int>(other); }

 private:
  Owner* owner_;
};

class PlayerPrefManager : public Singleton<PlayerPrefManager> {
 public:
  static constexpr const char* kSelectedLevelKey = "selected_level";
  static constexpr const char* kSelectedPageKey = "selected_page";
  static constexpr const char* kUnlockedLevelKey = "unlocked_level";
  static constexpr const char* kRatedKey = "rated";
  static constexpr const char* kPlayedTimesKey = "played_times";
  static constexpr const char* kIceTipShownKey = "ice_tip_shown";

  // "level_stars_4" for level index 4 (level 5).
  static std::string LevelStarsKey(int levelIndex);
  // The best stars stored for a level: 0 when never rated, kept within 0..3 whatever is stored.
  static int GetLevelStars(int levelIndex);

  // Index (from 0) of the level to play.
  int GetSelectedLevel() const;
  void SetSelectedLevel(int level);
  // Index (from 0) of the level-selection page to show.
  int GetSelectedPage() const;
  void SetSelectedPage(int page);
  // Index (from 0) of the highest unlocked level; every level up to it is playable.
  int GetUnlockedLevel() const;
  void SetUnlockedLevel(int number);

  IntProperty<PlayerPrefManager, &PlayerPrefManager::GetSelectedLevel, &PlayerPrefManager::SetSelectedLevel> SelectedLevel{this};
  // SelectedPage and UnlockedLevel are kept from the design; the game calls their getters instead.
  IntProperty<PlayerPrefManager, &PlayerPrefManager::GetSelectedPage, &PlayerPrefManager::SetSelectedPage> SelectedPage{this};
  IntProperty<PlayerPrefManager, &PlayerPrefManager::GetUnlockedLevel, &PlayerPrefManager::SetUnlockedLevel> UnlockedLevel{this};

  // Stores 1 under "rated".
  static void SetRated();
  // True when the stored "rated" value is above 0.
  static bool IsRated();
  // Stores GetPlayedTimes() + 1 under "played_times".
  // Kept from the design; nothing calls it yet.
  static void AddPlayedTimes();
  // The stored count of level starts, 0 when absent.
  static int GetPlayedTimes();
};

}  // namespace ws
