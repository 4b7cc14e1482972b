// Time stamps through the engine's local clock, and duration texts.
#include "foundation/GameUtilitiesHelper.h"

#include <cstdio>

#include "engine/Clock.h"

namespace ws {

int GameUtilitiesHelper::GetCurrentTimeStamp() const { return static_cast<int>(Clock::NowLocalSeconds()); }

int GameUtilitiesHelper::GetTimeStamp(const LocalDateTime& date) const {
  return static_cast<int>(
      Clock::LocalSecondsFor(date.year, date.month, date.day, date.hour, date.minute, date.second));
}

std::string GameUtilitiesHelper::GetTextTime(int times) const {
  // Takes off the largest unit first: 93784 leaves d = 1, h = 2, r = 184, then m = 3, s = 4,
  // giving "1d, 02:03:04".
  const int d = times / 86400;
  const int h = (times - d * 86400) / 3600;
  const int r = times - d * 86400 - h * 3600;
  const int m = r / 60;
  const int s = r - m * 60;
  char text[48];
  // Leading units that are zero are left out: 59 gives "00:59", 3600 gives "01:00:00". Once days
  // appear, hours are printed even when zero.
  if (d > 0)
    std::snprintf(text, sizeof text, "%dd, %02d:%02d:%02d", d, h, m, s);
  else if (h > 0)
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
  else
    std::snprintf(text, sizeof text, "%02d:%02d", m, s);
  return text;
}

}  // namespace ws
