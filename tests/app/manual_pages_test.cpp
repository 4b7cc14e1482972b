// The installed manual pages name exactly the options the programs' --help lists: an option
// added to a program, or dropped from it, shows here until its page says so too.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

namespace ws {
namespace {

namespace fs = std::filesystem;

std::string Output(const std::string& commandLine) {
  std::string text;
  std::FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  return text;
}

std::set<std::string> Options(const std::string& text) {
  static const std::regex option("--[a-z][a-z0-9-]*[a-z0-9]");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    found.insert(it->str());
  return found;
}

// The page as a reader sees the option names: roff's "\-" is a plain hyphen, and comment
// lines (.\") are not shown.
std::string PageText(const std::string& page) {
  std::ifstream in(fs::path(WELLSPRING_DEFAULT_ASSET_DIR) / ".." / "packaging" / page);
  std::string text;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(".\\\"", 0) != 0) text += line + "\n";
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

TEST(ManualPages, NameTheOptionsOfHelpAndNoOthers) {
  const std::string game = WELLSPRING_GAME_BINARY;
  std::string gameHelp = Output(game + " --help");
  for (const char* command : {"crawl", "check-levels", "render-levels", "catalogue", "settings"})
    gameHelp += Output(game + " " + command + " --help");
  struct Case {
    std::string page;
    std::string help;
  };
  const Case cases[] = {
      {"wellspring.6", gameHelp},
      {"wellspring-levelgen.1", Output(std::string(WELLSPRING_LEVELGEN_TOOL) + " --help")},
      {"wellspring-settings.1", Output(std::string(WELLSPRING_SETTINGS_TOOL) + " --help")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const std::set<std::string> inHelp = Options(c.help), inPage = Options(PageText(c.page));
    ASSERT_FALSE(inHelp.empty()) << c.help;
    for (const std::string& o : inHelp) EXPECT_TRUE(inPage.count(o)) << o << " is in --help but not in the page";
    for (const std::string& o : inPage) EXPECT_TRUE(inHelp.count(o)) << o << " is in the page but not in --help";
  }
}

}  // namespace
}  // namespace ws
