// The preference store over one SQLite file: opening, recovery and the two kinds of failure, the
// write-through setters and batches, the retry of an unavailable file, the check of the
// write-ahead log, and the current store (kept in the services). The rules are in the header.
#include "platform/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Services.h"

namespace ws {

namespace fs = std::filesystem;

namespace {

// The stored type codes of the `type` column.
enum TypeCode : int { kIntCode = 0, kFloatCode = 1, kTextCode = 2 };

// What a failed open attempt means for the file.
enum class Fault {
  None,
  Damaged,      // SQLite found the file itself broken: move it aside and start fresh
  Newer,        // a newer stored form: leave it, memory-only for the run
  Unavailable,  // the file may be fine (full disk, read-only, busy): leave it, load it read-only, retry
};

struct Attempt {
  Fault fault = Fault::None;
  std::string reason;   // for the log: SQLite's own words
  std::string trouble;  // for the player: a few words ("disk full")
};

// A few words for the player about why the file cannot be written; `rc` is SQLite's result and
// `err` the system error behind it (0 when unknown).
std::string TroubleText(int rc, int err) {
  // The system's error says most; SQLite's code is the fallback.
  if (err == ENOSPC || err == EDQUOT) return "disk full";
  if (err == EROFS) return "the data folder is read-only";
  if (err == EACCES || err == EPERM) return "no permission to write the data folder";
  const int primary = rc & 0xff;
  if (primary == SQLITE_FULL) return "disk full";
  if (primary == SQLITE_READONLY) return "the data folder is read-only";
  if (primary == SQLITE_PERM || primary == SQLITE_AUTH) return "no permission to write the data folder";
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return "the file is in use by another program";
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return "the preference file is damaged";
  if (primary == SQLITE_IOERR) return "the disk reported an error";
  return "the preference file cannot be opened";
}

// Only SQLite's own verdict that the bytes are broken counts as damage; every other failure
// (I/O, full disk, read-only, permission, busy, a folder in the way) leaves the file alone.
Attempt Classify(int rc, sqlite3* db) {
  std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const int err = db ? sqlite3_system_errno(db) : 0;
  if (err != 0) reason += std::string(", ") + std::strerror(err);
  const int primary = rc & 0xff;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return {Fault::Damaged, reason, TroubleText(rc, err)};
  return {Fault::Unavailable, reason, TroubleText(rc, err)};
}

// Why a file SQLite opened read-only cannot be written: asks the system directly.
Attempt NotWritable(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  const int err = fd < 0 ? errno : 0;
  if (fd >= 0) ::close(fd);
  return {Fault::Unavailable, "the file cannot be opened for writing" + (err ? ": " + std::string(std::strerror(err)) : ""),
          TroubleText(SQLITE_READONLY, err)};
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

std::string TextColumn(sqlite3_stmt* s) {
  const unsigned char* t = sqlite3_column_text(s, 0);
  return t ? reinterpret_cast<const char*>(t) : "";
}

// ---- the write-ahead log check ----
//
// The log is a 32-byte header and frames of (24-byte header + one page). A frame belongs to the
// current log when its salts match the header's, and is intact when the running checksum over
// the frames before it and its own first 8 header bytes and page matches. SQLite stops at the
// first frame that fails and drops everything after it. That is harmless for an unfinished
// transaction at the end (the player was never told it happened), but a commit frame of the
// current log after a broken frame means changes the player was told about are about to go.

uint32_t Big32(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
uint32_t Little32(const unsigned char* p) {
  return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | uint32_t{p[0]};
}

void WalChecksum(bool bigEndian, const unsigned char* data, size_t size, uint32_t& s0, uint32_t& s1) {
  for (size_t i = 0; i + 8 <= size; i += 8) {
    s0 += (bigEndian ? Big32(data + i) : Little32(data + i)) + s1;
    s1 += (bigEndian ? Big32(data + i + 4) : Little32(data + i + 4)) + s0;
  }
}

// Empty when the log loses nothing the player was told about; otherwise what is wrong.
std::string WalDamage(const std::string& walPath) {
  constexpr size_t kHeader = 32, kFrameHeader = 24;
  constexpr size_t kMaxSize = size_t{256} << 20;  // the game's log stays far below; a giant one is left to SQLite
  std::error_code ec;
  const auto size = fs::file_size(walPath, ec);
  if (ec || size <= kHeader || size > kMaxSize) return "";
  std::ifstream in(walPath, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() <= kHeader) return "";

  const uint32_t magic = Big32(b.data());
  const uint32_t pageSize = Big32(b.data() + 8);
  const bool pageSizeOk = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
  if ((magic != 0x377f0682 && magic != 0x377f0683) || Big32(b.data() + 4) != 3007000 || !pageSizeOk)
    return "its header is unreadable";
  const bool bigEndian = (magic & 1) != 0;
  uint32_t s0 = 0, s1 = 0;
  WalChecksum(bigEndian, b.data(), 24, s0, s1);
  if (s0 != Big32(b.data() + 24) || s1 != Big32(b.data() + 28)) return "its header checksum does not match";

  const uint32_t salt1 = Big32(b.data() + 16), salt2 = Big32(b.data() + 20);
  const size_t frameSize = kFrameHeader + pageSize;
  const size_t frames = (b.size() - kHeader) / frameSize;
  auto frame = [&](size_t i) { return b.data() + kHeader + i * frameSize; };
  auto current = [&](size_t i) { return Big32(frame(i) + 8) == salt1 && Big32(frame(i) + 12) == salt2; };
  size_t broken = frames;
  for (size_t i = 0; i < frames && current(i); ++i) {
    WalChecksum(bigEndian, frame(i), 8, s0, s1);
    WalChecksum(bigEndian, frame(i) + kFrameHeader, pageSize, s0, s1);
    if (s0 != Big32(frame(i) + 16) || s1 != Big32(frame(i) + 20)) {
      broken = i;
      break;
    }
  }
  for (size_t i = broken; i < frames; ++i)
    if (current(i) && Big32(frame(i) + 4) != 0)
      return "frame " + std::to_string(broken + 1) + " of " + std::to_string(frames) +
             " is damaged and committed changes follow it";
  return "";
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

// A name beside `path` for a kept file: `path`.`label`-stamp, with -2, -3 ... when taken.
std::string AsideName(const std::string& path, const std::string& label) {
  std::string base = path + "." + label + "-" + LocalStamp();
  std::string target = base;
  for (int n = 2; Exists(target) || Exists(target + "-wal"); ++n) target = base + "-" + std::to_string(n);
  return target;
}

// Renames the file and its -wal/-shm companions to `path`.`label`-stamp; returns the new name
// of the main file, or nullopt (logged by the caller) when the rename was refused.
std::optional<std::string> MoveAside(const std::string& path, const std::string& label, std::string& error) {
  const std::string target = AsideName(path, label);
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


// Copies the main file and its -wal beside them, byte for byte; the copy of the main file, or
// nullopt (with `error`) when the copy could not be made (nothing is left half-made).
std::optional<std::string> CopyAside(const std::string& path, const std::string& label, std::string& error) {
  const std::string target = AsideName(path, label);
  std::error_code ec;
  if (fs::copy_file(path, target, ec) && fs::copy_file(path + "-wal", target + "-wal", ec)) return target;
  error = ec.message();
  fs::remove(target, ec);
  fs::remove(target + "-wal", ec);
  return std::nullopt;
}

// A file name as an SQLite URI path: everything but unreserved characters and '/' escaped.
std::string UriPath(const std::string& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening

struct PreferenceStoreOpener {
  // One try at opening `path` for writing into `store`, loading its rows into `into`; on
  // failure `store` holds no database.
  static Attempt Try(PreferenceStore& store, const std::string& path, PreferenceStore::Table& into) {
    Attempt a = Connect(store, path, into);
    if (a.fault != Fault::None) store.Close();
    return a;
  }

  static Attempt Connect(PreferenceStore& store, const std::string& path, PreferenceStore::Table& into) {
    if (Attempt a = GuardWal(store, path); a.fault != Fault::None) return a;
    sqlite3*& db = store.db_;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Classify(rc, db);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, PreferenceStore::kBusyTimeoutMs);
    // SQLite falls back to read-only when the file cannot be opened for writing.
    if (sqlite3_db_readonly(db, "main") == 1) return NotWritable(path);

    int version = 0;
    if (Attempt a = CheckReadable(db, version); a.fault != Fault::None) return a;
    if (Attempt a = SetDurability(db); a.fault != Fault::None) return a;
    rc = Migrate(db, version);
    if (rc == SQLITE_OK) rc = Load(db, path, into);
    if (rc == SQLITE_OK) rc = Prepare(store);
    if (rc != SQLITE_OK) return Classify(rc, db);
    return {};
  }

  // The first read of the file (garbage fails here with "file is not a database"), the
  // integrity check and the stored form's number.
  static Attempt CheckReadable(sqlite3* db, int& version) {
    int rc = QueryOne(db, "PRAGMA user_version", [&](sqlite3_stmt* s) { version = sqlite3_column_int(s, 0); });
    if (rc != SQLITE_OK) return Classify(rc, db);
    std::string check;
    rc = QueryOne(db, "PRAGMA quick_check", [&](sqlite3_stmt* s) { check = TextColumn(s); });
    if (rc != SQLITE_OK) return Classify(rc, db);
    if (check != "ok") return {Fault::Damaged, "integrity check: " + OneLine(check), "the preference file is damaged"};
    if (version > PreferenceStore::kSchemaVersion)
      return {Fault::Newer,
              "written by a newer version of the game (stored form " + std::to_string(version) + ", this build knows " +
                  std::to_string(PreferenceStore::kSchemaVersion) + ")",
              ""};
    return {};
  }

  // Before SQLite first reads a left-over log: when the log would lose committed changes, keep
  // a copy of it and its main file. Without a copy the file is not opened for writing, since
  // the first checkpoint would drop those changes for good.
  static Attempt GuardWal(PreferenceStore& store, const std::string& path) {
    if (!store.walCopy_.empty()) return {};
    std::string damage = WalDamage(path + "-wal");
    if (damage.empty()) return {};
    std::string error;
    std::optional<std::string> copy = CopyAside(path, "damaged-wal", error);
    if (!copy) {
      Log::Error("preferences: the write-ahead log " + path + "-wal is damaged (" + damage +
                 ") and no copy of it could be made (" + error + "); the file is left as it is");
      return {Fault::Unavailable, "damaged write-ahead log, no copy made: " + error, TroubleText(0, 0)};
    }
    store.walCopy_ = *copy;
    Log::Error("preferences: the write-ahead log " + path + "-wal is damaged (" + damage +
               "); SQLite keeps only the changes before the damage; kept a copy of both files as " + *copy +
               " and " + *copy + "-wal");
    return {};
  }

  // WAL with a sync at every commit (see the header for the choice). A file system without
  // the shared memory WAL needs keeps the rollback journal, which is just as durable, slower.
  static Attempt SetDurability(sqlite3* db) {
    std::string mode;
    int rc = QueryOne(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { mode = TextColumn(s); });
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_IOERR || primary == SQLITE_FULL ||
        primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY)
      return Classify(rc, db);
    if (rc != SQLITE_OK || mode != "wal")
      Log::Warning("preferences: write-ahead log unavailable (" + std::string(sqlite3_errmsg(db)) +
                   "); using the rollback journal, writes are slower but as durable");
    rc = Exec(db, "PRAGMA synchronous=FULL");
    if (rc != SQLITE_OK) return Classify(rc, db);
    return {};
  }

  // Reads what can be read without writing or creating anything: a shared-memory read when a
  // live log is there, else the main file as it lies (immutable, so SQLite makes no -wal/-shm).
  // The rows go to `into`; false when nothing could be read.
  static bool LoadReadOnly(const std::string& path, PreferenceStore::Table& into) {
    if (!Exists(path)) return false;
    const bool liveLog = Exists(path + "-wal") && Exists(path + "-shm");
    if (liveLog && LoadWithUri(UriPath(path) + "?mode=ro", path, into)) return true;
    if (LoadWithUri(UriPath(path) + "?mode=ro&immutable=1", path, into)) {
      if (Exists(path + "-wal"))
        Log::Warning("preferences: read " + path + " without its write-ahead log; its latest changes may be missing");
      return true;
    }
    return false;
  }

  static bool LoadWithUri(const std::string& uri, const std::string& path, PreferenceStore::Table& into) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    int version = 0;
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, PreferenceStore::kBusyTimeoutMs);
      rc = QueryOne(db, "PRAGMA user_version", [&](sqlite3_stmt* s) { version = sqlite3_column_int(s, 0); });
    }
    PreferenceStore::Table rows;
    if (rc == SQLITE_OK && version > PreferenceStore::kSchemaVersion) rc = SQLITE_ERROR;  // not ours to read
    if (rc == SQLITE_OK && version > 0) rc = Load(db, path, rows);
    if (rc != SQLITE_OK)
      Log::Warning("preferences: could not read " + path + " (" + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")");
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) return false;
    into = std::move(rows);
    return true;
  }

  // Reads every row into `into`. A row whose value does not match its type reads as absent.
  static int Load(sqlite3* db, const std::string& path, PreferenceStore::Table& into) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    int skipped = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      auto key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      PreferenceStore::Value value;
      if (key && ReadValue(stmt, value))
        into.insert_or_assign(std::string(key, static_cast<size_t>(sqlite3_column_bytes(stmt, 0))), std::move(value));
      else
        ++skipped;
    }
    sqlite3_finalize(stmt);
    if (skipped > 0)
      Log::Warning("preferences: " + std::to_string(skipped) + " stored values in " + path +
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
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    Log::Error("preferences: the data folder " + dir + " does not exist; nothing will be saved this run");
    return store;
  }
  store->path_ = path;
  const bool existed = Exists(path);

  Attempt first = PreferenceStoreOpener::Try(*store, path, store->values_);
  if (first.fault == Fault::None) {
    store->origin_ = existed ? Origin::Opened : Origin::Created;
    Log::Info("preferences: " + std::string(existed ? "opened " : "created ") + path + " (" +
              std::to_string(store->values_.size()) + " values)");
    return store;
  }
  store->values_.clear();

  if (first.fault == Fault::Newer) {
    Log::Error("preferences: cannot use " + path + " (" + first.reason +
               "); the file is left as it is and nothing will be saved this run");
    store->path_.clear();
    return store;
  }
  if (first.fault == Fault::Unavailable || !Exists(path)) {
    const bool loaded = PreferenceStoreOpener::LoadReadOnly(path, store->values_);
    store->origin_ = Origin::Unavailable;
    store->trouble_ = first.trouble;
    store->episode_ = 1;
    store->lastTry_ = std::chrono::steady_clock::now();
    Log::Error("preferences: cannot write " + path + " (" + first.reason + "); the file is left as it is" +
               (loaded ? ", its " + std::to_string(store->values_.size()) + " values are loaded" : "") +
               "; this run's changes are kept in memory and saved once the file can be written again");
    return store;
  }

  std::string renameError;
  std::optional<std::string> aside = MoveAside(path, "corrupt", renameError);
  if (!aside) {
    Log::Error("preferences: " + path + " is damaged (" + first.reason + ") and could not be moved aside (" +
               renameError + "); the file is left as it is and nothing will be saved this run");
    store->path_.clear();
    return store;
  }
  store->movedAside_ = *aside;
  Log::Error("preferences: " + path + " is damaged (" + first.reason + "); kept it as " + *aside +
             " and started from defaults with a fresh file");

  Attempt second = PreferenceStoreOpener::Try(*store, path, store->values_);
  if (second.fault != Fault::None) {
    Log::Error("preferences: cannot create a fresh " + path + " (" + second.reason + "); nothing will be saved this run");
    store->values_.clear();
    store->path_.clear();
    return store;
  }
  store->origin_ = Origin::Recovered;
  return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenReadOnly(const std::string& dir, std::string why) {
  std::unique_ptr<PreferenceStore> store(new PreferenceStore());
  store->origin_ = Origin::ReadOnly;
  store->path_ = (fs::path(dir) / kFileName).string();
  if (PreferenceStoreOpener::LoadReadOnly(store->path_, store->values_))
    Log::Info("preferences: read " + store->path_ + " (" + std::to_string(store->values_.size()) +
              " values); changes are not saved");
  store->trouble_ = std::move(why);
  store->episode_ = store->trouble_.empty() ? 0 : 1;
  return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
  return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

PreferenceStore::~PreferenceStore() {
  if (!pending_.empty() && !SavesNothing())
    Log::Error("preferences: " + std::to_string(pending_.size()) + " changes could not be saved to " + path_ +
               " before closing; they are lost");
  Close();
}

void PreferenceStore::Close() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(remove_);
  upsert_ = remove_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reads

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

// ---------------------------------------------------------------------------------------------
// Writes: every change lands in memory and in the pending list; Flush takes the whole list to
// the file in one transaction, so changes held while the file was unavailable go with the next
// write that succeeds.

bool PreferenceStore::SetInt(std::string_view key, int32_t value) { return Change(key, Value(value)); }
bool PreferenceStore::SetFloat(std::string_view key, float value) { return Change(key, Value(value)); }
bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
  return Change(key, Value(std::string(value)));
}
bool PreferenceStore::DeleteKey(std::string_view key) { return Change(key, std::nullopt); }

bool PreferenceStore::Change(std::string_view key, std::optional<Value> value) {
  if (value) values_.insert_or_assign(std::string(key), *value);
  else if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  if (SavesNothing()) return true;
  pending_.insert_or_assign(std::string(key), std::move(value));
  return Flush(key);
}

bool PreferenceStore::Commit(const Batch& batch) {
  if (batch.Empty()) return pending_.empty() || SavesNothing() || Flush(pending_.begin()->first);
  for (const auto& [key, value] : batch.changes_) {
    values_.insert_or_assign(key, value);
    if (!SavesNothing()) pending_.insert_or_assign(key, value);
  }
  return SavesNothing() || Flush(batch.changes_.front().first);
}

bool PreferenceStore::CommitOrDiscard(const Batch& batch) {
  if (SavesNothing()) return Commit(batch);
  // What the batch's keys held before, in memory and in the pending list, to put back.
  std::vector<std::pair<std::string, std::optional<Value>>> before, pendingBefore;
  for (const auto& [key, value] : batch.changes_) {
    const Value* old = Find(key);
    before.emplace_back(key, old ? std::optional<Value>(*old) : std::nullopt);
    auto it = pending_.find(key);
    if (it != pending_.end()) pendingBefore.emplace_back(key, it->second);
  }
  if (Commit(batch)) return true;
  for (auto it = before.rbegin(); it != before.rend(); ++it) {  // backwards: a key set twice gets its first old value
    if (it->second) values_.insert_or_assign(it->first, *it->second);
    else values_.erase(it->first);
    pending_.erase(it->first);
  }
  for (auto& [key, value] : pendingBefore) pending_.insert_or_assign(key, value);
  return false;
}

bool PreferenceStore::Flush(std::string_view firstKey) {
  const SteadyTime now = std::chrono::steady_clock::now();
  if (!trouble_.empty() && now - lastTry_ < retryDelay_) return false;  // still backing off: memory only
  lastTry_ = now;
  if (!db_ && !Reconnect()) return false;
  const int rc = WritePending();
  if (rc == SQLITE_OK) {
    if (!trouble_.empty())
      Log::Info("preferences: " + path_ + " can be written again; the changes kept since are saved");
    trouble_.clear();
    pending_.clear();
    return true;
  }
  Attempt a = Classify(rc, db_);
  const int primary = rc & 0xff;
  // A full disk or a busy file leaves the connection sound; anything else is reopened on the
  // next try, which also rereads the file.
  if (primary != SQLITE_FULL && primary != SQLITE_BUSY && primary != SQLITE_LOCKED) Close();
  EnterTrouble(a.trouble, a.reason, firstKey);
  return false;
}

int PreferenceStore::WritePending() {
  int rc = Exec(db_, "BEGIN IMMEDIATE");
  for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
    const std::string& key = it->first;
    sqlite3_stmt* stmt = it->second ? upsert_ : remove_;
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (it->second) {
      const Value& value = *it->second;
      if (const int32_t* i = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(stmt, 2, kIntCode);
        sqlite3_bind_int(stmt, 3, *i);
      } else if (const float* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(stmt, 2, kFloatCode);
        if (std::isnan(*f)) sqlite3_bind_null(stmt, 3);
        else sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
      } else {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_int(stmt, 2, kTextCode);
        sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
    }
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
  if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT");
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
  return rc;
}

// Opens the file for writing again; the file's values become the store's, with this run's
// unsaved changes laid over them.
bool PreferenceStore::Reconnect() {
  Table fromFile;
  Attempt a = PreferenceStoreOpener::Try(*this, path_, fromFile);
  if (a.fault != Fault::None) {
    if (a.trouble != trouble_ && !a.trouble.empty()) {
      Log::Warning("preferences: still cannot write " + path_ + " (" + a.reason + ")");
      trouble_ = a.trouble;
    }
    return false;
  }
  for (const auto& [key, value] : pending_) {
    if (value) fromFile.insert_or_assign(key, *value);
    else fromFile.erase(key);
  }
  values_ = std::move(fromFile);
  return true;
}

void PreferenceStore::EnterTrouble(const std::string& reason, const std::string& detail, std::string_view key) {
  if (!trouble_.empty()) {
    trouble_ = reason;
    return;
  }
  trouble_ = reason;
  ++episode_;
  Log::Error("preferences: could not save \"" + std::string(key) + "\" to " + path_ + " (" + detail +
             "); this run's changes are kept in memory and saved once the file can be written again");
}

// ---------------------------------------------------------------------------------------------
// The current store

namespace {
// The installed store lives in the services, so each run (and each test) starts without one.
struct CurrentStoreSlot {
  std::unique_ptr<PreferenceStore> store;
};
}  // namespace

PreferenceStore& PreferenceStore::Current() {
  std::unique_ptr<PreferenceStore>& current = Services::Current().Slot<CurrentStoreSlot>().store;
  if (!current) {
    Log::Warning("preferences: no store was opened; using one in memory, nothing will be saved");
    current = InMemory();
  }
  return *current;
}

std::unique_ptr<PreferenceStore> PreferenceStore::SetCurrent(std::unique_ptr<PreferenceStore> store) {
  std::swap(Services::Current().Slot<CurrentStoreSlot>().store, store);
  return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::optional<std::string>& dataDir) {
  if (dataDir) return OpenInDir(*dataDir);
  Log::Warning("preferences: no data folder; progress and settings last only until the game closes");
  return InMemory();
}

void PreferenceStore::OpenCurrent(const std::optional<std::string>& dataDir) { SetCurrent(Open(dataDir)); }

}  // namespace ws
