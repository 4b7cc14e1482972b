// Dispatch of the designer subcommands, and the folder listing they share.
#include "app/Subcommands.h"

#include "app/Cli.h"
#include "core/LevelManager.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace ws {

// Listed by CLI11's own layout; each command's --help gives its options.
std::string SubcommandUsage() {
  // This parser is built only so that CLI11 can lay out the list; it never parses a command line.
  // RunSubcommand matches names on its own, so a new command has to be added in both places.
  CLI::App app("", "wellspring");
  CLI::Formatter layout;
  layout.column_width(26);
  app.add_subcommand("crawl", "convert level sources (files, or folders of them in natural name order) into level files");
  app.add_subcommand("check-levels", "solve every level file of a folder and report each one");
  app.add_subcommand("render-levels", "draw the levels of a folder, numbered, into one PNG contact sheet");
  app.add_subcommand("catalogue", "check the shop's catalogue files, or run a designer command on one");
  app.add_subcommand("settings", "print the remote settings records in force as JSON, the key and IV masked (--show)");
  return layout.make_subcommands(&app, CLI::AppFormatMode::Normal) + "wellspring COMMAND --help lists the options of a command.\n";
}

std::optional<int> RunSubcommand(const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  // The command's own name is dropped, so each Run function sees only what follows it.
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "crawl") return RunCrawl(rest);
  if (args[0] == "check-levels") return RunCheckLevels(rest);
  if (args[0] == "render-levels") return RunRenderLevels(rest);
  if (args[0] == "settings") return RunSettings(rest);
  if (args[0] == "catalogue") return RunCatalogue(rest);
  return std::nullopt;
}

bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // The casts matter because isdigit is undefined for a negative char, which a non-ASCII byte in
    // a name can be.
    bool da = std::isdigit(static_cast<unsigned char>(a[i])), db = std::isdigit(static_cast<unsigned char>(b[j]));
    if (da && db) {
      size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      // Leading zeros go so that lengths can be compared. For a run of zeros alone
      // find_first_not_of gives npos, which min turns into the full size, so "000" and "0" both
      // become empty and count as equal.
      na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
      nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
      // Without leading zeros the longer run is the larger number: 2 comes before 10 because 1
      // digit is fewer than 2. Nothing is converted to an integer, so a run of any length cannot
      // overflow.
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // At least one name is used up here, and the one with less left goes first, so "a" comes before
  // "a1".
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  return a < b;  // equal under the natural order ("01" and "1"): plain order decides
}

std::vector<std::filesystem::path> FilesInNaturalOrder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec)) files.push_back(entry.path());
  std::sort(files.begin(), files.end(), [](const auto& x, const auto& y) { return NaturalLess(x.filename().string(), y.filename().string()); });
  return files;
}

std::vector<std::filesystem::path> LevelFilesOf(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& file : FilesInNaturalOrder(folder)) {
    const std::string name = file.filename().string();
    // Five characters leave at least one before ".txt". Refusing a leading zero drops "0.txt" and
    // "01.txt", so a number can match only one name.
    if (name.size() < 5 || name.substr(name.size() - 4) != ".txt" || name[0] == '0') continue;
    const std::string stem = name.substr(0, name.size() - 4);
    // At most four digits also keeps the stoi below within range.
    if (stem.empty() || stem.size() > 4 || !std::all_of(stem.begin(), stem.end(), [](unsigned char c) { return std::isdigit(c); })) continue;
    if (std::stoi(stem) > kLastLevelNumber) continue;  // the loader reads no later number
    files.push_back(file);
  }
  return files;
}

}  // namespace ws
