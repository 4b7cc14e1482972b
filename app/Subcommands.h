// The designer subcommands of the game binary, dispatched before the game's own options:
//   wellspring crawl SOURCE... --out DIR [--first N] [--design-angles]
//   wellspring check-levels DIR
//   wellspring render-levels DIR --out FILE [--from N] [--count N]
//   wellspring settings --show [--data-dir DIR] [--settings-config FILE] [--settings-url URL] [--settings-hours N]
//   wellspring catalogue check | pipes ACTION | backgrounds ACTION [--file PATH] [--assets DIR]
// Each returns the process exit code: 0 done, 1 stopped by a bad input, 2 a bad command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ws {

// The exit code when args[0] names a subcommand; nullopt when it does not.
std::optional<int> RunSubcommand(const std::vector<std::string>& args);
std::string SubcommandUsage();

int RunCrawl(const std::vector<std::string>& args);
int RunCheckLevels(const std::vector<std::string>& args);
int RunRenderLevels(const std::vector<std::string>& args);
int RunSettings(const std::vector<std::string>& args);
int RunCatalogue(const std::vector<std::string>& args);

// Files of a folder in natural name order ("2.txt" before "10.txt"), regular files only.
std::vector<std::filesystem::path> FilesInNaturalOrder(const std::filesystem::path& folder);
// Natural order of two names: runs of digits compare as numbers, the rest as text.
bool NaturalLess(const std::string& a, const std::string& b);
// The level files of a folder: "<n>.txt" for n from 1 to the last the loader reads, in increasing n.
std::vector<std::filesystem::path> LevelFilesOf(const std::filesystem::path& folder);

}  // namespace ws
