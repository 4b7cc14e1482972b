// wellspring check-levels: every level file of a folder parsed as the game parses it and solved
// over the turns of its tiles, one report line per file (after one line per entry the game
// skips) with its difficulty measure, then a summary of the set. Exit 1 when any level cannot
// be read or solved; skipped entries of the carried members only warn. With --progression the
// set must also climb: no two boards alike (turned or mirrored either) and no drop past the
// breather rule (content/LevelDifficulty.h). --plot draws the measure of every level.
#include <chrono>
#include <cstdio>
#include <map>

#include "app/Cli.h"
#include "app/DifficultyPlot.h"
#include "app/Subcommands.h"
#include "content/LevelDifficulty.h"
#include "content/LevelSolver.h"
#include "core/LevelManager.h"

namespace ws {
namespace {

struct FileReport {
  bool solvable = false;
  std::vector<std::string> lines;  // the warnings, then the verdict
  size_t warnings = 0;
  std::optional<LevelDataModel> level;  // when the reader accepted it
  LevelMeasure measure;
};

std::string OneDecimal(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

std::string MeasureText(const LevelMeasure& m) {
  std::string solutions = m.solutionsCapped ? std::to_string(kSolutionCap) + "+ solutions"
                                            : std::to_string(m.solutions) + (m.solutions == 1 ? " solution" : " solutions");
  return "measure " + OneDecimal(m.measure) + " (turns " + std::to_string(m.turns) + ", twice " + std::to_string(m.twice) +
         ", lures " + std::to_string(m.lures) + ", effort " + std::to_string(m.effort) + "); " + solutions;
}

// The verdict line of a level the reader accepted.
std::string Verdict(const std::string& name, const LevelDataModel& level, const LevelMeasure& measure, bool* solvable) {
  const std::string size = std::to_string(level.totalRows) + "x" + std::to_string(level.totalColumns);
  LevelSolution solution = SolveLevel(level);
  if (!solution.solvable) return name + ": unsolvable: " + solution.problem + "; " + size;
  // The path reported is the one the fewest taps lead to (the designed one, when it solves).
  TapCount taps = MinimumTaps(level);
  LevelWalk walk = WalkLevel(level, taps.solvable ? taps.angles : solution.angles);
  LevelWalk designed = WalkDesigned(level);
  *solvable = true;
  return name + ": solvable; " + size + "; path " + std::to_string(walk.cells.size() - 2) + "; min taps " +
         (taps.proven ? "" : "<= ") + std::to_string(taps.taps) + "; " + MeasureText(measure) + "; " +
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
  report.measure = MeasureLevel(parsed.value());
  report.lines.push_back(Verdict(name, parsed.value(), report.measure, &report.solvable));
  report.level = parsed.value();
  return report;
}

struct Checked {
  std::string name;  // the file's name
  int number = 0;
  LevelDataModel level;
  LevelMeasure measure;
};

// The summary of the measure over the set: its range and the longest run without a rise.
void PrintSetMeasure(const std::vector<Checked>& levels) {
  if (levels.empty()) return;
  std::vector<double> measures;
  size_t low = 0, high = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    measures.push_back(levels[i].measure.measure);
    if (measures[i] < measures[low]) low = i;
    if (measures[i] > measures[high]) high = i;
  }
  int unique = 0;
  for (const Checked& c : levels) unique += c.measure.solutions == 1 && !c.measure.solutionsCapped;
  FlatRun run = LongestRunWithoutRise(measures);
  std::printf("measure from %s (%s) to %s (%s); %d of %zu with one way through", OneDecimal(measures[low]).c_str(),
              levels[low].name.c_str(), OneDecimal(measures[high]).c_str(), levels[high].name.c_str(), unique, levels.size());
  if (run.length == 0) std::printf("\n");
  else
    std::printf("; longest run without a rise: %zu levels (%s to %s)\n", run.length, levels[run.first].name.c_str(),
                levels[run.first + run.length - 1].name.c_str());
}

// The set rules: every pair of boards alike, every drop past the breather rule; true when none.
// Levels numbered up to `handMade` are the designers' own and kept as they are: two of them
// alike (the first lessons show one pipe lying, then standing) or a lesson that steps back to
// bring in a new tile is noted, not a fault. Later levels are held to both rules.
bool CheckProgression(const std::vector<Checked>& levels, int handMade) {
  int faults = 0;
  std::map<std::string, size_t> byShape;
  for (size_t i = 0; i < levels.size(); ++i) {
    auto [it, added] = byShape.emplace(BoardShapeKey(levels[i].level), i);
    if (added) continue;
    const Checked& first = levels[it->second];
    const bool designed = levels[i].number <= handMade;
    std::printf("%s: the same board as %s, %s; %s\n", levels[i].name.c_str(), first.name.c_str(),
                HowAlike(first.level, levels[i].level).c_str(),
                designed ? "both hand-made, kept" : "no two levels may be alike");
    faults += !designed;
  }
  std::vector<double> measures;
  for (const Checked& c : levels) measures.push_back(c.measure.measure);
  for (const ClimbBreak& b : BreatherBreaks(measures)) {
    const bool designed = levels[b.index].number <= handMade;
    std::printf("%s: measure %s drops below %s, the least the breather rule allows after %s (%s): %d%% of the highest of the %d "
                "levels before it, less %s%s\n",
                levels[b.index].name.c_str(), OneDecimal(measures[b.index]).c_str(), OneDecimal(b.floor).c_str(),
                OneDecimal(measures[b.peakIndex]).c_str(), levels[b.peakIndex].name.c_str(),
                static_cast<int>(std::lround(kBreatherShare * 100)), kBreatherWindow, OneDecimal(kBreatherSlack).c_str(),
                designed ? "; hand-made, kept" : "");
    faults += !designed;
  }
  if (faults == 0) std::printf("progression: no two boards alike; no drop past the breather rule\n");
  else std::printf("progression: %d faults\n", faults);
  return faults == 0;
}

}  // namespace

int RunCheckLevels(const std::vector<std::string>& args) {
  CLI::App app("", "wellspring check-levels");
  cli::Describe(app);
  std::vector<std::string> folders;
  std::string plot;
  bool progression = false;
  int handMade = 0;
  app.description("Solves every level file of DIR and reports each one with its difficulty measure.");
  app.add_option("DIR", folders, "the folder of level files (1.txt, 2.txt, ...)")->type_name("");
  cli::AddText(app, "--plot", "FILE.png", "draws the measure of every level against its number", [&plot](const std::string& v) { plot = v; });
  app.add_flag("--progression", progression, "also fails on two levels alike or a drop past the breather rule");
  cli::AddNumber<int>(app, "--hand-made", "N", "levels 1 to N are hand-made: their own faults are only noted", &handMade, 0,
                      kLastLevelNumber, [](const std::string&) { return std::string("--hand-made needs a level number"); });
  cli::Outcome parsed = cli::Parse(app, args);
  if (parsed.help) return std::fputs(app.help().c_str(), stdout), 0;
  if (!parsed.ok() || !parsed.unknown.empty() || folders.size() != 1) {
    std::fprintf(stderr, "usage: wellspring check-levels DIR [--progression [--hand-made N]] [--plot FILE.png]\n");
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  const std::string& folder = folders.front();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::fprintf(stderr, "wellspring check-levels: %s is not a folder\n", folder.c_str());
    return 1;
  }
  std::vector<std::filesystem::path> files = LevelFilesOf(folder);
  int solvable = 0, warned = 0;
  std::vector<Checked> checked;
  for (const auto& file : files) {
    FileReport report = CheckOne(file);
    solvable += report.solvable;
    warned += report.warnings > 0;
    for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
    if (report.solvable) checked.push_back({file.filename().string(), std::stoi(file.stem().string()), std::move(*report.level), report.measure});
  }
  const int total = static_cast<int>(files.size());
  if (warned == 0) std::printf("%d of %d levels solvable\n", solvable, total);
  else std::printf("%d of %d levels solvable; %d with warnings\n", solvable, total, warned);
  if (total == 0) std::fprintf(stderr, "wellspring check-levels: no level files (1.txt, 2.txt, ...) in %s\n", folder.c_str());
  PrintSetMeasure(checked);
  bool ok = total > 0 && solvable == total;
  if (progression) ok = CheckProgression(checked, handMade) && ok;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("checked %d levels in %.2f s\n", total, seconds);
  if (!plot.empty()) {
    std::vector<PlotPoint> points;
    for (const Checked& c : checked) points.push_back({c.number, c.measure.measure, c.level.totalRows, c.level.totalColumns});
    std::string error = DrawDifficultyPlot(points, plot);
    if (error.empty()) std::printf("%s: the measure of %zu levels\n", plot.c_str(), points.size());
    else {
      std::fprintf(stderr, "wellspring check-levels: %s; no plot written\n", error.c_str());
      ok = false;
    }
  }
  return ok ? 0 : 1;
}

}  // namespace ws
