// wellspring crawl: runs the level crawler component outside the game, one source per frame,
// printing one line per file written and naming the source and line of a bad source. A folder
// gives its files in natural name order, leaving out hidden files and editor backups.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/Cli.h"
#include "app/Subcommands.h"
#include "content/LevelSolver.h"
#include "editor/LevelCrawler.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace ws {
namespace {

// The crawler's lines: information on stdout, errors on stderr.
class ConsoleSink : public LogSink {
 public:
  void Write(const LogLine& line) override {
    std::FILE* to = line.level == LogLevel::Info ? stdout : stderr;
    std::fprintf(to, "%s%s\n", line.level == LogLevel::Info ? "" : "wellspring crawl: ", line.text.c_str());
    std::fflush(to);
  }
};

struct CrawlArgs {
  std::vector<std::filesystem::path> sources;
  std::filesystem::path out;
  bool designAngles = false;
  int first = 1;
  std::string error;
  std::string help;  // the usage text, when it was asked for
};

// `end` in lower case; the text in any case (".BAK" ends in ".bak").
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         std::equal(end.rbegin(), end.rend(), text.rbegin(), [](char e, char t) { return e == std::tolower(static_cast<unsigned char>(t)); });
}

// Files an editor or the desktop leaves beside the sources: hidden files (".name", ".name.swp"),
// backups ("name~", "name.bak", "name.orig", "name.swp") and autosaves ("#name#").
bool HiddenOrBackup(const std::string& name) {
  if (name.empty() || name.front() == '.' || name.back() == '~') return true;
  if (name.size() > 1 && name.front() == '#' && name.back() == '#') return true;
  return EndsWith(name, ".bak") || EndsWith(name, ".swp") || EndsWith(name, ".orig");
}

CrawlArgs ParseCrawlArgs(const std::vector<std::string>& args) {
  CrawlArgs c;
  CLI::App app("", "wellspring crawl");
  cli::Describe(app);
  app.description("Converts level sources (files, or folders of them in natural name order) into DIR/1.txt, DIR/2.txt, ...");
  app.add_option_function<std::vector<std::string>>(
      "SOURCE", [&c](const std::vector<std::string>& v) { c.sources.assign(v.begin(), v.end()); }, "level source files or folders")
      ->type_name("");
  cli::AddText(app, "--out", "DIR", "the level folder written", [&c](const std::string& v) { c.out = v; });
  cli::AddNumber<int>(app, "--first", "N", "number the levels written from N.txt on (default 1)", &c.first, 1, kLastLevelNumber,
                      [](const std::string&) { return "--first needs a level number from 1 to " + std::to_string(kLastLevelNumber); });
  app.add_flag("--design-angles", c.designAngles, "turn each tile to carry the water along the source's path and write that path as pipeOrder");
  cli::Outcome parsed = cli::Parse(app, args);
  if (parsed.help) c.help = app.help();
  else if (!parsed.ok()) c.error = parsed.error;
  else if (!parsed.unknown.empty()) c.error = "unknown option '" + parsed.unknown.front() + "'";
  else if (c.sources.empty()) c.error = "no sources given";
  else if (c.out.empty()) c.error = "--out DIR is required";
  return c;
}

// The source files in crawl order: named files as given, a folder's files in natural name order
// without hidden files and backups.
std::vector<std::filesystem::path> SourceFiles(const std::vector<std::filesystem::path>& sources) {
  std::vector<std::filesystem::path> files;
  for (const auto& source : sources) {
    std::error_code ec;
    if (!std::filesystem::is_directory(source, ec)) {
      files.push_back(source);
      continue;
    }
    for (const auto& file : FilesInNaturalOrder(source)) {
      if (HiddenOrBackup(file.filename().string())) std::printf("Skipped %s: a hidden or backup file\n", file.string().c_str());
      else files.push_back(file);
    }
  }
  return files;
}

}  // namespace

int RunCrawl(const std::vector<std::string>& args) {
  CrawlArgs c = ParseCrawlArgs(args);
  if (!c.help.empty()) return std::fputs(c.help.c_str(), stdout), 0;
  if (!c.error.empty()) {
    std::fprintf(stderr, "wellspring crawl: %s\nusage: wellspring crawl SOURCE... --out DIR [--first N] [--design-angles]\n", c.error.c_str());
    return 2;
  }
  std::vector<LevelText> sources;
  for (const auto& file : SourceFiles(c.sources)) {
    LevelFileRead read = ReadLevelFile(file);  // a source is no longer than a level file
    if (!read.text) {
      std::fprintf(stderr, "wellspring crawl: cannot read %s: %s; nothing converted\n", file.string().c_str(), read.error.c_str());
      return 1;
    }
    sources.push_back({file.string(), std::move(*read.text)});
  }
  const long long last = static_cast<long long>(c.first) + static_cast<long long>(sources.size()) - 1;
  if (last > kLastLevelNumber) {
    std::fprintf(stderr, "wellspring crawl: %zu sources numbered from %d would end at %lld, past %d (the last level the game reads); nothing converted\n",
                 sources.size(), c.first, last, kLastLevelNumber);
    return 2;
  }
  LogSink* console = Log::AddSink(std::make_unique<ConsoleSink>());
  Engine engine;
  auto* crawler = engine.CreateObject("LevelCrawler")->AddComponent<LevelCrawler>();
  crawler->sourceTexts = std::move(sources);
  crawler->levelFolder = c.out;
  crawler->firstNumber = c.first;
  if (c.designAngles)
    crawler->beforeSave = [](LevelDataModel& level) {
      DesignedLevel designed = DesignAnglesFromPath(level);
      if (designed.ok()) level = *designed.level;
      return designed.error;
    };
  crawler->CrawlerLevels();
  while (crawler->Running()) engine.Step(1.0f / 60);
  int code = crawler->Failure().empty() ? 0 : 1;
  Log::RemoveSink(console);
  return code;
}

}  // namespace ws
