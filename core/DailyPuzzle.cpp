// The daily puzzle's dates, seed, stored result, streak and reward.
#include "core/DailyPuzzle.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/Services.h"
#include "foundation/CurrencySystem.h"
#include "foundation/EventManager.h"
#include "platform/PreferenceStore.h"

namespace ws {
namespace {

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month must be 1 to 12, since it indexes the table without a check.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

// Reads `count` decimal digits with no length check, so the caller must know the text is long
// enough. On a non-digit it returns false and leaves `out` untouched.
bool Digits(std::string_view s, size_t from, size_t count, int* out) {
  int v = 0;
  for (size_t i = from; i < from + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

// A 64-bit mix (splitmix64's finaliser): neighbouring dates get unrelated seeds.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The longest streak walked back; ten years of days reads ~3,650 values from memory.
constexpr int kMaxStreakWalk = 3660;

}  // namespace

std::optional<DailyDate> ParseDailyDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  DailyDate d;
  if (!Digits(text, 0, 4, &d.year) || !Digits(text, 5, 2, &d.month) || !Digits(text, 8, 2, &d.day)) return std::nullopt;
  // The month range is tested before DaysInMonth, which would otherwise index outside its table.
  // 2026-02-29 fails here because February 2026 has 28 days.
  if (d.year < 1970 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.year, d.month))
    return std::nullopt;
  return d;
}

std::string FormatDailyDate(const DailyDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string DailyDateLabel(const DailyDate& date) {
  static constexpr const char* kWeekdays[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return std::string(kWeekdays[DailyWeekday(date)]) + " " + std::to_string(date.day) + " " + kMonths[date.month - 1];
}

// Days from the civil date (the proleptic Gregorian calendar), after H. Hinnant's algorithm.
int64_t DailyDayNumber(const DailyDate& date) {
  // Years are counted from March, so the leap day is the last day of its year and shifts no later
  // month. January and February belong to the year before: 2026-01-15 gives y 2025 and mp 10.
  const int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  // Division truncates towards zero, so negative years are shifted first to round down: y -1 gives
  // era -1 and yoe 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (date.month + 9) % 12;
  // The fraction yields the days before each month without a table: March (mp 0) gives 0, April
  // 31, May 61.
  const int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. The offset makes 1970-01-01 day 0: era 4 and doe 135080
  // add up to exactly 719468.
  return era * 146097 + doe - 719468;
}

DailyDate DailyDateOfDay(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365, so the last day of a cycle stays in its own
  // year: doe 146096 becomes 145999, which gives yoe 399 and not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp 0 to 9 are March to December; 10 and 11 are January and February, which fall in the next
  // calendar year, hence the added 1 below.
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

DailyDate AddDays(const DailyDate& date, int days) { return DailyDateOfDay(DailyDayNumber(date) + days); }

int DailyWeekday(const DailyDate& date) {
  // 1970-01-01 was a Thursday (3 counting from Monday as 0).
  const int64_t n = DailyDayNumber(date);
  // The remainder of a negative day number can be as low as -6, so 7 is added first. Day -1 gives
  // 9 % 7 = 2, a Wednesday.
  return static_cast<int>(((n % 7) + 7 + 3) % 7);
}

bool DailyIsWeekend(const DailyDate& date) { return DailyWeekday(date) >= 5; }

DailyDate LocalDateAt(int64_t utcSeconds) {
  std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return DailyDateOfDay(utcSeconds / 86400);  // out of range: the UTC day
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

DailyDate DailyToday() {
  std::function<int64_t()> clock = Services::Current().UtcClock();
  // Without an installed clock the system time is used.
  const int64_t now = clock ? clock() : static_cast<int64_t>(std::time(nullptr));
  return LocalDateAt(now);
}

std::string DailyRefusal(const DailyDate& date, const DailyDate& today) {
  if (date < kFirstDailyDate) return "the daily puzzle starts on " + FormatDailyDate(kFirstDailyDate);
  if (date > today) return FormatDailyDate(date) + " has not come yet (today is " + FormatDailyDate(today) + ")";
  return {};
}

DailyLevelPlan DailyPlan(const DailyDate& date) {
  // Packs the date into decimal places, so different dates give different keys: 2026-12-24 becomes
  // 20261224.
  const uint64_t key = static_cast<uint64_t>(date.year) * 10000 + static_cast<uint64_t>(date.month) * 100 +
                       static_cast<uint64_t>(date.day);
  // The level and the board get separate seeds, both derived from the date alone. Changing a
  // constant here or in Mix changes the puzzle of every date.
  const uint64_t seed = Mix(key ^ 0x6461696C79ull /* "daily" */);
  return {seed, DailyIsWeekend(date) ? kDailyWeekendDifficulty : kDailyWeekdayDifficulty,
          Mix(seed ^ 0x626F617264ull /* "board" */)};
}

namespace {
struct DailyHooks {
  DailyLevelMaker maker;
};
}  // namespace

// Returns the slot itself, so assigning to the result installs the maker for the current services.
DailyLevelMaker& DailyLevelSource() { return Services::Current().Slot<DailyHooks>().maker; }

std::string DailySolvedKey(const DailyDate& date) { return "daily_solved_" + FormatDailyDate(date); }
std::string DailyTapsKey(const DailyDate& date) { return "daily_taps_" + FormatDailyDate(date); }
std::string DailySecondsKey(const DailyDate& date) { return "daily_seconds_" + FormatDailyDate(date); }
std::string DailyOnTimeKey(const DailyDate& date) { return "daily_on_time_" + FormatDailyDate(date); }

DailyResult LoadDailyResult(const DailyDate& date) {
  const PreferenceStore& store = PreferenceStore::Current();
  DailyResult r;
  r.solved = store.GetInt(DailySolvedKey(date), 0) != 0;
  // An unsolved day reports zeros and not on time, whatever its other keys hold.
  if (!r.solved) return r;
  r.taps = store.GetInt(DailyTapsKey(date), 0);
  r.seconds = store.GetInt(DailySecondsKey(date), 0);
  r.onTime = store.GetInt(DailyOnTimeKey(date), 0) != 0;
  return r;
}

int DailyStreak(const DailyDate& today) {
  const PreferenceStore& store = PreferenceStore::Current();
  auto counted = [&store](const DailyDate& d) { return store.GetInt(DailyOnTimeKey(d), 0) != 0; };
  // An unsolved today does not end the streak yet. With the 22nd and 23rd solved on time, the 24th
  // shows 2 before its own solve and 3 after it.
  DailyDate day = counted(today) ? today : AddDays(today, -1);
  int streak = 0;
  while (streak < kMaxStreakWalk && day >= kFirstDailyDate && counted(day)) {
    ++streak;
    day = AddDays(day, -1);
  }
  return streak;
}

DailyCompletion CompleteDaily(const DailyDate& date, int taps, int seconds, int reward, const DailyDate& today) {
  DailyCompletion done;
  // Read before the batch is committed; afterwards the solve would no longer look like the first
  // and the old bests would be overwritten.
  const DailyResult before = LoadDailyResult(date);
  taps = std::max(0, taps);
  seconds = std::max(0, seconds);
  done.firstSolve = !before.solved;
  done.result.solved = true;
  // Taps and time are kept as separate bests, possibly from different solves: 40 taps in 90 s
  // followed by 35 taps in 100 s stores 35 and 90.
  done.result.taps = before.solved ? std::min(before.taps, taps) : taps;
  done.result.seconds = before.solved ? std::min(before.seconds, seconds) : seconds;
  // Only the first solve decides this, so replaying a day that was caught up late cannot add it to
  // the streak.
  done.result.onTime = before.solved ? before.onTime : date == today;

  PreferenceStore::Batch batch;
  batch.SetInt(DailySolvedKey(date), 1).SetInt(DailyTapsKey(date), done.result.taps)
      .SetInt(DailySecondsKey(date), done.result.seconds);
  if (done.result.onTime) batch.SetInt(DailyOnTimeKey(date), 1);
  // The reward joins the batch that marks the day solved, so both go to the store in one commit.
  if (done.firstSolve) done.coins = CurrencySystem::AddToBatch(batch, CurrencyType::Currency_Coin, reward);
  done.saved = PreferenceStore::Current().Commit(batch);
  // Counted after the commit so that this solve is included.
  done.streak = DailyStreak(today);
  if (done.firstSolve) EventManager::Instance().TriggerEvent(done.coins);
  return done;
}

}  // namespace ws
