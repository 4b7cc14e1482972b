// Command-line parsing for the game binary: the options, their help texts and checks, on CLI11.
#include "app/CommandLine.h"

#include "app/Cli.h"
#include "core/DailyPuzzle.h"
#include "core/LevelManager.h"
#include "core/LevelData.h"
#include "platform/NotificationBridge.h"

namespace ws {
namespace {

// Turns the argument list into an Options value or a one-line reason for refusing it.
// DefineGameOptions ties the options to fields by reference, so the Options it is given must
// outlive the parse; UsageText uses the same definitions, which keeps help and parsing in step.
// Checks on a single value run while CLI11 parses, and ParseCommandLine then refuses combinations
// that no single option can judge. The two size parsers write their results only after their
// checks pass, so a refused text changes nothing.
bool ParseSize(const std::string& text, int* w, int* h) {
  // The split is at the first lower-case x: 540x960 gives 540 and 960, while 540X960 is refused.
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  int width = 0, height = 0;
  if (!ParseNumber(text.substr(0, x), &width) || !ParseNumber(text.substr(x + 1), &height)) return false;
  // Both limits are inclusive, so 120x8192 passes and 119x960 does not.
  if (width < 120 || height < 120 || width > 8192 || height > 8192) return false;
  *w = width;
  *h = height;
  return true;
}

// "RxC" rows by columns of a board the game lays out.
bool ParseGrid(const std::string& text, std::optional<std::pair<int, int>>* grid) {
  // Rows come first here, whereas ParseSize reads the width first: 6x4 means six rows of four
  // columns.
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  int rows = 0, columns = 0;
  if (!ParseNumber(text.substr(0, x), &rows) || !ParseNumber(text.substr(x + 1), &columns)) return false;
  // The limits are the same constants the --grid message prints, so the check and its wording
  // change together.
  if (rows < 1 || columns < 1 || rows > kMaxBoardRows || columns > kMaxBoardColumns) return false;
  *grid = std::make_pair(rows, columns);
  return true;
}

// Puts the refused text at the end of a reason: the prefix "--x needs a number" with the text abc
// gives "--x needs a number, not 'abc'".
std::string Quoted(const std::string& prefix, const std::string& text) { return prefix + ", not '" + text + "'"; }

const char* kKeys =
    "keys: Escape back, F11 or Alt+Enter fullscreen, F12 screenshot; on the board the arrows\n"
    "move the cell cursor and Space or Enter taps the cell under it; Tab and Shift+Tab move\n"
    "the focus ring over the buttons (so do the arrows where there is no board) and Enter\n"
    "presses the button in it";

// The whole game command line; `o` receives what the options say.
void DefineGameOptions(CLI::App& app, Options& o) {
  // Describe also lets unknown arguments through the CLI11 parse, which is what allows
  // ParseCommandLine to name them itself.
  cli::Describe(app);
  app.description("A pipe puzzle: turn the tiles until water runs from the valve to the goal.");
  app.footer(kKeys);
  app.add_flag("--version", o.version, "show the version and exit");
  app.add_flag("--headless", o.headless, "run without a window (fixed 1/60 s frames)");
  cli::AddNumber<long long>(app, "--frames", "N", "stop after N frames (1 to 2^63-1)", &o.frames, 1, kMaxFrames,
                            [](const std::string& v) {
                              return Quoted("--frames needs a whole number of frames from 1 to " + std::to_string(kMaxFrames), v);
                            });
  cli::AddText(app, "--screenshot", "FILE", "write a PNG of the last frame to FILE", [&o](const std::string& v) { o.screenshot = v; });
  AddDataDirOption(app, o);
  // The named type decides how the text is read, and the limits 0 to the type's maximum admit
  // every uint64_t value.
  cli::AddNumber<uint64_t>(app, "--seed", "N", "seed the random numbers (same seed, same game)", &o.seed, 0,
                           std::numeric_limits<uint64_t>::max(),
                           [](const std::string& v) { return Quoted("--seed needs a non-negative whole number", v); });
  cli::AddText(app, "--log", "FILE", "also write the log to FILE", [&o](const std::string& v) { o.logFile = v; });
  cli::AddText(app, "--assets", "DIR",
               "read game assets from DIR (default: $WELLSPRING_ASSETS, else the installed ones)",
               [&o](const std::string& v) { o.assetDir = v; });
  cli::AddValue(
      app, "--size", "WxH", "window size in pixels (default 540x960)",
      [&o](const std::string& v) { return ParseSize(v, &o.windowWidth, &o.windowHeight); },
      [](const std::string& v) {
        // A board size given to --size by mistake falls under the 120 pixel floor. The text is
        // therefore tried as a grid, and if it fits, the reason points to the right option: 5x5 is
        // refused with the hint --grid 5x5. The parsed grid itself is thrown away.
        std::optional<std::pair<int, int>> grid;
        const std::string hint = ParseGrid(v, &grid) ? " (the editor's board size is --grid " + v + ")" : "";
        return Quoted("--size needs WIDTHxHEIGHT in pixels (120..8192)", v) + hint;
      });
  cli::AddNumber<int>(app, "--level", "N", "start straight on level N (1 is the first)", &o.level, 1, kLastLevelNumber,
                      [](const std::string& v) {
                        return Quoted("--level needs a level number from 1 to " + std::to_string(kLastLevelNumber), v);
                      });
  cli::AddValue(
      app, "--daily", "DATE", "start on the daily puzzle of DATE (YYYY-MM-DD, up to today, or 'today')",
      [&o](const std::string& v) {
        // The date is parsed only to check it. What is kept is the text, so the word today reaches
        // the readers of o.daily unresolved.
        if (v != "today" && !ParseDailyDate(v)) return false;
        o.daily = v;
        return true;
      },
      [](const std::string& v) { return Quoted("--daily needs a date as YYYY-MM-DD (or 'today')", v); });
  cli::AddText(app, "--ads", "FILE",
               "sandbox advert behaviour (default: ads-sandbox.json in the data dir, else the assets')",
               [&o](const std::string& v) { o.adsFile = v; });
  app.add_flag("--ads-autoplay", o.adsAutoplay, "full-screen sandbox adverts close by themselves");
  app.add_flag("--ads-demo", o.adsDemo, "open the advert demonstration screen");
  app.add_flag("--editor", o.editor, "open the level design editor (with --level N: shipped level N)");
  cli::AddText(app, "--file", "PATH", "with --editor: open the level file PATH", [&o](const std::string& v) { o.editorFile = v; });
  cli::AddText(app, "--out", "DIR", "with --editor: save designs in DIR (default: designs/ in the data dir)",
               [&o](const std::string& v) { o.editorOut = v; });
  cli::AddValue(
      app, "--grid", "RxC", "with --editor: a new board of R rows and C columns (default 5x5)",
      [&o](const std::string& v) { return ParseGrid(v, &o.editorGrid); },
      [](const std::string& v) {
        return Quoted("--grid needs ROWSxCOLUMNS, 1 to " + std::to_string(kMaxBoardRows) + " rows and 1 to " +
                          std::to_string(kMaxBoardColumns) + " columns",
                      v);
      });
  AddRemoteSettingsOptions(app, o);
  cli::AddText(app, "--replay", "FILE",
               "play the input written in FILE (docs/replay.md); headless runs stop at its end, a window stays open",
               [&o](const std::string& v) { o.replay = v; });
  cli::AddText(app, "--record", "FILE", "write this window session's input to FILE as a replay (a new file)",
               [&o](const std::string& v) { o.record = v; });
  cli::AddValue(
      app, "--notification-reward", "TEXT",
      "start as if opened from a tapped notification carrying TEXT (coin-N, pipe, background)",
      [&o](const std::string& v) {
        // The text is checked before it is stored, so o.notificationReward can only receive a
        // value the bridge accepts.
        if (!NotificationBridge::IsAcceptableRewardText(v)) return false;
        o.notificationReward = v;
        return true;
      },
      [](const std::string& v) {
        // The refused text may hold any characters or be very long, so it is shown through
        // LogExcerpt and not through Quoted. The length limit comes from the bridge's own
        // constant.
        return "--notification-reward needs 1 to " + std::to_string(NotificationBridge::kMaxRewardText) +
               " letters, digits and '-', not " + NotificationBridge::LogExcerpt(v);
      });
}

}  // namespace

// This has external linkage, unlike DefineGameOptions, so another command line can offer the
// option with the same wording. The callback keeps a reference to o, which must still exist when
// app parses.
void AddDataDirOption(CLI::App& app, Options& o) {
  cli::AddText(app, "--data-dir", "DIR", "keep player data in DIR (default $XDG_DATA_HOME/wellspring)",
               [&o](const std::string& v) { o.dataDir = v; });
}

// The same lifetime rule holds here: o is written during the parse, not by this call.
void AddRemoteSettingsOptions(CLI::App& app, Options& o) {
  cli::AddText(app, "--settings-config", "FILE",
               "remote settings deployment (default: remote-settings.json in the data dir, else the assets')",
               [&o](const std::string& v) { o.settingsConfig = v; });
  cli::AddText(app, "--settings-url", "URL", "fetch remote settings from URL", [&o](const std::string& v) { o.settingsUrl = v; });
  // Zero is a valid value, so the lower limit must stay at 0 for a fetch at every start to be
  // possible.
  cli::AddNumber<int>(app, "--settings-hours", "N", "hours between remote settings fetches (0: every start)", &o.settingsHours, 0,
                      std::numeric_limits<int>::max(), [](const std::string& v) {
                        return Quoted("--settings-hours needs a whole number of hours of at least 0", v);
                      });
}

std::string UsageText() {
  // Nothing is parsed here; this object only gives the option callbacks something to refer to
  // while the help text is built.
  Options ignored;
  CLI::App app("", "wellspring");
  DefineGameOptions(app, ignored);
  return app.help();
}

std::string VersionText() { return std::string("wellspring ") + WELLSPRING_VERSION; }

Result<Options> ParseCommandLine(const std::vector<std::string>& args) {
  // The options are declared before app, so they outlive the callbacks that refer to them.
  Options o;
  CLI::App app("", "wellspring");
  DefineGameOptions(app, o);
  cli::Outcome parsed = cli::Parse(app, args);
  // Parse leaves both the error and the unknown list empty for a help request, so it passes the
  // next two checks.
  o.help = parsed.help;
  if (!parsed.ok()) return Result<Options>::Fail(parsed.error);
  // Only the first unknown argument is named, even when there are several.
  if (!parsed.unknown.empty()) return Result<Options>::Fail("unknown option '" + parsed.unknown.front() + "' (try --help)");
  if (o.record && o.headless) return Result<Options>::Fail("--record writes a window session; it cannot be used with --headless");
  if (o.daily && o.level) return Result<Options>::Fail("--daily and --level each choose the first board; give one");
  if (o.record && o.replay)
    return Result<Options>::Fail("--record and --replay cannot be used together: a recording holds only the player's own input");
  // These three mean nothing outside the editor, so --grid 6x4 on its own is refused rather than
  // silently ignored.
  if (!o.editor && (o.editorFile || o.editorOut || o.editorGrid))
    return Result<Options>::Fail("--file, --out and --grid belong to the level editor: add --editor");
  // With --editor alone --level stays valid, since it then picks the shipped level to open; only a
  // second source for the board is a conflict.
  if (o.editor && o.editorFile && o.level)
    return Result<Options>::Fail("--editor opens one level: give --level N or --file PATH, not both");
  if (o.editor && o.adsDemo) return Result<Options>::Fail("--editor and --ads-demo open different screens; pick one");
  return Result<Options>::Ok(std::move(o));
}

}  // namespace ws
