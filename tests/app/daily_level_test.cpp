// The daily puzzle's level of a date: made by the generator, the same on every run, different
// between dates, solvable, and `wellspring --daily DATE` as real child processes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

#include "app/DailyLevel.h"
#include "content/LevelSolver.h"
#include "core/LevelData.h"
#include "support/TestServices.h"

namespace ws {
namespace {

// Tests the daily puzzle from both ends. MakeDailyLevel is called directly to compare level texts
// and solve them, and the built game is run with --daily to compare what it logs. Game returns a
// run's exit code and output, and DailyLine cuts out the part that identifies the level, so runs
// can be compared without the rest of the log.
struct GameRun {
  int code = -1;
  std::string output;
};

GameRun Game(const std::string& args) {
  GameRun run;
  const std::string data = (TestDataDir() / "data").string();
  // The quotes keep a data path with spaces in one piece for the shell.
  const std::string line = std::string(WELLSPRING_GAME_BINARY) + " --headless --frames 150 --seed 5 --data-dir '" + data +
                           "' " + args + " 2>&1";
  std::FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// "daily: 2026-03-07 (weekend), level 0123456789abcdef" from a run's log.
std::string DailyLine(const std::string& output) {
  std::smatch m;
  // Static, so the pattern is compiled once and reused by later calls.
  static const std::regex line("daily: [0-9-]+( \\(weekend\\))?, level [0-9a-f]{16}");
  return std::regex_search(output, m, line) ? m.str() : "";
}

TEST(DailyLevel, TwoFixedDatesAreEachTheSameEveryTimeAndDifferFromEachOther) {
  const DailyDate weekday = *ParseDailyDate("2026-03-04"), weekend = *ParseDailyDate("2026-03-07");
  std::string error;
  std::optional<std::string> a1 = MakeDailyLevel(weekday, &error);
  ASSERT_TRUE(a1) << error;
  // Making the weekday twice in one process would reveal state carried over from the first call.
  std::optional<std::string> a2 = MakeDailyLevel(weekday, &error);
  std::optional<std::string> b = MakeDailyLevel(weekend, &error);
  ASSERT_TRUE(a2 && b) << error;
  EXPECT_EQ(*a1, *a2);
  EXPECT_NE(*a1, *b);
  for (const std::string* text : {&*a1, &*b}) {
    auto level = ParseLevel(*text);
    ASSERT_TRUE(level.ok()) << level.error();
    // Two separate claims: some way of turning the tiles solves the level, and the designed angles
    // are such a way.
    EXPECT_TRUE(SolveLevel(level.value()).solvable);
    EXPECT_TRUE(WalkDesigned(level.value()).reachesGoal) << "its designed angles carry the water";
  }
}

TEST(DailyLevel, TheCommandLineOpensADayUpToTodayTheSameOnEveryRun) {
  // All three runs use the same seed, so a different level has to come from the date.
  GameRun first = Game("--daily 2026-01-01"), second = Game("--daily 2026-01-01"), other = Game("--daily 2026-01-03");
  ASSERT_EQ(first.code, 0) << first.output;
  ASSERT_EQ(other.code, 0) << other.output;
  const std::string line = DailyLine(first.output);
  // Without this check, two runs that logged no level would compare as equal.
  ASSERT_FALSE(line.empty()) << first.output;
  EXPECT_EQ(DailyLine(second.output), line);
  const std::string weekend = DailyLine(other.output);
  EXPECT_NE(weekend.find("(weekend)"), std::string::npos) << weekend;
  // Only the last 16 characters, the level's hex digits, are compared; the full lines would differ
  // by their dates alone.
  EXPECT_NE(weekend.substr(weekend.size() - 16), line.substr(line.size() - 16));

  struct Refused {
    const char* args;
    const char* says;
  };
  // 2026-02-30 has the right shape but is no real day, so the calendar must be checked as well as
  // the format.
  for (const Refused& r : {Refused{"--daily 2999-01-01", "has not come yet"},
                           Refused{"--daily 2025-06-01", "the daily puzzle starts on 2026-01-01"},
                           Refused{"--daily 2026-02-30", "--daily needs a date as YYYY-MM-DD"},
                           Refused{"--daily 2026-01-01 --level 3", "give one"}}) {
    GameRun run = Game(r.args);
    EXPECT_EQ(run.code, 2) << r.args;
    EXPECT_NE(run.output.find(r.says), std::string::npos) << r.args << "\n" << run.output;
  }
}

}  // namespace
}  // namespace ws
