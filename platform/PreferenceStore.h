// The preference store: the device-side map from text keys to 32-bit integers, floats and text
// that holds all of the player's lasting state. One SQLite file, prefs.sqlite3, in the player's
// data folder.
//
// Write-through. Every Set is one SQLite transaction, committed before Set returns, in WAL mode
// with synchronous=FULL: once Set has returned, the value survives a killed process and also a
// power cut or an OS crash. There is no save step and no flush. FULL costs about 100 µs a write
// against 17 µs for NORMAL (bench/store_bench); the game writes a handful of values per player
// action (a won level one batch of three), so that is well under a frame, and NORMAL could roll
// back the last writes on a power cut -- for instance keep a coin withdrawal but lose the item
// it paid for.
//
// Reads come from a copy of the whole table loaded at open (the table holds a few dozen rows),
// so a Get costs a hash lookup and never touches the disk.
//
// Types. Each key holds one type, the type of its last Set. Reading a key with another typed Get
// returns that Get's default, as on the phone: GetInt of a key last set with SetFloat gives the
// default, not a conversion. HasKey is true whatever the type. A float NaN is kept as NaN.
//
// Opening never fails; it may end memory-only. Store failures are of two kinds:
//   - damage: SQLite says the file is corrupt or not a database, or PRAGMA quick_check fails.
//     Only then is the file moved aside -- renamed to prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS
//     with its -wal/-shm companions, never deleted -- logged, and a fresh file is created, so the
//     game starts on defaults;
//   - unavailability: full disk, read-only file or folder, no permission, an I/O error, a file
//     busy in another program, a folder where the file should be. The file is left exactly as
//     it is; whatever can be read is loaded (read-only, without creating anything), and the store
//     holds this run's changes in memory, says why (SaveTrouble(), for the on-screen notice and
//     the log) and tries to open the file for writing again on a later write, at most once per
//     RetryDelay(). When that succeeds every change held so far is written in one transaction.
// A file written by a newer schema than this build knows is left untouched and the store runs
// memory-only for the whole run, so an older build cannot damage newer data; so does a store
// without a folder.
//
// A damaged write-ahead log: SQLite keeps only the changes before the first damaged frame and
// drops the rest when it next checkpoints. Before the first open the log is checked frame by
// frame; when committed changes lie beyond a damaged frame (or its header is damaged) the main
// file and the log are copied aside byte for byte (prefs.sqlite3.damaged-wal-STAMP and its
// -wal) and logged, then the store opens with what SQLite can recover.
//
// A write that fails later (disk full, busy beyond the busy timeout, removed file) is logged with
// the key name; Set returns false and the value still holds in memory, marked unsaved, so the
// next successful write (or the retry) saves it too. CommitOrDiscard is the all-or-nothing form
// for callers that must not act on a value that was not stored (a withdrawal).
//
// Batches: several keys in one transaction (a won level's unlock, page and coins), so a kill or
// a power cut keeps all of them or none.
//
// Concurrency with other processes: a busy timeout of kBusyTimeoutMs, so a short write by
// another program waits rather than failing at once. The game itself holds its data folder with
// a lock for the whole run (app/DataDir.h), so a second copy never opens this file for writing.
//
// Read-only opening (OpenReadOnly) is for tools and for a second copy of the game: it loads what
// it can read and never creates, moves or writes anything.
//
// Versioned form: PRAGMA user_version holds the schema number (kSchemaVersion). Opening runs the
// migration steps from the stored number up to the current one in one transaction; step 0 -> 1
// creates the table. A new stored form adds a step; nothing else changes.
//
// SQL uses bound parameters only. Keys and values are never written to the log except key names
// (which are the game's own constants).
//
// The current store lives in the services (engine/Services.h): start-up opens one in the data
// folder and installs it (OpenCurrent); game code reaches it through PreferenceStore::Current().
// Each test gets fresh services, so it starts with no store; it opens its own in a temporary
// folder and installs it with SetCurrent. Main thread only, once installed: a window run opens
// its store on a worker (Open) and hands it to the main thread before anything uses it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ws {

class PreferenceStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite3";
  static constexpr int kSchemaVersion = 1;
  // How long a write waits for another program's transaction on the file before it fails.
  static constexpr int kBusyTimeoutMs = 400;
  // How long an unavailable file is left alone before the next write tries it again.
  static constexpr std::chrono::milliseconds kDefaultRetryDelay{5000};

  using Value = std::variant<int32_t, float, std::string>;

  // How the store came to be, for start-up logs and tests.
  enum class Origin {
    Opened,       // an existing file, read as is
    Created,      // no file yet: a fresh one
    Recovered,    // the existing file was damaged, moved aside; a fresh one was created
    Unavailable,  // the file could not be opened for writing: loaded what could be read, retrying
    ReadOnly,     // opened by OpenReadOnly: loaded what could be read, never writes
    MemoryOnly,   // nothing is saved beyond this run (no folder, a newer schema)
  };

  // Several changes written in one transaction by Commit / CommitOrDiscard.
  class Batch {
   public:
    Batch& SetInt(std::string_view key, int32_t value) { return Add(key, Value(value)); }
    Batch& SetFloat(std::string_view key, float value) { return Add(key, Value(value)); }
    Batch& SetString(std::string_view key, std::string_view value) { return Add(key, Value(std::string(value))); }
    bool Empty() const { return changes_.empty(); }

   private:
    Batch& Add(std::string_view key, Value value) {
      changes_.emplace_back(std::string(key), std::move(value));
      return *this;
    }
    std::vector<std::pair<std::string, Value>> changes_;
    friend class PreferenceStore;
  };

  // Opens or creates `dir`/prefs.sqlite3 as described above. Never returns null.
  static std::unique_ptr<PreferenceStore> OpenInDir(const std::string& dir);
  // Loads `dir`/prefs.sqlite3 without creating, moving or writing anything; changes are held in
  // memory only. `why` is what SaveTrouble() reports (empty for tools that show nothing).
  static std::unique_ptr<PreferenceStore> OpenReadOnly(const std::string& dir, std::string why = {});
  // A store that keeps values in memory only (nothing is saved).
  static std::unique_ptr<PreferenceStore> InMemory();
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  // Each returns true once the value is durable (or held, for a store that saves nothing by
  // design: memory-only, read-only); false when the file write failed or the file is unavailable
  // (logged; the value is still held for this run and saved with a later successful write).
  bool SetInt(std::string_view key, int32_t value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  // Removes the key (any type); false only when the file write failed. Absent keys are fine.
  bool DeleteKey(std::string_view key);

  // Every change of `batch` in one transaction, with the changes still unsaved from before;
  // returns like Set. The values hold in memory either way.
  bool Commit(const Batch& batch);
  // All or nothing: true when the batch is durable (or held, for a store that saves nothing by
  // design); false when it could not be saved, and then memory is left as it was.
  bool CommitOrDiscard(const Batch& batch);

  Origin GetOrigin() const { return origin_; }
  bool IsPersistent() const { return db_ != nullptr; }
  // The file behind the store (the one read, for a read-only store), empty when memory-only.
  const std::string& FilePath() const { return path_; }
  // Where a damaged file was moved at open, empty when nothing was moved.
  const std::string& MovedAsidePath() const { return movedAside_; }
  // Where a copy of a damaged write-ahead log (with its main file) was kept, empty when none.
  const std::string& DamagedWalCopy() const { return walCopy_; }
  // Why the player's changes are not being saved right now, in a few words for the player
  // ("disk full", "the data folder is read-only", ...); empty while saving works and for the
  // plain memory-only store. Changes with each new episode of trouble (see TroubleEpisode).
  const std::string& SaveTrouble() const { return trouble_; }
  // Counts the episodes of trouble so far (0: none), so a notice can show once for each.
  int TroubleEpisode() const { return episode_; }
  // Changes held in memory that are not in the file yet.
  size_t UnsavedChanges() const { return pending_.size(); }
  // How long an unavailable file is left alone between tries; tests set 0 to retry at once.
  void SetRetryDelay(std::chrono::milliseconds delay) { retryDelay_ = delay; }

  // ---- the current store (one per services) ----
  // The installed store. When none was installed, a memory-only one is made (logged).
  static PreferenceStore& Current();
  // Installs `store` (null: none) and returns the previous one. References obtained from
  // Current() before the call refer to the previous store.
  static std::unique_ptr<PreferenceStore> SetCurrent(std::unique_ptr<PreferenceStore> store);
  // Start-up: opens the store in the data folder and installs it; without a folder, installs a
  // memory-only store and logs a warning.
  static void OpenCurrent(const std::optional<std::string>& dataDir);
  // The store OpenCurrent installs, not installed: the game opens it on a worker while its
  // window's video starts and installs it (SetCurrent, main thread) once both are done.
  static std::unique_ptr<PreferenceStore> Open(const std::optional<std::string>& dataDir);

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Table = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
  // A change not yet in the file: the value, or nullopt for a deleted key. Ordered, so the file
  // sees the keys in a stable order.
  using Pending = std::map<std::string, std::optional<Value>, std::less<>>;
  using SteadyTime = std::chrono::steady_clock::time_point;

  PreferenceStore() = default;
  bool Change(std::string_view key, std::optional<Value> value);
  bool SavesNothing() const { return origin_ == Origin::ReadOnly || origin_ == Origin::MemoryOnly; }
  // Writes every pending change in one transaction, reconnecting first when the file is
  // unavailable and the retry delay has passed. True when nothing is left unsaved.
  bool Flush(std::string_view firstKey);
  int WritePending();
  bool Reconnect();
  void EnterTrouble(const std::string& reason, const std::string& detail, std::string_view key);
  const Value* Find(std::string_view key) const;
  void Close();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  Origin origin_ = Origin::MemoryOnly;
  std::string path_;
  std::string movedAside_;
  std::string walCopy_;
  Table values_;
  Pending pending_;
  std::string trouble_;
  int episode_ = 0;
  std::chrono::milliseconds retryDelay_ = kDefaultRetryDelay;
  SteadyTime lastTry_{};  // the last try at the file while in trouble

  friend struct PreferenceStoreOpener;
};

}  // namespace ws
