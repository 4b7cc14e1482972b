// The game's command line: parsed into Options, or a clear message and exit code 2.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Result.h"

namespace CLI {
class App;
}

namespace ws {

// The largest --frames: what the engine's 64-bit frame counter holds (2^63 - 1).
constexpr long long kMaxFrames = std::numeric_limits<long long>::max();

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  // Stop after this many frames: 1 to kMaxFrames. 64 bits, so a count past 2^32 is run as given.
  std::optional<long long> frames;
  std::optional<std::string> screenshot;  // PNG written after the last frame
  std::optional<std::string> dataDir;
  std::optional<uint64_t> seed;
  std::optional<std::string> logFile;
  std::optional<std::string> assetDir;
  std::optional<int> level;          // start straight on this level (1-based)
  // Start on the daily puzzle of this date: "YYYY-MM-DD" (checked here to be a calendar day; a
  // day after today is refused at start) or "today".
  std::optional<std::string> daily;
  std::optional<std::string> adsFile;  // sandbox advert behaviour (default: ads-sandbox.json in the data dir)
  bool adsAutoplay = false;          // full-screen sandbox adverts close by themselves
  bool adsDemo = false;              // open the advert demonstration instead of the game
  std::optional<std::string> settingsConfig;  // remote settings deployment file
  std::optional<std::string> settingsUrl;     // remote settings address (overrides the file)
  std::optional<int> settingsHours;           // hours between settings fetches (0: every start)
  std::optional<std::string> replay;  // feed the input from this replay file (docs/replay.md)
  std::optional<std::string> record;  // write the window session's input as a replay file
  // Keep this reward text pending, as a tapped notification leaves it (letters, digits, '-').
  std::optional<std::string> notificationReward;
  // The level design editor (docs/editor.md): --editor [--level N | --file PATH] [--grid RxC]
  // [--out DIR]. With --editor, --level opens shipped level N instead of playing it.
  bool editor = false;
  std::optional<std::string> editorFile;
  std::optional<std::string> editorOut;
  std::optional<std::pair<int, int>> editorGrid;  // rows, columns
  int windowWidth = 540;             // initial window (or headless canvas) size in pixels
  int windowHeight = 960;
};

// The options, or why the line was not understood.
Result<Options> ParseCommandLine(const std::vector<std::string>& args);
// The game's --data-dir and its remote settings options, for the subcommands that read the same
// folder and deployment.
void AddDataDirOption(CLI::App& app, Options& o);
void AddRemoteSettingsOptions(CLI::App& app, Options& o);
std::string UsageText();
std::string VersionText();

}  // namespace ws
