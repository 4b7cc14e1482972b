// Opening links: the address check, the recording default and the spawning launcher.
#include "platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/Log.h"
#include "engine/Services.h"

// Turns an address into a command line and passes it to the launcher held by the current services.
// The address goes through the scheme and control-character check, is logged, becomes an argument
// vector, and then either starts a process or is appended to a record when no launcher is set.
// Launcher and record share one state object behind one mutex.
extern char** environ;

namespace ws {
namespace {

// The launcher and what the recording default was given, per services.
struct OpenerState {
  std::mutex mutex;
  UrlOpener::Launcher launcher;  // empty: the recording default
  std::vector<std::vector<std::string>> recorded;
};
OpenerState& State() { return Services::Current().Slot<OpenerState>(); }

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool Spawn(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow the strings in argv, which outlive the spawn call; the cast is needed
  // because posix_spawnp takes non-const char pointers. The list must end in a null pointer.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so the message is built from rc and not from
  // errno.
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    Log::Error("open url: could not start " + argv.front() + ": " + std::strerror(rc) + "; nothing opened");
    return false;
  }
  // Not waited for here: the opener may run as long as it likes. The thread only reaps it.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
  std::string_view rest;
  for (std::string_view scheme : {"market://", "https://", "http://"})
    if (StartsWith(url, scheme)) rest = url.substr(scheme.size());
  if (rest.empty()) return false;
  // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and count as control
  // characters.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

std::vector<std::string> UrlOpener::CommandFor(const std::string& url) { return {kOpenerProgram, url}; }

bool UrlOpener::Open(const std::string& url) {
  if (!IsAllowed(url)) {
    std::string shown;
    for (unsigned char c : url) shown += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    Log::Error("open url: refused \"" + shown + "\": only plain market://, https:// and http:// addresses are opened");
    return false;
  }
  Log::Info("open url: " + url);
  Launcher launcher;
  {
    OpenerState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Copied under the lock but called after it is released: Record takes the same mutex, and a
    // launcher may run for a while or call SetLauncher.
    launcher = s.launcher;
  }
  std::vector<std::string> argv = CommandFor(url);
  return launcher ? launcher(argv) : Record(argv);
}

UrlOpener::Launcher UrlOpener::SetLauncher(Launcher launcher) {
  OpenerState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  Launcher previous = std::move(s.launcher);
  s.launcher = std::move(launcher);
  return previous;
}

UrlOpener::Launcher UrlOpener::SystemLauncher() { return Spawn; }

bool UrlOpener::Record(const std::vector<std::string>& argv) {
  OpenerState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.recorded.push_back(argv);
  return true;
}

std::vector<std::vector<std::string>> UrlOpener::Recorded() {
  OpenerState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.recorded;
}

void UrlOpener::ClearRecorded() {
  OpenerState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.recorded.clear();
}

}  // namespace ws
