// The level editor's live check: the designed record solved by the same solver as
// `wellspring check-levels`, with the path length and the fewest taps, or in plain words why the
// design cannot be solved yet (a missing valve or goal first, then where the water stops).
#pragma once

#include <string>

#include "core/LevelData.h"

namespace ws {

struct DesignCheck {
  bool solvable = false;
  int path = 0;         // tiles between valve and goal on the fewest-taps solution
  int taps = 0;         // quarter turns from the designed angles
  bool tapsProven = true;
  bool designedSolves = false;  // the angles as placed already carry the water to the goal
  std::string why;      // for an unsolvable design
  bool budgetRanOut = false;  // the search stopped at maxSteps before it knew
};

// The default budget is check-levels', so the panel and the command agree. A smaller one
// answers a typical board at once (the shipped ones take at most about sixty steps) and says
// when it ran out, so the caller can search on with the full budget off the frame.
DesignCheck CheckDesign(const LevelDataModel& level, long long maxSteps = 2'000'000);
// One or two lines for the panel.
std::string DescribeCheck(const DesignCheck& check);

}  // namespace ws
