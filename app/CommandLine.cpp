// Command-line parsing for the game binary.
#include "app/CommandLine.h"

#include <charconv>

namespace ws {
namespace {

template <typename T>
bool ParseNumber(const std::string& text, T* out) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseSize(const std::string& text, int* w, int* h) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseNumber(text.substr(0, x), w) && ParseNumber(text.substr(x + 1), h) && *w >= 120 && *h >= 120 &&
         *w <= 8192 && *h <= 8192;
}

}  // namespace

std::string UsageText() {
  return "usage: wellspring [options]\n"
         "\n"
         "A pipe puzzle: turn the tiles until water runs from the valve to the goal.\n"
         "\n"
         "options:\n"
         "  --help              show this text and exit\n"
         "  --version           show the version and exit\n"
         "  --headless          run without a window (fixed 1/60 s frames)\n"
         "  --frames N          stop after N frames (1 to 2^63-1)\n"
         "  --screenshot FILE   write a PNG of the last frame to FILE\n"
         "  --data-dir DIR      keep player data in DIR (default $XDG_DATA_HOME/wellspring)\n"
         "  --seed N            seed the random numbers (same seed, same game)\n"
         "  --log FILE          also write the log to FILE\n"
         "  --assets DIR        read game assets from DIR\n"
         "  --size WxH          window size in pixels (default 540x960)\n"
         "  --level N           start straight on level N (1 is the first)\n"
         "  --ads FILE          sandbox advert behaviour (default: ads-sandbox.json in the data dir)\n"
         "  --ads-autoplay      full-screen sandbox adverts close by themselves\n"
         "  --ads-demo          open the advert demonstration screen\n"
         "  --settings-config FILE  remote settings deployment (default: remote-settings.json in the data dir)\n"
         "  --settings-url URL  fetch remote settings from URL\n"
         "  --settings-hours N  hours between remote settings fetches (0: every start)\n"
         "  --replay FILE       play the input written in FILE (docs/replay.md); headless runs\n"
         "                      stop at its end, a window stays open\n"
         "  --record FILE       write this window session's input to FILE as a replay (a new file)\n"
         "\n"
         "keys: Escape back, F11 or Alt+Enter fullscreen, F12 screenshot; on the board the arrows\n"
         "move the cell cursor and Space or Enter taps the cell under it; Tab and Shift+Tab move\n"
         "the focus ring over the buttons (so do the arrows where there is no board) and Enter\n"
         "presses the button in it\n";
}

std::string VersionText() { return std::string("wellspring ") + WELLSPRING_VERSION; }

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) {
        r.error = "option " + a + " needs a value";
        return false;
      }
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames") {
      long long n = 0;
      if (!value(&v)) return r;
      if (!ParseNumber(v, &n) || n < 1 || n > kMaxFrames) {
        r.error = "--frames needs a whole number of frames from 1 to " + std::to_string(kMaxFrames) + ", not '" + v + "'";
        return r;
      }
      o.frames = n;
    } else if (a == "--screenshot") {
      if (!value(&v)) return r;
      o.screenshot = v;
    } else if (a == "--data-dir") {
      if (!value(&v)) return r;
      o.dataDir = v;
    } else if (a == "--seed") {
      uint64_t s = 0;
      if (!value(&v)) return r;
      if (!ParseNumber(v, &s)) {
        r.error = "--seed needs a non-negative whole number, not '" + v + "'";
        return r;
      }
      o.seed = s;
    } else if (a == "--log") {
      if (!value(&v)) return r;
      o.logFile = v;
    } else if (a == "--assets") {
      if (!value(&v)) return r;
      o.assetDir = v;
    } else if (a == "--level") {
      int n = 0;
      if (!value(&v)) return r;
      if (!ParseNumber(v, &n) || n < 1 || n > 999) {
        r.error = "--level needs a level number from 1 to 999, not '" + v + "'";
        return r;
      }
      o.level = n;
    } else if (a == "--ads") {
      if (!value(&v)) return r;
      o.adsFile = v;
    } else if (a == "--ads-autoplay") {
      o.adsAutoplay = true;
    } else if (a == "--ads-demo") {
      o.adsDemo = true;
    } else if (a == "--settings-config") {
      if (!value(&v)) return r;
      o.settingsConfig = v;
    } else if (a == "--settings-url") {
      if (!value(&v)) return r;
      o.settingsUrl = v;
    } else if (a == "--settings-hours") {
      int n = 0;
      if (!value(&v)) return r;
      if (!ParseNumber(v, &n) || n < 0) {
        r.error = "--settings-hours needs a whole number of hours of at least 0, not '" + v + "'";
        return r;
      }
      o.settingsHours = n;
    } else if (a == "--replay") {
      if (!value(&v)) return r;
      o.replay = v;
    } else if (a == "--record") {
      if (!value(&v)) return r;
      o.record = v;
    } else if (a == "--size") {
      if (!value(&v)) return r;
      if (!ParseSize(v, &o.windowWidth, &o.windowHeight)) {
        r.error = "--size needs WIDTHxHEIGHT in pixels (120..8192), not '" + v + "'";
        return r;
      }
    } else {
      r.error = "unknown option '" + a + "' (try --help)";
      return r;
    }
  }
  if (o.record && o.headless) r.error = "--record writes a window session; it cannot be used with --headless";
  else if (o.record && o.replay) r.error = "--record and --replay cannot be used together: a recording holds only the player's own input";
  return r;
}

}  // namespace ws
