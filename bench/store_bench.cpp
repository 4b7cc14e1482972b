// Preference store costs on a real file: one durable write (SetInt), one read (GetInt), one
// AddCurrency (read, write, event), and opening the store at start-up. For the durability
// choice, the same upsert on plain SQLite in WAL with synchronous=NORMAL and =FULL.
//
// The file lives in $TMPDIR (or /tmp); put that on the disk the game's data folder uses, or the
// sync figures mean nothing (tmpfs syncs for free).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "foundation/CurrencySystem.h"
#include "foundation/EventManager.h"
#include "platform/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder for one benchmark, removed afterwards.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string made = (fs::temp_directory_path() / "ws_store_bench_XXXXXX").string();
    if (mkdtemp(made.data())) path = made;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void BM_SetInt(benchmark::State& state) {
  TempDir dir;
  auto store = ws::PreferenceStore::OpenInDir(dir.path.string());
  int32_t v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store->SetInt("Currency_Coin", ++v));
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
  TempDir dir;
  auto store = ws::PreferenceStore::OpenInDir(dir.path.string());
  for (int i = 0; i < 40; ++i) store->SetInt("key_" + std::to_string(i), i);
  store->SetInt("Currency_Coin", 1250);
  for (auto _ : state) benchmark::DoNotOptimize(store->GetInt("Currency_Coin", 0));
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kNanosecond);

void BM_AddCurrency(benchmark::State& state) {
  TempDir dir;
  auto previous = ws::PreferenceStore::SetCurrent(ws::PreferenceStore::OpenInDir(dir.path.string()));
  ws::EventManager::Instance().RemoveAllListeners();
  for (auto _ : state) ws::CurrencySystem::AddCurrency(ws::CurrencyType::Currency_Coin, 1);
  ws::PreferenceStore::SetCurrent(std::move(previous));
}
BENCHMARK(BM_AddCurrency)->Unit(benchmark::kMicrosecond);

// Opening an existing store of 40 values: the start-up cost (integrity check included).
void BM_Open(benchmark::State& state) {
  TempDir dir;
  {
    auto store = ws::PreferenceStore::OpenInDir(dir.path.string());
    for (int i = 0; i < 40; ++i) store->SetString("key_" + std::to_string(i), std::string(30, 'x'));
  }
  for (auto _ : state) benchmark::DoNotOptimize(ws::PreferenceStore::OpenInDir(dir.path.string()));
}
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);

// Plain SQLite, one upsert per transaction, in the given synchronous mode.
void BM_RawUpsert(benchmark::State& state, const char* synchronous) {
  TempDir dir;
  sqlite3* db = nullptr;
  sqlite3_open((dir.path / "raw.sqlite3").c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, (std::string("PRAGMA synchronous=") + synchronous).c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)", nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO prefs(key, type, value) VALUES(?1, 0, ?2) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                     -1, &stmt, nullptr);
  int v = 0;
  for (auto _ : state) {
    sqlite3_bind_text(stmt, 1, "Currency_Coin", -1, SQLITE_STATIC);
    sqlite3_bind_int(stmt, 2, ++v);
    benchmark::DoNotOptimize(sqlite3_step(stmt));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}
BENCHMARK_CAPTURE(BM_RawUpsert, wal_normal, "NORMAL")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RawUpsert, wal_full, "FULL")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
