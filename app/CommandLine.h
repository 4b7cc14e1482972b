// The game's command line: parsed into Options, or a clear message and exit code 2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ws {

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::optional<long> frames;        // stop after this many frames
  std::optional<std::string> screenshot;  // PNG written after the last frame
  std::optional<std::string> dataDir;
  std::optional<uint64_t> seed;
  std::optional<std::string> logFile;
  std::optional<std::string> assetDir;
  std::optional<int> level;          // start straight on this level (1-based)
  std::optional<std::string> adsFile;  // sandbox advert behaviour (default: ads-sandbox.json in the data dir)
  bool adsAutoplay = false;          // full-screen sandbox adverts close by themselves
  bool adsDemo = false;              // open the advert demonstration instead of the game
  std::optional<std::string> settingsConfig;  // remote settings deployment file
  std::optional<std::string> settingsUrl;     // remote settings address (overrides the file)
  std::optional<int> settingsHours;           // hours between settings fetches (0: every start)
  int windowWidth = 540;             // initial window (or headless canvas) size in pixels
  int windowHeight = 960;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the line was understood
  bool ok() const { return error.empty(); }
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();
std::string VersionText();

}  // namespace ws
