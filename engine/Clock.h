// The local clock, injectable so tests can set "now". Seconds are counted from 1970-01-01 00:00
// in local time (the device's wall clock as its owner reads it, not UTC).
#pragma once

#include <cstdint>
#include <functional>

namespace ws {

class Clock {
 public:
  // Whole seconds since 1970-01-01 00:00 local time, now.
  static int64_t NowLocalSeconds();
  // Seconds since the epoch in UTC (real time), now.
  static int64_t NowUtcSeconds();
  // Tests: replace the UTC "now" of the current services (local seconds follow it through the
  // time zone); the next services start on the system clock again. An empty function restores
  // it sooner.
  static void SetNowForTests(std::function<int64_t()> utcNow);
  // Local seconds for a given local calendar date and time.
  static int64_t LocalSecondsFor(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
};

}  // namespace ws
