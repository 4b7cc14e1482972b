// Opens a link with the system's opener, the way the phone hands a store page to its store.
//
//   UrlOpener::Open("market://details?id=com.wellspring.game");
//
// Only plain "market://", "https://" and "http://" addresses with something after the scheme
// and no control characters are opened; anything else is refused with an error line. The
// address is one argument of the opener's argument vector; no shell ever sees it.
//
// Who opens: a launcher (a function object over the argument vector), one per services. The
// built-in default only records and logs, so tests and headless runs can never start a browser.
// The desktop game with a window installs the real one at start-up:
//
//   UrlOpener::SetLauncher(UrlOpener::SystemLauncher());
//
// The real launcher starts argv[0] (found on PATH) with posix_spawnp and does not wait for it;
// a detached thread reaps the child when it exits, so no zombie is left behind.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

class UrlOpener {
 public:
  // Starts the command; true when it was started.
  using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

  static constexpr const char* kOpenerProgram = "xdg-open";

  // Validates, logs "open url: <address>" and hands {"xdg-open", address} to the launcher.
  // False when refused or when the launcher could not start it.
  static bool Open(const std::string& url);
  static bool IsAllowed(std::string_view url);
  static std::vector<std::string> CommandFor(const std::string& url);

  // Installs a launcher (an empty one restores the recording default); returns the previous.
  static Launcher SetLauncher(Launcher launcher);
  // posix_spawnp of argv[0] with argv, not waited for (reaped by a detached thread).
  static Launcher SystemLauncher();
  // The argument vectors the recording default was given, oldest first.
  static std::vector<std::vector<std::string>> Recorded();
  static void ClearRecorded();

 private:
  static bool Record(const std::vector<std::string>& argv);
};

}  // namespace ws
