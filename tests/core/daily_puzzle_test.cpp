// The daily puzzle's calendar, seed, stored result, reward and streak, on a real store file.
// The clock is the date handed in; "today" moves by passing another one.
#include <gtest/gtest.h>

#include <string>

#include "core/DailyPuzzle.h"
#include "foundation/CurrencySystem.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"
#include "support/GameDataTest.h"

namespace ws {
namespace {

// Dereferences the parser's optional unchecked, so pass only dates that ParseDailyDate accepts;
// texts meant to be refused go to the parser directly.
DailyDate D(const char* text) { return *ParseDailyDate(text); }
int Coins() { return CurrencySystem::GetCurrency(CurrencyType::Currency_Coin); }

TEST(DailyDates, ParseOnlyRealCalendarDaysWrittenInFull) {
  struct Case {
    const char* text;
    bool ok;
  };
  // 2000 is a leap year because 400 divides it, while 1900 is not. 1969-12-31 is a real day but is
  // refused, because accepted dates start at day number 0, 1970-01-01.
  const Case cases[] = {
      {"2026-12-24", true},  {"2028-02-29", true},  {"2000-02-29", true},  {"1970-01-01", true},
      {"2027-02-29", false}, {"1900-02-29", false}, {"2026-04-31", false}, {"2026-13-01", false},
      {"2026-00-10", false}, {"2026-1-05", false},  {"2026-01-5", false},  {" 2026-01-05", false},
      {"2026/01/05", false}, {"2026-01-05x", false}, {"today", false},     {"", false},
      {"1969-12-31", false}, {"2026-0a-05", false},
  };
  for (const Case& c : cases) {
    std::optional<DailyDate> d = ParseDailyDate(c.text);
    EXPECT_EQ(d.has_value(), c.ok) << c.text;
    // Accepted texts must also format back to the same characters, which catches a parser that
    // takes the text but reads a wrong day.
    if (d) {
      EXPECT_EQ(FormatDailyDate(*d), c.text);
    }
  }
}

TEST(DailyDates, DaysCountAcrossMonthsYearsAndLeapDays) {
  EXPECT_EQ(DailyDayNumber(D("1970-01-01")), 0);
  // The difference is 2, not 1, because 29 February 2000 lies between the two dates.
  EXPECT_EQ(DailyDayNumber(D("2000-03-01")) - DailyDayNumber(D("2000-02-28")), 2);
  EXPECT_EQ(FormatDailyDate(AddDays(D("2026-12-31"), 1)), "2027-01-01");
  EXPECT_EQ(FormatDailyDate(AddDays(D("2028-03-01"), -1)), "2028-02-29");
  // Converts both ways around the edges: -1 falls before the first date the parser takes, 59 is
  // 1970-03-01, 10956 is the last day of 1999 and 2932896 is 9999-12-31.
  for (int n : {-1, 0, 59, 10956, 20811, 2932896}) EXPECT_EQ(DailyDayNumber(DailyDateOfDay(n)), n) << n;
  EXPECT_EQ(DailyDateLabel(D("2026-12-24")), "Thu 24 Dec");
  EXPECT_FALSE(DailyIsWeekend(D("2026-12-25")));  // Friday
  EXPECT_TRUE(DailyIsWeekend(D("2026-12-26")));
  EXPECT_TRUE(DailyIsWeekend(D("2026-12-27")));
  EXPECT_FALSE(DailyIsWeekend(D("2026-12-28")));
}

TEST(DailyDates, TheLocalDateFollowsTheTimeZone) {
  // Adding 11 hours below gives 23:00 UTC on the 24th, which at UTC+14 is 13:00 on the 25th, so
  // one instant yields two local dates.
  const int64_t noonUtc = DailyDayNumber(D("2026-12-24")) * 86400 + 12 * 3600;
  const char* saved = std::getenv("TZ");
  // Copied because the setenv calls below may invalidate the pointer getenv returned.
  std::string keep = saved ? saved : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(FormatDailyDate(LocalDateAt(noonUtc + 11 * 3600)), "2026-12-24");
  setenv("TZ", "Pacific/Kiritimati", 1);  // UTC+14: already the next day
  tzset();
  EXPECT_EQ(FormatDailyDate(LocalDateAt(noonUtc + 11 * 3600)), "2026-12-25");
  // Puts the process-wide zone back for later tests; a variable that was unset is removed again,
  // not left empty.
  if (saved) setenv("TZ", keep.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST(DailyDates, EachDateHasItsOwnSeedAndWeekendsAreHarder) {
  EXPECT_EQ(DailyPlan(D("2026-03-04")).seed, DailyPlan(D("2026-03-04")).seed);
  EXPECT_NE(DailyPlan(D("2026-03-04")).seed, DailyPlan(D("2026-03-05")).seed);
  // Same day and month a year apart, so the seed has to depend on the year too.
  EXPECT_NE(DailyPlan(D("2026-03-04")).seed, DailyPlan(D("2027-03-04")).seed);
  EXPECT_GT(DailyPlan(D("2026-12-26")).difficulty, DailyPlan(D("2026-12-25")).difficulty);
  // The second argument is today: the same day and an earlier one in 2026 are let through.
  EXPECT_EQ(DailyRefusal(D("2026-12-24"), D("2026-12-24")), "");
  EXPECT_EQ(DailyRefusal(D("2026-01-01"), D("2026-12-24")), "");
  EXPECT_NE(DailyRefusal(D("2026-12-25"), D("2026-12-24")), "") << "a day to come";
  EXPECT_NE(DailyRefusal(D("2025-12-31"), D("2026-12-24")), "") << "before the first daily";
}

class DailyStoreTest : public GameDataTest {};

TEST_F(DailyStoreTest, ASecondSolvePaysNothingKeepsTheBestAndNeverTouchesTheLevelProgress) {
  PlayerPrefManager::Instance().SetUnlockedLevel(7);
  PlayerPrefManager::Instance().SetSelectedLevel(3);
  const DailyDate day = D("2026-12-24");
  // The arguments are the puzzle's date, taps, seconds, the coin reward and today's date.
  DailyCompletion first = CompleteDaily(day, 20, 95, 250, day);
  EXPECT_TRUE(first.firstSolve);
  EXPECT_TRUE(first.saved);
  EXPECT_EQ(first.coins.amount, 250);
  EXPECT_EQ(Coins(), 250);
  DailyCompletion again = CompleteDaily(day, 14, 120, 250, day);
  EXPECT_FALSE(again.firstSolve);
  EXPECT_EQ(again.coins.amount, 0);
  EXPECT_EQ(Coins(), 250) << "paid once per date";
  // Taps and seconds keep their best separately: 14 comes from the second solve and 95 from the
  // first, so the stored result need not match a single run.
  EXPECT_EQ(again.result.taps, 14);
  EXPECT_EQ(again.result.seconds, 95);
  EXPECT_EQ(PlayerPrefManager::Instance().GetUnlockedLevel(), 7);
  EXPECT_EQ(PlayerPrefManager::Instance().GetSelectedLevel(), 3);
  EXPECT_EQ(CompleteDaily(D("2026-12-23"), 9, 9, 250, day).coins.amount, 250) << "another date pays";
}

TEST_F(DailyStoreTest, TheStreakSurvivesARestartAndBreaksAfterAMissedDay) {
  for (const char* day : {"2026-12-20", "2026-12-21", "2026-12-22"}) CompleteDaily(D(day), 10, 30, 100, D(day));
  EXPECT_EQ(DailyStreak(D("2026-12-22")), 3);
  EXPECT_EQ(DailyStreak(D("2026-12-23")), 3) << "today not solved yet: the streak waits for it";

  // The game closes and starts again on the same file.
  PreferenceStore::SetCurrent(nullptr);
  // The old store is dropped first, so the results below have to come from the file and not from
  // memory.
  PreferenceStore::OpenCurrent(dir.string());
  ASSERT_TRUE(PreferenceStore::Current().IsPersistent());
  EXPECT_EQ(DailyStreak(D("2026-12-23")), 3);
  EXPECT_TRUE(LoadDailyResult(D("2026-12-21")).solved);
  EXPECT_EQ(LoadDailyResult(D("2026-12-21")).taps, 10);
  EXPECT_EQ(CompleteDaily(D("2026-12-23"), 10, 30, 100, D("2026-12-23")).streak, 4);

  // The 25th itself is still open and would be waited for, but the unsolved 24th before it already
  // ends the run.
  EXPECT_EQ(DailyStreak(D("2026-12-25")), 0) << "the 24th was missed";
  // Catching up the missed day later pays but does not mend the streak.
  DailyCompletion late = CompleteDaily(D("2026-12-24"), 10, 30, 100, D("2026-12-25"));
  // A late solve still counts as the date's first, which is what earns the reward; onTime is false
  // because today is past the puzzle's date.
  EXPECT_TRUE(late.firstSolve);
  EXPECT_FALSE(late.result.onTime);
  EXPECT_EQ(DailyStreak(D("2026-12-25")), 0);
  // The 24th is solved by now, but late, so the count restarts at 1 instead of joining the run
  // from the 20th to the 23rd.
  EXPECT_EQ(CompleteDaily(D("2026-12-25"), 10, 30, 100, D("2026-12-25")).streak, 1);
}

}  // namespace
}  // namespace ws
