// wellspring-levelgen: writes level sources for the level crawler.
//
//   wellspring-levelgen --seed N --count N --out DIR [--first N] [--from D] [--to D]
//                       [--curve linear|smooth]
//   wellspring-levelgen --seed N --count N --out DIR [--first N] --climb M1 M2 [--after M]
//                       [--cycle N] [--breathers N]
//
// Writes DIR/<number>.txt for each level (through a temporary name, renamed into place), one
// line per file on stdout. The same arguments give byte-identical files. --climb aims the
// levels at difficulty measures rising from M1 to M2 in a saw-tooth (LevelGenerator.h); --after
// is the highest measure of the levels just before the first, so the first ones keep to the
// breather rule after them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "core/LevelManager.h"
#include "tools/levelgen/LevelGenerator.h"

namespace {

namespace fs = std::filesystem;

int Usage(const std::string& problem) {
  std::fprintf(stderr,
               "wellspring-levelgen: %s\n"
               "usage: wellspring-levelgen --seed N --count N --out DIR [--first N] [--from D] [--to D] [--curve linear|smooth]\n"
               "       wellspring-levelgen --seed N --count N --out DIR [--first N] --climb M1 M2 [--after M] [--cycle N] [--breathers N]\n"
               "  difficulty D from 0 (3x3, straight pipes) to 1 (9x7, long paths with crossings)\n",
               problem.c_str());
  return 2;
}

bool WriteAtomically(const fs::path& target, const std::string& text) {
  fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".writing");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(temporary, target, ec);
  if (!ec) return true;
  fs::remove(temporary, ec);  // its own result must not hide the failed rename
  return false;
}

// The generator's command line on CLI11; each refused value names its range.
CLI::App& DefineOptions(CLI::App& app, ws::LevelGenDef& def, ws::ClimbDef& climb, std::vector<double>& climbRange, fs::path& out) {
  ws::cli::Describe(app);
  app.description("Generates level sources for the level crawler.");
  app.footer("difficulty D from 0 (3x3, straight pipes) to 1 (9x7, long paths with crossings)");
  ws::cli::AddNumber<uint64_t>(app, "--seed", "N", "the seed: the same arguments give byte-identical files", &def.seed, 0,
                               std::numeric_limits<uint64_t>::max(),
                               [](const std::string&) { return std::string("--seed needs a non-negative whole number"); });
  const std::string upTo = std::to_string(ws::kLastLevelNumber);
  ws::cli::AddNumber<int>(app, "--count", "N", "how many levels (1 to " + upTo + ")", &def.count, 1, ws::kLastLevelNumber,
                          [upTo](const std::string&) { return "--count needs 1 to " + upTo; });
  ws::cli::AddText(app, "--out", "DIR", "the folder the sources are written to", [&out](const std::string& v) { out = v; });
  ws::cli::AddNumber<int>(app, "--first", "N", "the number of the first source (1 to " + upTo + ", default 1)", &def.firstNumber, 1,
                          ws::kLastLevelNumber, [upTo](const std::string&) { return "--first needs 1 to " + upTo; });
  for (const char* name : {"--from", "--to"})
    ws::cli::AddNumber<double>(app, name, "D", std::string("the difficulty of the ") + (name[2] == 'f' ? "first" : "last") + " level",
                               name[2] == 'f' ? &def.from : &def.to, 0.0, 1.0,
                               [name](const std::string&) { return std::string(name) + " needs a difficulty from 0 to 1"; });
  ws::cli::AddValue(
      app, "--curve", "linear|smooth", "how the difficulty rises from --from to --to",
      [&def](const std::string& v) {
        if (v != "linear" && v != "smooth") return false;
        def.curve = v == "linear" ? ws::DifficultyCurve::Linear : ws::DifficultyCurve::Smooth;
        return true;
      },
      [](const std::string&) { return std::string("--curve is linear or smooth"); });
  app.add_option("--climb", climbRange, "two measures M1 M2: aim at measures rising from M1 to M2 in a saw-tooth")
      ->type_name("M")
      ->expected(2)
      ->check(CLI::Range(0.0, 10000.0).description(""));
  app.add_option("--after", climb.previousPeak, "the highest measure of the levels just before the first")
      ->type_name("M")
      ->check(CLI::Range(0.0, 10000.0).description(""));
  app.add_option("--cycle", climb.cycle, "levels in one tooth of the climb (default 12)")->type_name("N")->check(CLI::Range(2, 100).description(""));
  app.add_option("--breathers", climb.breathers, "easier levels at the end of each tooth (default 3)")->type_name("N")->check(CLI::Range(0, 99).description(""));
  return app;
}

// The sources of a climb, each line with its target and measure.
std::vector<ws::GeneratedSource> Climb(const ws::LevelGenDef& def, ws::ClimbDef climb, const std::vector<double>& range) {
  climb.seed = def.seed;
  climb.firstNumber = def.firstNumber;
  climb.count = def.count;
  climb.startMeasure = range[0];
  climb.endMeasure = range[1];
  std::vector<ws::GeneratedSource> sources;
  for (ws::ClimbSource& c : ws::GenerateClimb(climb)) sources.push_back(std::move(c.source));
  return sources;
}

}  // namespace

int main(int argc, char** argv) {
  ws::LevelGenDef def;
  ws::ClimbDef climb;
  std::vector<double> climbRange;
  fs::path out;
  CLI::App app("", "wellspring-levelgen");
  ws::cli::Outcome parsed = ws::cli::Parse(DefineOptions(app, def, climb, climbRange, out), std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.help) return std::fputs(app.help().c_str(), stdout), 0;
  if (!parsed.ok()) return Usage(parsed.error);
  if (!parsed.unknown.empty()) return Usage("unknown option '" + parsed.unknown.front() + "'");
  const bool seeded = app.count("--seed") > 0, counted = app.count("--count") > 0;
  if (!seeded || !counted || out.empty()) return Usage("--seed, --count and --out are required");
  if (def.firstNumber + def.count - 1 > ws::kLastLevelNumber) return Usage("level numbers end at " + std::to_string(ws::kLastLevelNumber));
  if (climb.breathers >= climb.cycle) return Usage("--breathers must be fewer than --cycle");
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "wellspring-levelgen: cannot create %s (%s)\n", out.string().c_str(), ec.message().c_str());
    return 1;
  }
  const std::vector<ws::GeneratedSource> sources = climbRange.empty() ? ws::GenerateLevelSources(def) : Climb(def, climb, climbRange);
  for (const ws::GeneratedSource& s : sources) {
    fs::path target = out / (std::to_string(s.number) + ".txt");
    if (!WriteAtomically(target, s.text)) {
      std::fprintf(stderr, "wellspring-levelgen: cannot write %s; stopping\n", target.string().c_str());
      return 1;
    }
    if (climbRange.empty()) std::printf("%s (difficulty %.3f)\n", target.string().c_str(), s.difficulty);
    else std::printf("%s (%s)\n", target.string().c_str(), s.text.substr(0, s.text.find('\n')).c_str());
  }
  return 0;
}
