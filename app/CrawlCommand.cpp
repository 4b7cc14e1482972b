// wellspring crawl: runs the level crawler component outside the game, one source per frame,
// printing one line per file written and naming the source and line of a bad source.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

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
};

bool ParseFirst(const std::string& text, int* out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && *out >= 1 && *out <= 999;
}

CrawlArgs ParseCrawlArgs(const std::vector<std::string>& args) {
  CrawlArgs c;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out") {
      if (i + 1 >= args.size()) {
        c.error = "--out needs a folder";
        return c;
      }
      c.out = args[++i];
    } else if (args[i] == "--first") {
      if (i + 1 >= args.size() || !ParseFirst(args[i + 1], &c.first)) {
        c.error = "--first needs a level number from 1 to 999";
        return c;
      }
      ++i;
    } else if (args[i] == "--design-angles") {
      c.designAngles = true;
    } else if (args[i].rfind("--", 0) == 0) {
      c.error = "unknown option '" + args[i] + "'";
      return c;
    } else {
      c.sources.emplace_back(args[i]);
    }
  }
  if (c.sources.empty()) c.error = "no sources given";
  else if (c.out.empty()) c.error = "--out DIR is required";
  return c;
}

bool ReadSource(const std::filesystem::path& file, std::vector<LevelText>* into) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  into->push_back({file.string(), text.str()});
  return true;
}

}  // namespace

int RunCrawl(const std::vector<std::string>& args) {
  CrawlArgs c = ParseCrawlArgs(args);
  if (!c.error.empty()) {
    std::fprintf(stderr, "wellspring crawl: %s\nusage: wellspring crawl SOURCE... --out DIR [--first N] [--design-angles]\n", c.error.c_str());
    return 2;
  }
  std::vector<LevelText> sources;
  for (const auto& source : c.sources) {
    std::error_code ec;
    std::vector<std::filesystem::path> files =
        std::filesystem::is_directory(source, ec) ? FilesInNaturalOrder(source) : std::vector<std::filesystem::path>{source};
    for (const auto& file : files)
      if (!ReadSource(file, &sources)) {
        std::fprintf(stderr, "wellspring crawl: cannot read %s; nothing converted\n", file.string().c_str());
        return 1;
      }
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
