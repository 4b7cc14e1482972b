// Resolving the player's data folder and holding it for the run.
#include "app/DataDir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/Log.h"

namespace ws {

// Finds the folder path from the override or the environment, creates it on request, and guards it
// with an advisory lock. PrepareDataDir builds on ResolveDataDir and gives the path that Acquire
// can then lock. The lock belongs to an open descriptor, so it lasts as long as the DataDirLock
// object that owns that descriptor, through moves, until its destructor. A variable set to an
// empty text counts as unset, while an override is taken as it is.
std::optional<std::string> ResolveDataDir(const std::optional<std::string>& override) {
  if (override) return *override;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return (std::filesystem::path(xdg) / "wellspring").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (std::filesystem::path(home) / ".local" / "share" / "wellspring").string();
  return std::nullopt;
}

std::optional<std::string> PrepareDataDir(const std::optional<std::string>& override) {
  std::optional<std::string> resolved = ResolveDataDir(override);
  if (!resolved) {
    Log::Error("data folder: neither XDG_DATA_HOME nor HOME is set; pass --data-dir; nothing will be stored");
    return std::nullopt;
  }
  std::filesystem::path dir = *resolved;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A folder that already exists is no error to create_directories, so later runs pass here too.
  if (ec || !std::filesystem::is_directory(dir)) {
    Log::Error("data folder " + dir.string() + " cannot be created (" + ec.message() + "); nothing will be stored");
    return std::nullopt;
  }
  return dir.string();
}

namespace {

// What the holder wrote into the lock file: its process id, or empty.
std::string ReadHolder(int fd) {
  char text[32] = {};
  ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return "";
  std::string pid(text, static_cast<size_t>(n));
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  // Only digits count as a process id: "4711\n" gives "4711", while "47x" gives an empty text.
  return pid.find_first_not_of("0123456789") == std::string::npos ? pid : "";
}

}  // namespace

DataDirLock DataDirLock::Acquire(const std::string& dir) {
  DataDirLock lock;
  const std::string path = (std::filesystem::path(dir) / kFileName).string();
  bool onFile = true;
  // No O_TRUNC here: the id of a running holder must survive until flock has decided. O_CLOEXEC
  // keeps the descriptor, and the lock with it, out of programs started later.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // flock needs no write access, so a lock file that can only be read still serves.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    onFile = false;
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) {
    Log::Warning("data folder: cannot take the lock on " + dir + " (" + std::strerror(errno) +
                 "); another copy of the game would not be noticed");
    return lock;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Kept at once, because later calls may overwrite errno.
    const int err = errno;
    if (err == EWOULDBLOCK) {
      lock.state_ = State::HeldElsewhere;
      if (onFile) lock.holder_ = ReadHolder(fd);
    } else {
      Log::Warning("data folder: cannot take the lock on " + dir + " (" + std::strerror(err) +
                   "); another copy of the game would not be noticed");
    }
    ::close(fd);
    return lock;
  }
  lock.fd_ = fd;
  lock.state_ = State::Held;
  // Our process id, for the message a second copy shows; best effort (a full disk may refuse).
  std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied first, or a shorter id would leave old digits behind: "99\n" over "12345\n" reads
  // "99\n45\n", which ReadHolder rejects.
  if (onFile && ::ftruncate(fd, 0) == 0) {
    ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    (void)written;
  }
  return lock;
}

// The source is left with -1, so exactly one destructor closes the descriptor.
DataDirLock::DataDirLock(DataDirLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(other.state_), holder_(std::move(other.holder_)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    state_ = other.state_;
    holder_ = std::move(other.holder_);
  }
  return *this;
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the flock
}

}  // namespace ws
