// Stars for a solved level, earned by how few taps it took.
//
// The measure is the fewest taps that solve the board as it was scrambled at the level's start
// (each tile's quarter turns to an angle that carries the water, minimised over every way the
// water can reach the goal). The level checker finds it; content installs it as
// `LevelScore::FewestTaps()`, since the checker reads the tile geometry table that lives there.
//
//   3 stars   at or under the fewest taps
//   2 stars   within the margin above it: max(2, fewest / 2) more taps
//   1 star    any other solve
//
// A tap is a quarter turn the player made on any tile (decoys included) during the level. The
// best result per level is stored under "level_stars_<index>" (index from 0, as
// "selected_level"; PlayerPrefManager::GetLevelStars), written with the level's unlock, page
// and coins (LevelCompletion.h); a replay never lowers it. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/LevelData.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "foundation/Events.h"

namespace ws {

inline constexpr int kMaxStars = 3;

// Taps above the fewest that still earn two stars.
int StarMargin(int fewest);
// 1..3 for `taps` against `fewest`; a board whose fewest is unknown (negative) earns 3.
int StarsForTaps(int taps, int fewest);

// A solving plan from given tile angles: how many taps, and the angle each node ends at.
struct TapPlan {
  bool solvable = false;
  int taps = 0;
  std::vector<int> angles;  // one per node; equal to the given angle where no tap is needed
};

// Counts the taps of the level being played and finds its fewest taps from the scramble. It sits
// on the in-level screen; a level start (OnGameStart, or the screen shown for a level) begins a
// new count, and the scrambled board is read on the first frame all its tiles have started (they
// scramble in their first frame, after the level's start event).
class LevelScore : public Component {
 public:
  // The checker's search, from one angle per node of the level. Unset: no fewest (3 stars).
  // Content installs it in the current services when it registers.
  using TapSearch = std::function<TapPlan(const LevelDataModel&, const std::vector<int>&)>;
  static TapSearch& FewestTaps();

  // The score of the level on screen, if any.
  static LevelScore* Current();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void BeginLevel();
  int Taps() const { return taps_; }
  // -1 until known (or when the board could not be solved).
  int Fewest() const { return fewest_; }
  int Stars() const { return StarsForTaps(taps_, fewest_); }

  // The tiles' angles now, one per node of the loaded level (a tile in mid-turn counts at the
  // angle it turns from); empty when a tile of the level is missing or has not started.
  static std::vector<int> BoardAngles();

  void HandleGameStart(const OnGameStart&) { BeginLevel(); }
  void HandleRotated(const OnRotatedPipe&) { ++taps_; }

 private:
  int taps_ = 0;
  int fewest_ = -1;
  bool readPending_ = false;
  static inline Ref<LevelScore> current_;
};

}  // namespace ws
