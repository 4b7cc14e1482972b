// The daily puzzle: one generated level per calendar day (the player's local date), the same
// for every player on that date, with its result, the streak and the reward kept in the
// preference store. A daily level is not a numbered level: it never unlocks, selects or
// rates a numbered level.
//
//   DailyDate today = DailyToday();                     // from the services' clock, local time
//   DailyLevelPlan plan = DailyPlan(today);             // seed and difficulty for the generator
//   DailyCompletion done = CompleteDaily(today, taps, seconds, reward, today);
//
// The level of a date comes from the level generator seeded by the date alone (DailyPlan), and
// so do its decoys, starting angles and ice, so the board is the same on every machine with the
// same generator; weekends (Saturday, Sunday) are a
// step harder. Dates from kFirstDailyDate up to today can be played; a past day can be caught
// up and pays once like any day, but only a day solved on its own date counts for the streak.
//
// Stored keys (docs/player-state.md), DATE as YYYY-MM-DD:
//   daily_solved_DATE   int 1 once the day is solved; written with its reward in one batch,
//                       so the reward is paid exactly once per date
//   daily_taps_DATE     int, the fewest taps of that day's solves
//   daily_seconds_DATE  int, the shortest time of that day's solves (whole seconds)
//   daily_on_time_DATE  int 1 when the first solve was on that very date (the streak's days)
//
// The streak is counted from the stored days each time it is asked for: the consecutive days
// solved on time, ending today, or yesterday while today is not solved yet. A missed day breaks
// it; nothing else is stored for it, so it cannot drift from the days themselves.
// Main thread only.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Events.h"

namespace ws {

struct DailyDate {
  int year = 2026, month = 1, day = 1;
  auto operator<=>(const DailyDate&) const = default;
};

// The first day the daily exists; earlier dates are refused.
inline constexpr DailyDate kFirstDailyDate{2026, 1, 1};

// "2026-12-24" exactly (four, two and two digits, a real calendar day from 1970 to 9999).
std::optional<DailyDate> ParseDailyDate(std::string_view text);
std::string FormatDailyDate(const DailyDate& date);
// "Thu 24 Dec", for the screens.
std::string DailyDateLabel(const DailyDate& date);
// Days since 1970-01-01, and back.
int64_t DailyDayNumber(const DailyDate& date);
DailyDate DailyDateOfDay(int64_t dayNumber);
DailyDate AddDays(const DailyDate& date, int days);
// 0 Monday .. 6 Sunday.
int DailyWeekday(const DailyDate& date);
bool DailyIsWeekend(const DailyDate& date);
// The local calendar date at a UTC time (the process's time zone).
DailyDate LocalDateAt(int64_t utcSeconds);
// The local date now, by the services' clock (Services::UtcClock; tests set it).
DailyDate DailyToday();

// Why a date cannot be played today, or empty: before kFirstDailyDate, or after today.
std::string DailyRefusal(const DailyDate& date, const DailyDate& today);

struct DailyLevelPlan {
  uint64_t seed = 0;  // the generator's
  double difficulty = 0;
  // The chances of the board built from the level: its decoys, the tiles' starting angles and
  // the ice blocks. Without it two runs of one date would share only the path.
  uint64_t boardSeed = 0;
};
// Weekdays 0.62, weekends 0.74 (the generator's scale: 0 is 3 x 3 straights, 1 its largest).
inline constexpr double kDailyWeekdayDifficulty = 0.62;
inline constexpr double kDailyWeekendDifficulty = 0.74;
DailyLevelPlan DailyPlan(const DailyDate& date);

struct DailyResult {
  bool solved = false;
  int taps = 0;
  int seconds = 0;
  bool onTime = false;
};
DailyResult LoadDailyResult(const DailyDate& date);

// Consecutive days solved on time up to `today` (see above). The walk back stops at
// kFirstDailyDate.
int DailyStreak(const DailyDate& today);

struct DailyCompletion {
  bool firstSolve = false;  // this solve paid the reward
  OnCurrencyChange coins;   // the change applied (amount 0 on a later solve)
  DailyResult result;       // as stored afterwards
  int streak = 0;           // afterwards
  bool saved = false;       // false when the store could not save it (still held for this run)
};

// A solve of `date` with `taps` and `seconds`, on `today`: the result (the best taps and time
// are kept), and on the date's first solve the reward of `reward` coins, in one store batch;
// then OnCurrencyChange when coins were paid.
DailyCompletion CompleteDaily(const DailyDate& date, int taps, int seconds, int reward, const DailyDate& today);

// Makes the level text of a date (the generator's level for DailyPlan, with its designed
// angles), or nullopt with `error` set. The generator sits above the game's libraries, so the
// program installs it (app/DailyLevel.h) in the current services; unset, no daily can open.
using DailyLevelMaker = std::function<std::optional<std::string>(const DailyDate&, std::string* error)>;
DailyLevelMaker& DailyLevelSource();

// The stored keys of a date.
std::string DailySolvedKey(const DailyDate& date);
std::string DailyTapsKey(const DailyDate& date);
std::string DailySecondsKey(const DailyDate& date);
std::string DailyOnTimeKey(const DailyDate& date);

}  // namespace ws
