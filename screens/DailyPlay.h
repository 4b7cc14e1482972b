// The daily puzzle on the board (core/DailyPuzzle.h): opening a date's level, restarting it,
// and what its solve stores. While a daily is on the board the in-level screen shows its date,
// the pause popup's restart and the end popup's replay load it again, the end popup's next
// goes home, and the pre-end screen stores the daily result instead of a numbered level's
// progress. Any numbered level shown ends the daily (MenuGamePlay::Show).
//
//   DailyPlay::Open(DailyToday());   // home's Daily entry; `wellspring --daily DATE`
//
// Main thread only; the session is the current services'.
#pragma once

#include <optional>

#include "core/DailyPuzzle.h"

namespace ws {

class DailyPlay {
 public:
  // The date on the board, if a daily is being played.
  static std::optional<DailyDate> Playing();
  // Makes and loads the date's level and shows the in-level screen for it. False, with the
  // reason logged and nothing changed, when the date cannot be played today or its level cannot
  // be made.
  static bool Open(const DailyDate& date);
  // Loads the daily on the board again from its start; false when no daily is being played.
  static bool Restart();
  // A numbered level takes the board.
  static void End();
  // The solve of the daily on the board with `reward` coins (paid once per date): taps from the
  // level's count, time since the level was loaded.
  static std::optional<DailyCompletion> Complete(int reward);
  // "12 taps, 0:48 - streak 3 days".
  static std::string ResultText(const DailyCompletion& done);
};

}  // namespace ws
