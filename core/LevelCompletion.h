// What a solved level earns, stored as one unit: the unlock of the next level (when the solved
// one was the newest), the level-selection page of the furthest level, the level's coins and its
// stars (when better than the stored best) go into the store in one transaction, so a killed
// process or a power cut keeps all of them or none -- never a level unlocked but unpaid. The
// coin event is raised after the commit, so its handlers read the new balance.
//
//   LevelCompletion done = CompleteSelectedLevel(reward, LevelScore::Current()->Stars());
//   label->SetText(LabelCurrency::FormatGrouped(done.coins.amount));
//
// Every solved level pays, replays included; a replay of an older level unlocks nothing and
// never lowers its stars. Main thread only.
#pragma once

#include "foundation/Events.h"

namespace ws {

struct LevelCompletion {
  int unlockedLevel = 0;  // index of the highest unlocked level afterwards
  int selectedPage = 0;   // the level-selection page stored with it
  OnCurrencyChange coins;  // the coin change applied (and raised)
  int stars = 0;           // earned this time (0: not rated)
  int bestStars = 0;       // the level's best afterwards, as stored
  bool saved = false;      // false when the store could not save it (still held for this run)
};

// Completes the selected level with `reward` coins and `stars` (0 to 3; 0 rates nothing): one
// store batch, then OnCurrencyChange.
LevelCompletion CompleteSelectedLevel(int reward, int stars = 0);

}  // namespace ws
