// wellspring check-levels: every level file of a folder parsed as the game parses it and solved
// over the turns of its tiles, one report line per file (after one line per entry the game
// skips), then a summary. Exit 1 when any level cannot be read or solved; skipped entries of
// the carried members only warn.
#include <cstdio>

#include "app/Cli.h"
#include "app/Subcommands.h"
#include "content/LevelSolver.h"
#include "core/LevelManager.h"

namespace ws {
namespace {

struct FileReport {
  bool solvable = false;
  std::vector<std::string> lines;  // the warnings, then the verdict
  size_t warnings = 0;
};

// The verdict line of a level the reader accepted.
std::string Verdict(const std::string& name, const LevelDataModel& level, bool* solvable) {
  const std::string size = std::to_string(level.totalRows) + "x" + std::to_string(level.totalColumns);
  LevelSolution solution = SolveLevel(level);
  if (!solution.solvable) return name + ": unsolvable: " + solution.problem + "; " + size;
  // The path reported is the one the fewest taps lead to (the designed one, when it solves).
  TapCount taps = MinimumTaps(level);
  LevelWalk walk = WalkLevel(level, taps.solvable ? taps.angles : solution.angles);
  LevelWalk designed = WalkDesigned(level);
  *solvable = true;
  return name + ": solvable; " + size + "; path " + std::to_string(walk.cells.size() - 2) + "; min taps " +
         (taps.proven ? "" : "<= ") + std::to_string(taps.taps) + "; " +
         (designed.reachesGoal ? "designed angles solve it" : "designed angles do not solve it (" + designed.stop + ")");
}

// One file's report, read through the loader's own reader: a file the game skips is refused here
// for the same reason, and a huge one is refused by its size without being read.
FileReport CheckOne(const std::filesystem::path& file) {
  FileReport report;
  const std::string name = file.filename().string();
  LevelFileRead read = ReadLevelFile(file);
  if (!read.text) {
    report.lines.push_back(name + ": unsolvable: not loaded (" + read.error + ")");
    return report;
  }
  LevelParseResult parsed = ParseLevel(*read.text);
  if (!parsed.ok()) {
    report.lines.push_back(name + ": unsolvable: not loaded (" + parsed.error() + ")");
    return report;
  }
  for (const std::string& warning : parsed.warnings) report.lines.push_back(name + ": warning: " + warning);
  report.warnings = parsed.warnings.size();
  report.lines.push_back(Verdict(name, parsed.value(), &report.solvable));
  return report;
}

}  // namespace

int RunCheckLevels(const std::vector<std::string>& args) {
  CLI::App app("", "wellspring check-levels");
  cli::Describe(app);
  std::vector<std::string> folders;
  app.description("Solves every level file of DIR and reports each one.");
  app.add_option("DIR", folders, "the folder of level files (1.txt, 2.txt, ...)")->type_name("");
  cli::Outcome parsed = cli::Parse(app, args);
  if (parsed.help) return std::fputs(app.help().c_str(), stdout), 0;
  if (!parsed.ok() || !parsed.unknown.empty() || folders.size() != 1) {
    std::fprintf(stderr, "usage: wellspring check-levels DIR\n");
    return 2;
  }
  const std::string& folder = folders.front();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::fprintf(stderr, "wellspring check-levels: %s is not a folder\n", folder.c_str());
    return 1;
  }
  std::vector<std::filesystem::path> files = LevelFilesOf(folder);
  int solvable = 0, warned = 0;
  for (const auto& file : files) {
    FileReport report = CheckOne(file);
    solvable += report.solvable;
    warned += report.warnings > 0;
    for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
  }
  const int total = static_cast<int>(files.size());
  if (warned == 0) std::printf("%d of %d levels solvable\n", solvable, total);
  else std::printf("%d of %d levels solvable; %d with warnings\n", solvable, total, warned);
  if (total == 0) std::fprintf(stderr, "wellspring check-levels: no level files (1.txt, 2.txt, ...) in %s\n", folder.c_str());
  return total > 0 && solvable == total ? 0 : 1;
}

}  // namespace ws
