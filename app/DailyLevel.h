// The daily puzzle's level maker: the level generator's level for a date (core/DailyPuzzle.h's
// seed and difficulty), through the level crawler with the angles that carry the water along
// its path, checked by the game's own level reader. The game installs it at start; tests that
// open a daily install it in their services.
#pragma once

#include <optional>
#include <string>

#include "core/DailyPuzzle.h"

namespace ws {

// The level text of `date`, or nullopt with `error` set. Deterministic: the same date gives the
// same text on every run and machine (for one version of the generator).
std::optional<std::string> MakeDailyLevel(const DailyDate& date, std::string* error);
// Sets DailyLevelSource() of the current services to MakeDailyLevel.
void InstallDailyLevels();

}  // namespace ws
