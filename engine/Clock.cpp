// Local clock; a test's "now" comes from the current services.
#include "engine/Clock.h"

#include <ctime>

#include "engine/Services.h"

namespace ws {
namespace {
// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, which puts the leap day last.
  y -= m <= 2;
  // Subtracting 399 makes the division round down for negative years: -1 falls in era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March: 1 March gives 0, 1 April gives 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 146097 days; the offset makes 1970-01-01 come out as 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
}  // namespace

int64_t Clock::NowUtcSeconds() {
  if (std::function<int64_t()> now = Services::Current().UtcClock()) return now();
  return static_cast<int64_t>(std::time(nullptr));
}

int64_t Clock::NowLocalSeconds() {
  std::time_t t = static_cast<std::time_t>(NowUtcSeconds());
  std::tm local{};
  localtime_r(&t, &local);
  // The local fields are counted as if they were UTC: at UTC second 0, a zone two hours ahead
  // gives 7200.
  return LocalSecondsFor(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                         local.tm_sec);
}

int64_t Clock::LocalSecondsFor(int year, int month, int day, int hour, int minute, int second) {
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
         minute * 60 + second;
}

void Clock::SetNowForTests(std::function<int64_t()> utcNow) { Services::Current().SetUtcClock(std::move(utcNow)); }

}  // namespace ws
