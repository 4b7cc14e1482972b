// Where the player's data lives: --data-dir, else $XDG_DATA_HOME/wellspring, else
// ~/.local/share/wellspring. Created on demand by the game; never by the read-only tools.
//
// One running game holds the folder: DataDirLock takes an exclusive flock on `wellspring.lock`
// in it for the whole run (the kernel drops it when the process ends, killed or not). A second
// copy finds it held and must not write there. When the lock file can be neither created nor
// opened (a read-only folder) the lock is taken on the folder itself, which every copy can open.
#pragma once

#include <optional>
#include <string>

namespace ws {

// Resolves and creates the folder; on failure logs why and returns nullopt.
std::optional<std::string> PrepareDataDir(const std::optional<std::string>& override);
// Resolves the folder without creating anything; nullopt without an override, XDG_DATA_HOME or HOME.
std::optional<std::string> ResolveDataDir(const std::optional<std::string>& override);

class DataDirLock {
 public:
  static constexpr const char* kFileName = "wellspring.lock";

  enum class State {
    Held,          // this process holds the folder
    HeldElsewhere, // another process holds it
    Unlocked,      // no lock could be taken at all (logged); the run goes on without one
  };

  // Tries once, without waiting.
  static DataDirLock Acquire(const std::string& dir);
  DataDirLock(DataDirLock&& other) noexcept;
  DataDirLock& operator=(DataDirLock&& other) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

  State GetState() const { return state_; }
  // The process id written by the holder, when another process holds the folder and said so.
  const std::string& Holder() const { return holder_; }

 private:
  DataDirLock() = default;
  int fd_ = -1;
  State state_ = State::Unlocked;
  std::string holder_;
};

}  // namespace ws
