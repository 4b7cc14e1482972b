// The preference store over one SQLite file: opening and recovery, the write-through setters and
// the process-wide current store. The rules are in the header.
#include "platform/PreferenceStore.h"

#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"

namespace ws {

namespace fs = std::filesystem;

namespace {

std::unique_ptr<PreferenceStore> gCurrent;

// The stored type codes of the `type` column.
enum TypeCode : int { kIntCode = 0, kFloatCode = 1, kTextCode = 2 };

// What a failed open attempt means for the file.
enum class Fault {
  None,
  Damaged,      // the file itself is unusable: move it aside and start fresh
  Unavailable,  // the file may be fine (busy, newer schema, disk full): leave it, memory-only
};

struct Attempt {
  Fault fault = Fault::None;
  std::string label;   // "corrupt" or "unreadable", for the moved-aside name
  std::string reason;  // for the log
};

Attempt Classify(int rc, sqlite3* db) {
  std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT:
      return {Fault::Unavailable, "", reason};
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_AUTH:
      return {Fault::Damaged, "unreadable", reason};
    default:  // SQLITE_NOTADB, SQLITE_CORRUPT, a missing or malformed table
      return {Fault::Damaged, "corrupt", reason};
  }
}

// The report of an integrity check, one line and short enough for the log.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  constexpr size_t kMax = 160;
  if (text.size() > kMax) text = text.substr(0, kMax) + "...";
  return text;
}

// Runs SQL without results (no parameters: only this file's own constant statements).
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Runs a one-row query of this file's own and hands its first column to `read`.
template <typename F>
int QueryOne(sqlite3* db, const char* sql, F read) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    read(stmt);
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc;
}

// ---- migrations: step i turns schema i into schema i + 1 ----

int CreateTable(sqlite3* db) {
  // `value` has no declared type, so SQLite keeps each value exactly as bound.
  return Exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
}

using MigrationStep = int (*)(sqlite3*);
constexpr MigrationStep kMigrations[] = {CreateTable};
static_assert(std::size(kMigrations) == PreferenceStore::kSchemaVersion, "one step per schema version");

int Migrate(sqlite3* db, int from) {
  if (from == PreferenceStore::kSchemaVersion) return SQLITE_OK;
  int rc = Exec(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  for (int v = from; v < PreferenceStore::kSchemaVersion && rc == SQLITE_OK; ++v) rc = kMigrations[v](db);
  // PRAGMA takes no parameters; the number is this build's own constant.
  if (rc == SQLITE_OK)
    rc = Exec(db, ("PRAGMA user_version = " + std::to_string(PreferenceStore::kSchemaVersion)).c_str());
  if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
  if (rc != SQLITE_OK) Exec(db, "ROLLBACK");
  return rc;
}

// "20250301-120000" from the local clock.
std::string LocalStamp() {
  std::time_t local = static_cast<std::time_t>(Clock::NowLocalSeconds());
  std::tm tm{};
  gmtime_r(&local, &tm);  // the seconds already count local time
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Renames the file and its -wal/-shm companions to `path`.`label`-stamp; returns the new name
// of the main file, or nullopt (logged by the caller) when the rename was refused.
std::optional<std::string> MoveAside(const std::string& path, const std::string& label, std::string& error) {
  std::string base = path + "." + label + "-" + LocalStamp();
  std::string target = base;
  for (int n = 2; Exists(target) || Exists(target + "-wal"); ++n) target = base + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  for (const char* companion : {"-wal", "-shm"}) {
    if (!Exists(path + companion)) continue;
    fs::rename(path + companion, target + companion, ec);
    if (ec) Log::Warning("preferences: could not move " + path + companion + " aside (" + ec.message() + ")");
  }
  return target;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening

struct PreferenceStoreOpener {
  // One try at opening `path` into `store`; on failure `store` holds no database.
  static Attempt Try(PreferenceStore& store, const std::string& path) {
    Attempt a = Connect(store, path);
    if (a.fault != Fault::None) store.Close();
    return a;
  }

  static Attempt Connect(PreferenceStore& store, const std::string& path) {
    sqlite3*& db = store.db_;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Classify(rc, db);
    sqlite3_extended_result_codes(db, 1);
    if (sqlite3_db_readonly(db, "main") == 1) return {Fault::Damaged, "unreadable", "the file cannot be written"};

    // The first read of the file: garbage fails here with "file is not a database".
    int version = 0;
    rc = QueryOne(db, "PRAGMA user_version", [&](sqlite3_stmt* s) { version = sqlite3_column_int(s, 0); });
    if (rc != SQLITE_OK) return Classify(rc, db);
    std::string check;
    rc = QueryOne(db, "PRAGMA quick_check", [&](sqlite3_stmt* s) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      check = t ? reinterpret_cast<const char*>(t) : "";
    });
    if (rc != SQLITE_OK) return Classify(rc, db);
    if (check != "ok") return {Fault::Damaged, "corrupt", "integrity check: " + OneLine(check)};
    if (version > PreferenceStore::kSchemaVersion)
      return {Fault::Unavailable, "",
              "written by a newer version of the game (stored form " + std::to_string(version) + ", this build knows " +
                  std::to_string(PreferenceStore::kSchemaVersion) + ")"};

    if (Attempt a = SetDurability(db); a.fault != Fault::None) return a;
    rc = Migrate(db, version);
    if (rc != SQLITE_OK) return Classify(rc, db);
    rc = Load(store);
    if (rc != SQLITE_OK) return Classify(rc, db);
    rc = Prepare(store);
    if (rc != SQLITE_OK) return Classify(rc, db);
    return {};
  }

  // WAL with a sync at every commit (see the header for the choice). A file system without
  // the shared memory WAL needs keeps the rollback journal, which is just as durable, slower.
  static Attempt SetDurability(sqlite3* db) {
    std::string mode;
    int rc = QueryOne(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      mode = t ? reinterpret_cast<const char*>(t) : "";
    });
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return Classify(rc, db);
    if (rc != SQLITE_OK || mode != "wal")
      Log::Warning("preferences: write-ahead log unavailable (" + std::string(sqlite3_errmsg(db)) +
                   "); using the rollback journal, writes are slower but as durable");
    rc = Exec(db, "PRAGMA synchronous=FULL");
    if (rc != SQLITE_OK) return Classify(rc, db);
    return {};
  }

  // Reads every row into the table. A row whose value does not match its type reads as absent.
  static int Load(PreferenceStore& store) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(store.db_, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    int skipped = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      auto key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      PreferenceStore::Value value;
      if (key && ReadValue(stmt, value))
        store.values_.insert_or_assign(std::string(key, static_cast<size_t>(sqlite3_column_bytes(stmt, 0))), std::move(value));
      else
        ++skipped;
    }
    sqlite3_finalize(stmt);
    if (skipped > 0)
      Log::Warning("preferences: " + std::to_string(skipped) + " stored values in " + store.path_ +
                   " do not match their type; they read as absent");
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // The value of the current row into `out`; false when it does not match its type.
  static bool ReadValue(sqlite3_stmt* stmt, PreferenceStore::Value& out) {
    const int kind = sqlite3_column_type(stmt, 2);
    switch (sqlite3_column_int(stmt, 1)) {
      case kIntCode: {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        if (kind != SQLITE_INTEGER || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
          return false;
        out = static_cast<int32_t>(v);
        return true;
      }
      case kFloatCode:
        if (kind == SQLITE_NULL) out = std::numeric_limits<float>::quiet_NaN();  // SQLite stores NaN as NULL
        else if (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER) out = static_cast<float>(sqlite3_column_double(stmt, 2));
        else return false;
        return true;
      case kTextCode: {
        if (kind != SQLITE_TEXT) return false;
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        out = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 2)));
        return true;
      }
      default:
        return false;
    }
  }

  static int Prepare(PreferenceStore& store) {
    int rc = sqlite3_prepare_v3(store.db_,
                                "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                                -1, SQLITE_PREPARE_PERSISTENT, &store.upsert_, nullptr);
    if (rc != SQLITE_OK) return rc;
    return sqlite3_prepare_v3(store.db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                              &store.remove_, nullptr);
  }
};

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInDir(const std::string& dir) {
  std::unique_ptr<PreferenceStore> store(new PreferenceStore());
  const std::string path = (fs::path(dir) / kFileName).string();
  store->path_ = path;
  const bool existed = Exists(path);

  Attempt first = PreferenceStoreOpener::Try(*store, path);
  if (first.fault == Fault::None) {
    store->origin_ = existed ? Origin::Opened : Origin::Created;
    Log::Info("preferences: " + std::string(existed ? "opened " : "created ") + path + " (" +
              std::to_string(store->values_.size()) + " values)");
    return store;
  }
  store->values_.clear();

  if (first.fault == Fault::Unavailable || !Exists(path)) {
    Log::Error("preferences: cannot use " + path + " (" + first.reason +
               "); the file is left as it is and nothing will be saved this run");
    store->path_.clear();
    return store;
  }

  std::string renameError;
  std::optional<std::string> aside = MoveAside(path, first.label, renameError);
  if (!aside) {
    Log::Error("preferences: " + path + " is unusable (" + first.reason + ") and could not be moved aside (" +
               renameError + "); the file is left as it is and nothing will be saved this run");
    store->path_.clear();
    return store;
  }
  store->movedAside_ = *aside;
  Log::Error("preferences: " + path + " is unusable (" + first.reason + "); kept it as " + *aside +
             " and started from defaults with a fresh file");

  Attempt second = PreferenceStoreOpener::Try(*store, path);
  if (second.fault != Fault::None) {
    Log::Error("preferences: cannot create a fresh " + path + " (" + second.reason + "); nothing will be saved this run");
    store->values_.clear();
    store->path_.clear();
    return store;
  }
  store->origin_ = Origin::Recovered;
  return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
  return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

PreferenceStore::~PreferenceStore() { Close(); }

void PreferenceStore::Close() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(remove_);
  upsert_ = remove_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reads and writes

const PreferenceStore::Value* PreferenceStore::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
  const Value* v = Find(key);
  const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
  return i ? *i : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  const Value* v = Find(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const Value* v = Find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

bool PreferenceStore::SetInt(std::string_view key, int32_t value) { return Write(key, Value(value)); }
bool PreferenceStore::SetFloat(std::string_view key, float value) { return Write(key, Value(value)); }
bool PreferenceStore::SetString(std::string_view key, std::string_view value) { return Write(key, Value(std::string(value))); }

bool PreferenceStore::Write(std::string_view key, const Value& value) {
  values_.insert_or_assign(std::string(key), value);
  if (!db_) return true;
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (const int32_t* i = std::get_if<int32_t>(&value)) {
    sqlite3_bind_int(upsert_, 2, kIntCode);
    sqlite3_bind_int(upsert_, 3, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    sqlite3_bind_int(upsert_, 2, kFloatCode);
    if (std::isnan(*f)) sqlite3_bind_null(upsert_, 3);
    else sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
  } else {
    const std::string& s = std::get<std::string>(value);
    sqlite3_bind_int(upsert_, 2, kTextCode);
    sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
  }
  int rc = sqlite3_step(upsert_);
  std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  if (rc == SQLITE_DONE) return true;
  Log::Error("preferences: could not save \"" + std::string(key) + "\" to " + path_ + " (" + error +
             "); the new value lasts only until the game closes");
  return false;
}

bool PreferenceStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
  if (!db_) return true;
  sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  int rc = sqlite3_step(remove_);
  std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
  sqlite3_reset(remove_);
  sqlite3_clear_bindings(remove_);
  if (rc == SQLITE_DONE) return true;
  Log::Error("preferences: could not delete \"" + std::string(key) + "\" from " + path_ + " (" + error +
             "); it is gone only until the game closes");
  return false;
}

// ---------------------------------------------------------------------------------------------
// The process-wide store

PreferenceStore& PreferenceStore::Current() {
  if (!gCurrent) {
    Log::Warning("preferences: no store was opened; using one in memory, nothing will be saved");
    gCurrent = InMemory();
  }
  return *gCurrent;
}

std::unique_ptr<PreferenceStore> PreferenceStore::SetCurrent(std::unique_ptr<PreferenceStore> store) {
  std::swap(gCurrent, store);
  return store;
}

void PreferenceStore::OpenCurrent(const std::optional<std::string>& dataDir) {
  if (dataDir) {
    SetCurrent(OpenInDir(*dataDir));
    return;
  }
  Log::Warning("preferences: no data folder; progress and settings last only until the game closes");
  SetCurrent(InMemory());
}

}  // namespace ws
