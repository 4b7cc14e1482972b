// The preference store on a real SQLite file: typed round trips across a reopen, the type rule,
// recovery from damaged and unreadable files, files it must leave alone, failed writes, and the
// process-wide store.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <thread>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "platform/PreferenceStore.h"
#include "support/TestServices.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes unchanged for comparison. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces the whole content, and the stream closes on return, so a store can open the file right
// after.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Runs SQL on the file through a separate connection, as another program would.
void RawSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // sqlite3_open creates a file that does not exist, which the tests for newer and older stored
  // forms use to build theirs from nothing.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  // On success the pointer is still null, which sqlite3_free accepts.
  sqlite3_free(error);
  sqlite3_close(db);
}

// Gives the schema number kept in the file's header, or -1 when it cannot be read. The connection
// is read-only, so checking can neither create nor change the file.
int UserVersion(const fs::path& file) {
  sqlite3* db = nullptr;
  int version = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "PRAGMA user_version",
        [](void* out, int, char** values, char**) {
          *static_cast<int*>(out) = std::atoi(values[0]);
          // Any other result would make SQLite abort the query.
          return 0;
        },
        &version, nullptr);
  }
  sqlite3_close(db);
  return version;
}

// Works on one folder per test and holds no store itself. Tests play a restart by letting one
// store go and calling Open() again, so what the second one knows must have come from the file.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestDataDir();
    file = dir / PreferenceStore::kFileName;
  }
  void TearDown() override {
    // A test may leave the folder read-only; the test's folder is removed after it.
    std::error_code ec;
    // The error_code form does not throw, so a failure here cannot escape from TearDown.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  }
  std::unique_ptr<PreferenceStore> Open() { return PreferenceStore::OpenInDir(dir.string()); }
  // Files in the folder other than the live store and its companions.
  std::vector<fs::path> SetAside() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir)) {
      std::string name = e.path().filename().string();
      // rfind from position 0 is a "starts with" test. The added dot leaves out the store's own
      // file, and also SQLite's companions, whose names go on with a dash, as in "-journal" or
      // "-wal".
      if (name.rfind(std::string(PreferenceStore::kFileName) + ".", 0) == 0) out.push_back(e.path());
    }
    return out;
  }

  fs::path dir, file;
};

// One stored value of each shape that could go wrong: limits, NaN, empty and non-ASCII text,
// text with a NUL inside, long text.
struct Sample {
  std::string key;
  // Holds an int32_t, a float or a string; the kind held decides which setter and getter a test
  // uses.
  PreferenceStore::Value value;
};
const std::vector<Sample>& Samples() {
  // The text with a NUL passes its length of 3, since a plain literal would end after "a". The
  // tiny float is the smallest normal one and the big one lies close to the lower limit, so any
  // rounding on the way to the file would show.
  static const std::vector<Sample> samples = {
      {"int_zero", int32_t{0}},
      {"int_max", std::numeric_limits<int32_t>::max()},
      {"int_min", std::numeric_limits<int32_t>::min()},
      {"float_quarter", 0.25f},
      {"float_tiny", 1.17549435e-38f},
      {"float_big_negative", -3.4e38f},
      {"float_infinite", std::numeric_limits<float>::infinity()},
      {"float_nan", std::numeric_limits<float>::quiet_NaN()},
      {"text_empty", std::string()},
      {"text_utf8", std::string("Brunnen \xc3\xbc \xe6\xb3\x89")},
      {"text_with_nul", std::string("a\0b", 3)},
      {"text_long", std::string(20000, 'x')},
      {"", std::string("an empty key is a key")},
  };
  return samples;
}

// Checks the value through its own getter and expects the getters of the other two types to give
// back their defaults. Those defaults (12345, 9.5 and "dflt") must not occur among the samples, or
// a wrong read could pass unnoticed.
void ExpectHolds(const PreferenceStore& store, const Sample& s) {
  SCOPED_TRACE(s.key);
  ASSERT_TRUE(store.HasKey(s.key));
  if (auto* i = std::get_if<int32_t>(&s.value)) {
    EXPECT_EQ(store.GetInt(s.key, 12345), *i);
    EXPECT_EQ(store.GetFloat(s.key, 9.5f), 9.5f);  // another type reads as the default
    EXPECT_EQ(store.GetString(s.key, "dflt"), "dflt");
  } else if (auto* f = std::get_if<float>(&s.value)) {
    float got = store.GetFloat(s.key, 9.5f);
    // NaN is not equal to itself, so an ordinary comparison would fail on a correct value.
    if (std::isnan(*f)) EXPECT_TRUE(std::isnan(got));
    else EXPECT_EQ(got, *f);
    EXPECT_EQ(store.GetInt(s.key, 12345), 12345);
    EXPECT_EQ(store.GetString(s.key, "dflt"), "dflt");
  } else {
    EXPECT_EQ(store.GetString(s.key, "dflt"), std::get<std::string>(s.value));
    EXPECT_EQ(store.GetInt(s.key, 12345), 12345);
    EXPECT_EQ(store.GetFloat(s.key, 9.5f), 9.5f);
  }
}

TEST_F(PreferenceStoreTest, EveryTypeRoundTripsAndSurvivesAReopen) {
  {
    // The inner block closes this store before the file is opened again, so the second round of
    // checks cannot be answered from its memory.
    auto store = Open();
    EXPECT_EQ(store->GetOrigin(), PreferenceStore::Origin::Created);
    EXPECT_EQ(store->FilePath(), file.string());
    for (const Sample& s : Samples()) {
      // Picks the setter from the type held. The branches are chosen at compile time, so each type
      // meets just its own setter and no conversion, such as int to float, slips in.
      bool ok = std::visit(
          [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, int32_t>) return store->SetInt(s.key, v);
            else if constexpr (std::is_same_v<V, float>) return store->SetFloat(s.key, v);
            else return store->SetString(s.key, v);
          },
          s.value);
      EXPECT_TRUE(ok) << s.key;
    }
    for (const Sample& s : Samples()) ExpectHolds(*store, s);
  }
  auto reopened = Open();
  EXPECT_EQ(reopened->GetOrigin(), PreferenceStore::Origin::Opened);
  for (const Sample& s : Samples()) ExpectHolds(*reopened, s);
  EXPECT_EQ(UserVersion(file), PreferenceStore::kSchemaVersion);
}

TEST_F(PreferenceStoreTest, AKeyTakesTheTypeOfItsLastSetAndDeletesStayDeleted) {
  {
    auto store = Open();
    EXPECT_EQ(store->GetInt("absent", 7), 7);
    EXPECT_EQ(store->GetString("absent", "none"), "none");
    EXPECT_FALSE(store->HasKey("absent"));
    // The key is set as an int and then as a string. The string replaces the int, so after the
    // reopen GetInt finds another type and gives its default, -1.
    store->SetInt("k", 5);
    store->SetString("k", "five");
    store->SetFloat("gone", 1.5f);
    EXPECT_TRUE(store->DeleteKey("gone"));
    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(store->DeleteKey("never-there"));
    EXPECT_FALSE(store->HasKey("gone"));
  }
  auto store = Open();
  EXPECT_EQ(store->GetInt("k", -1), -1);
  EXPECT_EQ(store->GetString("k"), "five");
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_EQ(store->GetFloat("gone", 2.0f), 2.0f);
}

// Damage of two kinds: bytes that were never a database and a database whose table page was
// overwritten. Each is kept, byte for byte, beside a fresh store that starts on defaults.
TEST_F(PreferenceStoreTest, ADamagedFileIsKeptAsideAndTheStoreStartsFresh) {
  struct Case {
    const char* name;
    // Receives the store's path and must leave a damaged file there, with no connection still open
    // on it.
    std::function<void(const fs::path&)> damage;
    // The word expected in the name of the file set aside, between a dot and a dash, as in
    // ".corrupt-".
    const char* label;
  };
  const std::vector<Case> cases = {
      {"garbage bytes", [](const fs::path& f) { WriteBytes(f, std::string("\x13\x37 not a database at all \xff\xfe", 27) + std::string(5000, '\x5a')); },
       "corrupt"},
      {"overwritten table page",
       [](const fs::path& f) {
         {
           // The store lives in its own block, so it is closed before its bytes are changed. 200
           // keys of 40 characters make the file several pages long.
           auto s = PreferenceStore::OpenInDir(f.parent_path().string());
           for (int i = 0; i < 200; ++i) s->SetString("key" + std::to_string(i), std::string(40, 'v'));
         }
         std::string bytes = ReadBytes(f);
         // Makes sure there is more than one page beyond the untouched part, so that the damage
         // really hits stored data.
         ASSERT_GT(bytes.size(), 8192u);
         // The first 4096 bytes, header included, stay intact, so the file still looks like a
         // database and the damage shows once its tables are read. The formula gives the same
         // mixed bytes on each run.
         for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
         WriteBytes(f, bytes);
       },
       "corrupt"},
  };
  Clock::SetNowForTests([] { return int64_t{1700000000}; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases run inside one test, so the fixture's steps are repeated by hand to set dir and
    // file again before the next damage.
    TearDown();
    SetUp();
    Clock::SetNowForTests([] { return int64_t{1700000000}; });
    c.damage(file);
    // Read before Open(), which moves the damaged file away and puts a new one in its place.
    const std::string before = ReadBytes(file);

    LogCapture log;
    auto store = Open();
    EXPECT_EQ(store->GetOrigin(), PreferenceStore::Origin::Recovered);
    EXPECT_TRUE(store->IsPersistent());
    // In the second case this key was stored before the damage, so its absence shows that nothing
    // was salvaged into the new store.
    EXPECT_FALSE(store->HasKey("key0"));
    EXPECT_EQ(store->GetInt("Currency_Coin", 0), 0);
    ASSERT_FALSE(store->MovedAsidePath().empty());
    const fs::path aside = store->MovedAsidePath();
    EXPECT_NE(aside.filename().string().find(std::string(".") + c.label + "-"), std::string::npos) << aside;
    EXPECT_EQ(ReadBytes(aside), before);
    EXPECT_TRUE(log.Contains("kept it as " + aside.string()));

    // The fresh file is a working store.
    EXPECT_TRUE(store->SetInt("after", 3));
    // Closes the store so that the next open reads the file. Its origin is then Opened, not
    // Recovered: the recovery does not repeat itself.
    store.reset();
    auto again = Open();
    EXPECT_EQ(again->GetOrigin(), PreferenceStore::Origin::Opened);
    EXPECT_EQ(again->GetInt("after"), 3);
  }
}

TEST_F(PreferenceStoreTest, TwoRecoveriesInTheSameSecondKeepBothFiles) {
  // Both recoveries see the same second, so a name built from the time alone would be the same
  // twice and the second file would replace the first.
  Clock::SetNowForTests([] { return int64_t{1700000000}; });
  WriteBytes(file, "first bad file");
  // The temporary store is closed at the end of this statement, before the next line overwrites
  // its file.
  std::string first = Open()->MovedAsidePath();
  WriteBytes(file, "second bad file");
  std::string second = Open()->MovedAsidePath();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadBytes(first), "first bad file");
  EXPECT_EQ(ReadBytes(second), "second bad file");
  EXPECT_EQ(SetAside().size(), 2u);
}

// Files the store cannot use but that are not damaged: one the player cannot read (as root
// permissions do not bite, so the open runs in a child that gives up root first) and a folder
// where the file should be. Both stay exactly where and as they are; the run is memory-only and
// says why.
TEST_F(PreferenceStoreTest, AFileThatCannotBeOpenedIsLeftInPlace) {
  {
    auto store = Open();
    store->SetInt("unlocked_level", 9);
  }
  const std::string before = ReadBytes(file);
  fs::permissions(file, fs::perms::none);
  fs::permissions(dir, fs::perms::all);  // the folder stays writable for the unprivileged child

  // Answers with a bool instead of using test macros, because it may run in a forked child, whose
  // recorded failures would not reach the parent.
  auto openAndWrite = [&] {
    auto store = Open();
    bool leftAlone = store->GetOrigin() == PreferenceStore::Origin::Unavailable && !store->HasKey("unlocked_level") &&
                     store->SaveTrouble() == "no permission to write the data folder";
    // An Unavailable store refuses to call the write saved, yet the value can be read back for the
    // rest of the run.
    return leftAlone && !store->SetInt("after", 1) && store->GetInt("after") == 1;
  };
  if (geteuid() == 0) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group goes first: once the user is no longer root, the process may not change its
      // group. Code 3 tells this failure from a failed check, which gives 1.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
      // _exit leaves at once, without exit handlers or TearDown, so the child cannot disturb the
      // folder that the parent still uses.
      _exit(openAndWrite() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this has to hold before the code is looked
    // at.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child did not leave an unreadable file alone";
  } else {
    ASSERT_TRUE(openAndWrite());
  }
  EXPECT_TRUE(SetAside().empty());
  // Reading must be allowed again first; otherwise a user other than root would get an empty
  // string from ReadBytes.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_EQ(Open()->GetInt("unlocked_level"), 9);

  fs::remove(file);
  fs::create_directory(file);
  // A file inside the folder would reveal it if the store had emptied, replaced or moved the
  // folder.
  WriteBytes(file / "inside", "kept");
  auto store = Open();
  EXPECT_EQ(store->GetOrigin(), PreferenceStore::Origin::Unavailable);
  EXPECT_FALSE(store->SaveTrouble().empty());
  EXPECT_TRUE(SetAside().empty());
  EXPECT_EQ(ReadBytes(file / "inside"), "kept");
}

TEST_F(PreferenceStoreTest, AFileFromANewerVersionIsLeftUntouched) {
  // Version 99 and an extra column stand for a layout that this code does not know.
  RawSql(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value, extra);"
               "INSERT INTO prefs VALUES('unlocked_level', 0, 40, 'x'); PRAGMA user_version = 99;");
  const std::string before = ReadBytes(file);
  LogCapture log;
  auto store = Open();
  // MemoryOnly differs from Unavailable in its answer to a write: SetInt returns true below, where
  // an Unavailable store returns false.
  EXPECT_EQ(store->GetOrigin(), PreferenceStore::Origin::MemoryOnly);
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_TRUE(log.Contains("newer version"));
  EXPECT_TRUE(store->SetInt("unlocked_level", 1));  // held for the run only
  EXPECT_EQ(store->GetInt("unlocked_level"), 1);
  // Closed before the comparison, so a write made while closing would be noticed too.
  store.reset();
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_TRUE(SetAside().empty());
}

TEST_F(PreferenceStoreTest, AnOlderStoredFormIsMigrated) {
  RawSql(file, "CREATE TABLE unrelated(x); PRAGMA user_version = 0;");  // schema 0: no prefs table yet
  {
    auto store = Open();
    EXPECT_EQ(store->GetOrigin(), PreferenceStore::Origin::Opened);
    // Success here shows that opening has added the missing prefs table; the number in the file is
    // raised as well, as checked below.
    EXPECT_TRUE(store->SetInt("selected_page", 2));
  }
  EXPECT_EQ(UserVersion(file), PreferenceStore::kSchemaVersion);
  EXPECT_EQ(Open()->GetInt("selected_page"), 2);
}

TEST_F(PreferenceStoreTest, StoredValuesThatDoNotMatchTheirTypeReadAsAbsent) {
  // Creates the file and its table. The temporary store is closed before the raw rows go in.
  Open()->SetInt("good", 1);
  // The second column is the type, 0 for an int. Text under that type does not match, and
  // 4294967296 is 2^32, which would turn into 0 if it were cut to 32 bits. Type 7 is not a known
  // one.
  RawSql(file, "INSERT INTO prefs VALUES('text_as_int', 0, 'abc'); INSERT INTO prefs VALUES('too_big', 0, 4294967296);"
               "INSERT INTO prefs VALUES('unknown_type', 7, 1);");
  LogCapture log;
  auto store = Open();
  EXPECT_EQ(store->GetInt("good"), 1);
  for (const char* key : {"text_as_int", "too_big", "unknown_type"}) EXPECT_FALSE(store->HasKey(key)) << key;
  // The skipped rows are reported as one total, not row by row.
  EXPECT_TRUE(log.Contains("3 stored values"));
}

// Another program holds the file: the open leaves it alone; a write that cannot land says so and
// the value still holds for the run.
TEST_F(PreferenceStoreTest, ABusyFileIsLeftAloneAndAFailedWriteIsReported) {
  auto store = Open();
  // No pause between tries, so the write that is bound to fail below does so quickly.
  store->SetRetryDelay(std::chrono::milliseconds(0));
  ASSERT_TRUE(store->SetInt("Currency_Coin", 10));

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first change. Our store
  // can then not write until the ROLLBACK.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    LogCapture log;
    EXPECT_FALSE(store->SetInt("Currency_Coin", 20));
    EXPECT_TRUE(log.Contains("could not save \"Currency_Coin\""));
    // Memory takes the new value even though the file still holds 10.
    EXPECT_EQ(store->GetInt("Currency_Coin"), 20);
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  EXPECT_TRUE(store->SetInt("Currency_Coin", 30));
  // Our own connection has to be closed before the other one asks for the whole file.
  store.reset();

  // This shuts out readers as well as writers, so Open() cannot even look at the content. It must
  // take that for a busy file, not a damaged one.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    LogCapture log;
    auto blocked = Open();
    EXPECT_EQ(blocked->GetOrigin(), PreferenceStore::Origin::Unavailable);
    EXPECT_EQ(blocked->SaveTrouble(), "the file is in use by another program");
    EXPECT_TRUE(log.Contains("left as it is"));
  }
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  // In exclusive locking mode the COMMIT does not give up the lock; closing the connection does.
  sqlite3_close(other);
  EXPECT_TRUE(SetAside().empty());
  EXPECT_EQ(Open()->GetInt("Currency_Coin"), 30);
}

// Another program's short write makes ours wait instead of failing at once.
TEST_F(PreferenceStoreTest, AShortWriteByAnotherProgramIsWaitedFor) {
  // The retry delay is left at its default here, since the waiting itself is under test.
  auto store = Open();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Holds the lock for about 30 ms more while the main thread is already trying to write.
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  EXPECT_TRUE(store->SetInt("Currency_Coin", 40)) << "the write waits out the other transaction";
  // The thread uses the other connection until it ends, so closing that connection has to wait for
  // it.
  release.join();
  sqlite3_close(other);
  EXPECT_EQ(store->SaveTrouble(), "");
  store.reset();
  EXPECT_EQ(Open()->GetInt("Currency_Coin"), 40);
}

// A batch lands as one transaction; the all-or-nothing form leaves memory as it was when the
// file cannot take it, and keeps changes that were already waiting to be saved.
TEST_F(PreferenceStoreTest, BatchesAreSavedTogetherOrDiscardedTogether) {
  auto store = Open();
  store->SetRetryDelay(std::chrono::milliseconds(0));
  PreferenceStore::Batch won;
  // The setters return the batch, so they can be chained; nothing reaches the store before Commit.
  won.SetInt("unlocked_level", 5).SetInt("selected_page", 0).SetInt("Currency_Coin", 750);
  ASSERT_TRUE(store->Commit(won));

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // This write fails but stays in memory as waiting, which gives the discard below an unsaved
  // change to preserve.
  EXPECT_FALSE(store->SetString("pipe_bought_keys", "[\"1\"]"));  // held, unsaved
  PreferenceStore::Batch pay;
  pay.SetInt("Currency_Coin", 250).SetString("pipe_bought_keys", "[\"1\",\"2\"]").SetInt("new_key", 1);
  // Each key goes back to what it was just before the call: 750 from the first batch, the unsaved
  // ["1"] and not the file's missing value, and no new_key at all.
  EXPECT_FALSE(store->CommitOrDiscard(pay));
  EXPECT_EQ(store->GetInt("Currency_Coin"), 750);
  EXPECT_EQ(store->GetString("pipe_bought_keys"), "[\"1\"]");
  EXPECT_FALSE(store->HasKey("new_key"));
  // The one change still waiting is pipe_bought_keys; nothing from the discarded batch is counted.
  EXPECT_EQ(store->UnsavedChanges(), 1u);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // A failed attempt leaves the batch itself intact, so the same object can be tried again.
  EXPECT_TRUE(store->CommitOrDiscard(pay));
  store.reset();
  auto again = Open();
  EXPECT_EQ(again->GetInt("Currency_Coin"), 250);
  EXPECT_EQ(again->GetString("pipe_bought_keys"), "[\"1\",\"2\"]");
  EXPECT_EQ(again->GetInt("unlocked_level"), 5);
}

TEST_F(PreferenceStoreTest, WithoutAFolderTheStoreIsMemoryOnlyAndSaysSo) {
  LogCapture log;
  // Neither folder exists, and the store does not create them: it falls back to memory, as the
  // last check confirms.
  auto store = PreferenceStore::OpenInDir((dir / "missing" / "deeper").string());
  EXPECT_EQ(store->GetOrigin(), PreferenceStore::Origin::MemoryOnly);
  EXPECT_TRUE(log.Contains("nothing will be saved"));
  EXPECT_TRUE(store->SetString("remote_cofig_key", "cached"));
  EXPECT_EQ(store->GetString("remote_cofig_key"), "cached");
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(PreferenceStoreTest, TheCurrentStoreIsWhatStartUpInstalled) {
  // With no store installed, the first Current() makes one in memory and logs it. The second call
  // gets the same one, so the count stays at 1.
  PreferenceStore::SetCurrent(nullptr);
  {
    LogCapture log;
    PreferenceStore::Current().SetInt("x", 1);
    EXPECT_EQ(log.Count("using one in memory"), 1);
    PreferenceStore::Current().SetInt("x", 2);
    EXPECT_EQ(log.Count("using one in memory"), 1);
  }
  PreferenceStore::OpenCurrent(dir.string());
  EXPECT_EQ(PreferenceStore::Current().FilePath(), file.string());
  PreferenceStore::Current().SetInt("selected_level", 4);
  // A second store reads the value while the current one is still open, so the write reached the
  // file at once and not on closing.
  EXPECT_EQ(PreferenceStore::OpenInDir(dir.string())->GetInt("selected_level"), 4);

  LogCapture log;
  // No folder at all also ends in memory, and it replaces the file-backed store installed above.
  PreferenceStore::OpenCurrent(std::nullopt);
  EXPECT_TRUE(log.Contains("no data folder"));
  EXPECT_FALSE(PreferenceStore::Current().IsPersistent());
}

}  // namespace
}  // namespace ws
