// Kills at every write of a level's completion, and a damaged write-ahead log. A completion is
// one transaction: whichever write or sync the process dies at, a restart finds the level either
// completed in full (unlocked, page, coins) or not at all. A log with committed changes after a
// damaged frame is kept aside, byte for byte, before SQLite drops them; a log that only ends in
// an unfinished write is not damage and is left to SQLite.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <tuple>

#include "core/LevelCompletion.h"
#include "engine/Log.h"
#include "foundation/PlayerPrefManager.h"
#include "storefaults/StoreFaultFixture.h"

namespace ws {
namespace {

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs `body` in a child process; true when the child was killed by SIGKILL.
template <typename F>
bool KilledInChild(F body) {
  pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

using Progress = std::tuple<int, int, int>;  // coins, unlocked level, selected page

Progress Read(const PreferenceStore& s) {
  return {s.GetInt("Currency_Coin"), s.GetInt("unlocked_level"), s.GetInt("selected_page")};
}

TEST_F(StoreFaultTest, AKillAtAnyWriteOfALevelsCompletionKeepsAllOfItOrNone) {
  constexpr int kReward = 250;
  {
    auto store = PreferenceStore::OpenInDir(dir.string());
    store->SetInt("Currency_Coin", kCoins);
    store->SetInt("unlocked_level", 23);  // the next unlock moves the player to page 1
    store->SetInt("selected_level", 23);
    store->SetInt("selected_page", 0);
  }
  const std::string seeded = ReadBytes(file);
  const Progress before{kCoins, 23, 0}, after{kCoins + kReward, 24, 1};
  int kept = 0, lost = 0;
  bool ranToTheEnd = false;
  for (long n = 1; n < 200 && !ranToTheEnd; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    WriteBytes(file, seeded);
    fs::remove(dir / "prefs.sqlite3-wal");
    fs::remove(dir / "prefs.sqlite3-shm");
    const bool killed = KilledInChild([&] {
      OpenCurrent();
      wsfault_set("", dir.c_str());
      wsfault_kill_at(n);
      CompleteSelectedLevel(kReward);
    });
    ranToTheEnd = !killed;
    Progress found = Read(*Restart());
    EXPECT_TRUE(found == before || found == after)
        << "coins " << std::get<0>(found) << ", unlocked " << std::get<1>(found) << ", page " << std::get<2>(found);
    (found == after ? kept : lost) += 1;
    EXPECT_TRUE(SetAside().empty());
  }
  EXPECT_TRUE(ranToTheEnd);
  EXPECT_GT(lost, 0) << "some kills came before the commit";
  EXPECT_GT(kept, 0) << "and some after it";
}

// The completion itself, in the running process: the event comes after the commit, a replay
// pays without unlocking.
fs::path gDir;
Progress gInFileAtEvent;
void ReadTheFile(const OnCurrencyChange&) { gInFileAtEvent = Read(*PreferenceStore::OpenReadOnly(gDir.string())); }

TEST_F(StoreFaultTest, ACompletionCommitsBeforeItsEventAndAReplayUnlocksNothing) {
  Seed();
  OpenCurrent();
  gDir = dir;
  EventManager::Instance().AddListener<OnCurrencyChange>(&ReadTheFile);
  LevelCompletion done = CompleteSelectedLevel(250);
  EXPECT_TRUE(done.saved);
  EXPECT_EQ(done.unlockedLevel, kUnlocked + 1);
  EXPECT_EQ(done.coins.amount, 250);
  EXPECT_EQ(gInFileAtEvent, Progress(kCoins + 250, kUnlocked + 1, 0)) << "handlers see the stored completion";

  PlayerPrefManager::Instance().SetSelectedLevel(1);  // an older level, played again
  done = CompleteSelectedLevel(250);
  EXPECT_EQ(done.unlockedLevel, kUnlocked + 1);
  EXPECT_EQ(Read(*Restart()), Progress(kCoins + 500, kUnlocked + 1, 0));
  EXPECT_EQ(CoinEvents().size(), 2u);
}

// A run killed after ten saves leaves them in the log (two frames each: row and key index).
class DamagedWalTest : public StoreFaultTest {
 protected:
  static constexpr size_t kHeader = 32, kFrame = 24 + 4096;
  void LeaveTenSavesInTheLog() {
    ASSERT_TRUE(KilledInChild([&] {
      auto store = PreferenceStore::OpenInDir(dir.string());
      for (int i = 0; i < 10; ++i) store->SetInt("k" + std::to_string(i), i + 1);
      raise(SIGKILL);
    }));
    wal = ReadBytes(dir / "prefs.sqlite3-wal");
    ASSERT_GE((wal.size() - kHeader) / kFrame, 20u);
  }
  std::string wal;
};

TEST_F(DamagedWalTest, CommittedChangesAfterADamagedFrameAreKeptAsideByteForByte) {
  LeaveTenSavesInTheLog();
  wal[kHeader + 8 * kFrame + 24 + 1000] ^= 0x5a;  // frame 9: the table takes 4 frames, each save 2
  WriteBytes(dir / "prefs.sqlite3-wal", wal);
  const std::string main = ReadBytes(file);

  LogCapture log;
  auto store = Restart();
  ASSERT_FALSE(store->DamagedWalCopy().empty());
  EXPECT_EQ(ReadBytes(store->DamagedWalCopy()), main);
  EXPECT_EQ(ReadBytes(store->DamagedWalCopy() + "-wal"), wal);
  EXPECT_TRUE(log.Contains("write-ahead log " + file.string() + "-wal is damaged"));
  EXPECT_TRUE(log.Contains("kept a copy"));
  EXPECT_EQ(store->GetInt("k0"), 1) << "what lies before the damage is read";
  EXPECT_FALSE(store->HasKey("k9"));
  EXPECT_TRUE(store->IsPersistent());
  store.reset();  // a clean close folds the log in: the next start finds nothing to keep
  EXPECT_TRUE(Restart()->DamagedWalCopy().empty());
  EXPECT_EQ(SetAside().size(), 2u);
}

TEST_F(DamagedWalTest, AnUnfinishedLastWriteIsNotDamage) {
  LeaveTenSavesInTheLog();
  wal.resize(wal.size() - kFrame / 2);  // the last frame half written
  WriteBytes(dir / "prefs.sqlite3-wal", wal);
  auto store = Restart();
  EXPECT_TRUE(store->DamagedWalCopy().empty());
  EXPECT_TRUE(SetAside().empty());
  EXPECT_EQ(store->GetInt("k8"), 9);
}

}  // namespace
}  // namespace ws
