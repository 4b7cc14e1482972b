// wellspring check-levels: every level file of a folder parsed as the game parses it and solved
// over the turns of its tiles, one report line per file, then a summary. Exit 1 when any level
// cannot be read or solved.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/Subcommands.h"
#include "content/LevelSolver.h"

namespace ws {
namespace {

constexpr size_t kMaxLevelBytes = 1 << 20;  // the loader skips larger files too

// One file's report line; false when the level is not solvable.
bool CheckOne(const std::filesystem::path& file, std::string* line) {
  const std::string name = file.filename().string();
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) {
    *line = name + ": unsolvable: cannot be read";
    return false;
  }
  if (text.str().size() > kMaxLevelBytes) {
    *line = name + ": unsolvable: larger than 1 MiB";
    return false;
  }
  LevelParseResult parsed = ParseLevel(text.str());
  if (!parsed.ok()) {
    *line = name + ": unsolvable: not loaded (" + parsed.error + ")";
    return false;
  }
  const LevelDataModel& level = *parsed.level;
  const std::string size = std::to_string(level.totalRows) + "x" + std::to_string(level.totalColumns);
  LevelSolution solution = SolveLevel(level);
  if (!solution.solvable) {
    *line = name + ": unsolvable: " + solution.problem + "; " + size;
    return false;
  }
  // The path reported is the one the fewest taps lead to (the designed one, when it solves).
  TapCount taps = MinimumTaps(level);
  LevelWalk walk = WalkLevel(level, taps.solvable ? taps.angles : solution.angles);
  LevelWalk designed = WalkDesigned(level);
  *line = name + ": solvable; " + size + "; path " + std::to_string(walk.cells.size() - 2) + "; min taps " +
          (taps.proven ? "" : "<= ") + std::to_string(taps.taps) + "; " +
          (designed.reachesGoal ? "designed angles solve it" : "designed angles do not solve it (" + designed.stop + ")");
  return true;
}

}  // namespace

int RunCheckLevels(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].rfind("--", 0) == 0) {
    std::fprintf(stderr, "usage: wellspring check-levels DIR\n");
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(args[0], ec)) {
    std::fprintf(stderr, "wellspring check-levels: %s is not a folder\n", args[0].c_str());
    return 1;
  }
  std::vector<std::filesystem::path> files = LevelFilesOf(args[0]);
  int solvable = 0;
  for (const auto& file : files) {
    std::string line;
    solvable += CheckOne(file, &line);
    std::printf("%s\n", line.c_str());
  }
  const int total = static_cast<int>(files.size());
  std::printf("%d of %d levels solvable\n", solvable, total);
  if (total == 0) std::fprintf(stderr, "wellspring check-levels: no level files (1.txt, 2.txt, ...) in %s\n", args[0].c_str());
  return total > 0 && solvable == total ? 0 : 1;
}

}  // namespace ws
