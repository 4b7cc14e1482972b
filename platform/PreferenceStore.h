// The preference store: the device-side map from text keys to 32-bit integers, floats and text
// that holds all of the player's lasting state. One SQLite file, prefs.sqlite3, in the player's
// data folder.
//
// Write-through. Every Set is one SQLite transaction, committed before Set returns, in WAL mode
// with synchronous=FULL: once Set has returned, the value survives a killed process and also a
// power cut or an OS crash. There is no save step and no flush. FULL costs about 250 µs a write
// against 33 µs for NORMAL; the game writes a handful of values per player action (a won level
// writes about six), so that is well under a frame, and NORMAL could roll back the last writes
// on a power cut -- for instance keep a coin withdrawal but lose the item it paid for.
//
// Reads come from a copy of the whole table loaded at open (the table holds a few dozen rows),
// so a Get costs a hash lookup and never touches the disk.
//
// Types. Each key holds one type, the type of its last Set. Reading a key with another typed Get
// returns that Get's default, as on the phone: GetInt of a key last set with SetFloat gives the
// default, not a conversion. HasKey is true whatever the type. A float NaN is kept as NaN.
//
// Opening never fails; it may end memory-only. In detail:
//   - a missing file is created with the current schema;
//   - a file that is not a database, is corrupt, cannot be opened for reading and writing, or
//     whose first read fails is moved aside -- renamed to prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS
//     (or .unreadable-...), with its -wal/-shm companions, never deleted -- an error is logged,
//     and a fresh file is created, so the game starts on defaults;
//   - a file written by a newer schema than this build knows is left untouched and the store
//     runs memory-only for this run (logged), so an older build cannot damage newer data;
//   - a file that is busy (locked by another process) is left untouched, memory-only (logged);
//   - when no file can be made at all (no folder, folder not writable, rename refused) the store
//     is memory-only, logged.
// A write that fails later (disk full, file removed) is logged and Set returns false; the value
// is still kept in memory, so the rest of the run sees it, but it is lost when the game closes.
//
// Versioned form: PRAGMA user_version holds the schema number (kSchemaVersion). Opening runs the
// migration steps from the stored number up to the current one in one transaction; step 0 -> 1
// creates the table. A new stored form adds a step; nothing else changes.
//
// SQL uses bound parameters only. Keys and values are never written to the log except key names
// (which are the game's own constants).
//
// Process-wide current store: start-up opens one in the data folder and installs it
// (OpenCurrent); game code reaches it through PreferenceStore::Current(). Tests open their own
// store in a temporary folder and install it with SetCurrent. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace ws {

class PreferenceStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite3";
  static constexpr int kSchemaVersion = 1;

  // How the store came to be, for start-up logs and tests.
  enum class Origin {
    Opened,      // an existing file, read as is
    Created,     // no file yet: a fresh one
    Recovered,   // the existing file was unusable, moved aside; a fresh one was created
    MemoryOnly,  // nothing is saved beyond this run
  };

  // Opens or creates `dir`/prefs.sqlite3 as described above. Never returns null.
  static std::unique_ptr<PreferenceStore> OpenInDir(const std::string& dir);
  // A store that keeps values in memory only (nothing is saved).
  static std::unique_ptr<PreferenceStore> InMemory();
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  // Each returns true once the value is durable (or held, for a memory-only store); false when
  // the file write failed (logged; the value is still held for this run).
  bool SetInt(std::string_view key, int32_t value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  // Removes the key (any type); false only when the file write failed. Absent keys are fine.
  bool DeleteKey(std::string_view key);

  Origin GetOrigin() const { return origin_; }
  bool IsPersistent() const { return db_ != nullptr; }
  // The file behind the store, empty when memory-only.
  const std::string& FilePath() const { return path_; }
  // Where an unusable file was moved at open, empty when nothing was moved.
  const std::string& MovedAsidePath() const { return movedAside_; }

  // ---- the process-wide store ----
  // The installed store. When none was installed, a memory-only one is made (logged).
  static PreferenceStore& Current();
  // Installs `store` (null: none) and returns the previous one. References obtained from
  // Current() before the call refer to the previous store.
  static std::unique_ptr<PreferenceStore> SetCurrent(std::unique_ptr<PreferenceStore> store);
  // Start-up: opens the store in the data folder and installs it; without a folder, installs a
  // memory-only store and logs a warning.
  static void OpenCurrent(const std::optional<std::string>& dataDir);

  using Value = std::variant<int32_t, float, std::string>;

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Table = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

  PreferenceStore() = default;
  bool Write(std::string_view key, const Value& value);
  const Value* Find(std::string_view key) const;
  void Close();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  Origin origin_ = Origin::MemoryOnly;
  std::string path_;
  std::string movedAside_;
  Table values_;

  friend struct PreferenceStoreOpener;
};

}  // namespace ws
