// The services the game runs on, in one object: the asset folder, the log sinks the program
// added, the clock, and typed slots for what the layers above the engine bring (the preference
// store, the data folder's users, the URL opener, the host bridge, the end-of-level hooks).
//
// Why one object: every piece of process state that used to sit behind its own setter lives
// here, so a run (the game, a tool, one test) builds one, installs it, and gets all of it back
// fresh when the next one is installed. Nothing else in the program keeps mutable state at file
// level except the design's static `Instance` singletons.
//
//   Services services;                  // the game's, made first in RunGame
//   Services::Scope installed(services);
//   services.SetAssetDir("/usr/share/wellspring");
//   Services::Current().Slot<EndOfLevelHooks>().openEndScreens = ...;
//
// The engine knows only its own part; the layers above keep their state in slots keyed by type,
// so this header names no game type and the layers stay one-way. Components reach the services
// through their engine (Engine::GetServices(), the set current when the engine was made); code
// that runs without an engine (tools, the store's own tests) uses Services::Current().
//
// Without an installed set, Current() is a process default made on first use, so a bare tool or
// a benchmark behaves as before. Install and uninstall on the main thread; slots hold shared
// pointers, and Share() hands one out under the lock so another thread can keep using a
// service while the main thread replaces it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace ws {

class LogSink;

class Services {
 public:
  Services();
  // Drops the slots, newest first (a hook set before the store may still be called while the
  // store closes), then removes the log sinks added through AddLogSink.
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // The installed set, or the process default when none is installed.
  static Services& Current();
  // Installs a set for its own lifetime and puts the previous one back after. Scopes nest.
  class Scope {
   public:
    explicit Scope(Services& services);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Services* previous_;
    Services* mine_;
  };

  // ---- what the engine knows ----
  // The asset folder: --assets, else WELLSPRING_ASSETS, else the build's source assets.
  const std::string& AssetDir() const { return assetDir_; }
  void SetAssetDir(std::string dir) { assetDir_ = std::move(dir); }
  // Adds a sink to the log for as long as these services live (null is ignored); returns it so
  // it can be removed sooner.
  LogSink* AddLogSink(std::unique_ptr<LogSink> sink);
  void RemoveLogSink(LogSink* sink);
  // The UTC "now" in seconds since the epoch; empty: the system clock. Read by Clock.
  void SetUtcClock(std::function<int64_t()> utcNow);
  std::function<int64_t()> UtcClock() const;

  // ---- slots for the layers above ----
  // The value of type T, default-made on first use. The reference stays good until the slot is
  // replaced or the services go; main thread, unless T guards itself.
  template <typename T>
  T& Slot() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (void* found = FindLocked(typeid(T))) return *static_cast<T*>(found);
    auto made = std::make_shared<T>();
    T& ref = *made;
    slots_.push_back({typeid(T), std::move(made)});
    return ref;
  }
  // The slot's value shared, for a thread that must keep it alive while it works.
  template <typename T>
  std::shared_ptr<T> Share() {
    Slot<T>();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : slots_)
      if (entry.type == typeid(T)) return std::static_pointer_cast<T>(entry.value);
    return nullptr;
  }
  // Whether the slot was made yet.
  template <typename T>
  bool Has() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return FindLocked(typeid(T)) != nullptr;
  }

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> value;
  };
  void* FindLocked(std::type_index type) const;

  mutable std::mutex mutex_;
  std::vector<Entry> slots_;  // in the order made; a handful, so a scan beats a hash
  std::string assetDir_;
  std::vector<LogSink*> sinks_;
  std::function<int64_t()> utcNow_;
};

}  // namespace ws
