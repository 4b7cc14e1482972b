// Player state over a real store file: fresh-install defaults, progress, the settings cache, the
// coin balance with its events, withdrawals, saturation at the 32-bit limits, and a balance that
// survives the process being killed right after the write.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "foundation/CurrencySystem.h"
#include "foundation/EventManager.h"
#include "foundation/Events.h"
#include "foundation/GameUtilitiesHelper.h"
#include "foundation/ModulePlayerPrefManager.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"
#include "support/TestServices.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr auto kCoin = CurrencyType::Currency_Coin;

struct Change {
  CurrencyType type;
  int32_t amount, total;
  int32_t storedWhenRaised;  // the balance a handler reads during the event
  bool operator==(const Change&) const = default;
};
std::vector<Change> gChanges;
void RecordChange(const OnCurrencyChange& e) {
  gChanges.push_back({e.type, e.amount, e.total, CurrencySystem::GetCurrency(e.type)});
}

class PlayerStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestDataDir();
    Reopen();
    EventManager::Instance().RemoveAllListeners();
    EventManager::Instance().AddListener<OnCurrencyChange>(&RecordChange);
    gChanges.clear();
  }
  void TearDown() override { EventManager::Instance().RemoveAllListeners(); }
  // As a restart of the game: the store is closed and opened again from its file.
  void Reopen() {
    PreferenceStore::SetCurrent(nullptr);
    PreferenceStore::SetCurrent(PreferenceStore::OpenInDir(dir.string()));
  }
  void SetBalance(int32_t coins) { PreferenceStore::Current().SetInt("Currency_Coin", coins); }

  fs::path dir;
};

// What a fresh installation reads through the owning operations, against the key table.
TEST_F(PlayerStateTest, AFreshInstallationReadsTheDefaultOfEveryKey) {
  const std::vector<std::pair<std::string, std::function<std::string()>>> readers = {
      {"selected_level", [] { return std::to_string(PlayerPrefManager::Instance().GetSelectedLevel()); }},
      {"selected_page", [] { return std::to_string(PlayerPrefManager::Instance().SelectedPage); }},
      {"unlocked_level", [] { return std::to_string(PlayerPrefManager::Instance().UnlockedLevel); }},
      {"rated", [] { return std::string(PlayerPrefManager::IsRated() ? "1" : "0"); }},
      {"played_times", [] { return std::to_string(PlayerPrefManager::GetPlayedTimes()); }},
      {"Currency_Coin", [] { return std::to_string(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin)); }},
      {"Currency_Diamond", [] { return std::to_string(CurrencySystem::GetCurrency(CurrencyType::Currency_Diamond)); }},
      {"remote_cofig_key", [] { return ModulePlayerPrefManager::Instance().GetRemoteConfigData(); }},
      {"remote_config_last_time", [] { return std::to_string(ModulePlayerPrefManager::Instance().GetRemoteConfigLastTime()); }},
  };
  for (const StoredKey& k : kStoredKeys) EXPECT_FALSE(PreferenceStore::Current().HasKey(k.key)) << k.key;
  for (const auto& [key, read] : readers) {
    auto entry = std::find_if(std::begin(kStoredKeys), std::end(kStoredKeys), [&](const StoredKey& k) { return key == k.key; });
    ASSERT_NE(entry, std::end(kStoredKeys)) << key << " is missing from the key table";
    EXPECT_EQ(read(), entry->whenAbsent) << key;
  }
  EXPECT_TRUE(gChanges.empty());
}

TEST_F(PlayerStateTest, ProgressIsWrittenThroughAndReadBackAfterARestart) {
  PlayerPrefManager& prefs = PlayerPrefManager::Instance();
  prefs.SelectedLevel = 7;
  prefs.SetSelectedPage(1);
  prefs.UnlockedLevel = 12;
  prefs.SelectedPage = prefs.UnlockedLevel;  // property to property copies the value
  EXPECT_EQ(PreferenceStore::Current().GetInt("selected_level"), 7);
  Reopen();
  EXPECT_EQ(prefs.GetSelectedLevel(), 7);
  EXPECT_EQ(static_cast<int>(prefs.SelectedPage), 12);
  EXPECT_EQ(prefs.GetUnlockedLevel(), 12);
}

TEST_F(PlayerStateTest, PlaysCountUpAndRatingIsAnyValueAboveZero) {
  PlayerPrefManager::AddPlayedTimes();
  PlayerPrefManager::AddPlayedTimes();
  EXPECT_EQ(PlayerPrefManager::GetPlayedTimes(), 2);

  const std::vector<std::pair<int32_t, bool>> cases = {{1, true}, {42, true}, {kMax, true}, {0, false}, {-1, false}, {kMin, false}};
  for (auto [stored, rated] : cases) {
    PreferenceStore::Current().SetInt("rated", stored);
    EXPECT_EQ(PlayerPrefManager::IsRated(), rated) << stored;
  }
  PlayerPrefManager::SetRated();
  EXPECT_EQ(PreferenceStore::Current().GetInt("rated"), 1);
}

TEST_F(PlayerStateTest, TheSettingsCacheKeepsItsTextAndLocalTimeStamp) {
  Clock::SetNowForTests([] { return int64_t{1700000000}; });
  ModulePlayerPrefManager& cache = ModulePlayerPrefManager::Instance();
  EXPECT_EQ(cache.remote_cofig_key, "remote_cofig_key");
  EXPECT_EQ(cache.remote_config_last_time_key, "remote_config_last_time");
  cache.SaveRemoteConfigData("q83vAQ==");
  cache.SaveRemoteConfigLastTime();
  Reopen();
  EXPECT_EQ(cache.GetRemoteConfigData(), "q83vAQ==");
  EXPECT_EQ(cache.GetRemoteConfigLastTime(), GameUtilitiesHelper::Instance().GetCurrentTimeStamp());
  EXPECT_EQ(cache.GetRemoteConfigLastTime(), static_cast<int>(Clock::NowLocalSeconds()));
}

TEST_F(PlayerStateTest, AddCurrencyAnnouncesTheChangeAfterTheWrite) {
  CurrencySystem::AddCurrency(kCoin, 50);
  CurrencySystem::AddCurrency(kCoin, -80);
  CurrencySystem::AddCurrency(CurrencyType::Currency_Diamond, 3);
  EXPECT_EQ(gChanges, (std::vector<Change>{{kCoin, 50, 50, 50}, {kCoin, -80, -30, -30}, {CurrencyType::Currency_Diamond, 3, 3, 3}}));
  Reopen();
  EXPECT_EQ(CurrencySystem::GetCurrency(kCoin), -30);  // no lower bound
  EXPECT_EQ(PreferenceStore::Current().GetInt("Currency_Diamond"), 3);
}

TEST_F(PlayerStateTest, WithdrawalsPayWhenTheBalanceSuffices) {
  struct Case {
    int32_t balance, amount;
    bool paid;
    int32_t after;
    std::optional<int32_t> eventAmount;  // nothing raised when empty
  };
  const std::vector<Case> cases = {
      {0, 0, true, 0, 0},        // zero always succeeds and still announces a change of 0
      {120, 0, true, 120, 0},
      {50, 50, true, 0, -50},    // exactly the balance
      {50, 51, false, 50, {}},   // one coin more
      {0, 1, false, 0, {}},
      {50, -20, true, 70, 20},   // a negative amount adds
      {-10, -10, true, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.balance) + " withdraw " + std::to_string(c.amount));
    SetBalance(c.balance);
    gChanges.clear();
    std::vector<bool> results;
    size_t eventsSeenByCallback = 99;
    int32_t balanceSeenByCallback = -99;
    CurrencySystem::WithDraw(kCoin, c.amount, [&](bool paid) {
      results.push_back(paid);
      eventsSeenByCallback = gChanges.size();
      balanceSeenByCallback = CurrencySystem::GetCurrency(kCoin);
    });
    EXPECT_EQ(results, std::vector<bool>{c.paid});
    EXPECT_EQ(CurrencySystem::GetCurrency(kCoin), c.after);
    EXPECT_EQ(balanceSeenByCallback, c.after);
    if (c.eventAmount) {
      EXPECT_EQ(gChanges, (std::vector<Change>{{kCoin, *c.eventAmount, c.after, c.after}}));
      EXPECT_EQ(eventsSeenByCallback, 1u);
    } else {
      EXPECT_TRUE(gChanges.empty());
    }
  }
  SetBalance(5);
  CurrencySystem::WithDraw(kCoin, 5);  // without a callback the result is dropped
  EXPECT_EQ(CurrencySystem::GetCurrency(kCoin), 0);
}

TEST_F(PlayerStateTest, IsEnoughCurrencyComparesWithTheBalance) {
  SetBalance(10);
  EXPECT_TRUE(CurrencySystem::IsEnoughCurrency(kCoin, 10));
  EXPECT_TRUE(CurrencySystem::IsEnoughCurrency(kCoin, -5));
  EXPECT_FALSE(CurrencySystem::IsEnoughCurrency(kCoin, 11));
  EXPECT_FALSE(CurrencySystem::IsEnoughCurrency(CurrencyType::Currency_Diamond, 1));
}

// 32-bit balances: a change that would leave the range stops at the limit, says so, and the
// event reports the change actually applied.
TEST_F(PlayerStateTest, BalancesSaturateAtTheThirtyTwoBitLimits) {
  struct Case {
    const char* name;
    int32_t balance;
    std::function<void()> act;
    int32_t after, eventAmount;
    bool logged;
  };
  const std::vector<Case> cases = {
      {"add past the top", kMax - 5, [] { CurrencySystem::AddCurrency(kCoin, 100); }, kMax, 5, true},
      {"add past the bottom", kMin + 5, [] { CurrencySystem::AddCurrency(kCoin, -100); }, kMin, -5, true},
      {"largest add from the bottom", kMin, [] { CurrencySystem::AddCurrency(kCoin, kMax); }, -1, kMax, false},
      {"negative withdrawal past the top", kMax - 1, [] { CurrencySystem::WithDraw(kCoin, -5, nullptr); }, kMax, 1, true},
      {"withdraw of the most negative amount", 0, [] { CurrencySystem::WithDraw(kCoin, kMin, nullptr); }, kMax, kMax, true},
      {"withdraw of the most negative amount at the bottom", kMin, [] { CurrencySystem::WithDraw(kCoin, kMin, nullptr); }, -1, kMax, true},
      {"exactly to the top", kMax - 5, [] { CurrencySystem::AddCurrency(kCoin, 5); }, kMax, 5, false},
      {"at the top, nothing more", kMax, [] { CurrencySystem::AddCurrency(kCoin, 1); }, kMax, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBalance(c.balance);
    gChanges.clear();
    LogCapture log;
    c.act();
    EXPECT_EQ(CurrencySystem::GetCurrency(kCoin), c.after);
    EXPECT_EQ(gChanges, (std::vector<Change>{{kCoin, c.eventAmount, c.after, c.after}}));
    EXPECT_EQ(log.Contains("leaves the 32-bit range"), c.logged);
  }
}

// Another program holds the file past the busy timeout: a withdrawal is refused rather than
// acknowledged unsaved (no event, the balance stays), an earning is held and shown, and the next
// write after the file frees up saves it.
TEST_F(PlayerStateTest, AWithdrawalThatCannotBeStoredIsRefused) {
  SetBalance(500);
  PreferenceStore::Current().SetRetryDelay(std::chrono::milliseconds(0));
  gChanges.clear();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / PreferenceStore::kFileName).c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::optional<bool> paid;
  CurrencySystem::WithDraw(kCoin, 200, [&](bool ok) { paid = ok; });
  EXPECT_EQ(paid, false);
  EXPECT_EQ(CurrencySystem::GetCurrency(kCoin), 500);
  EXPECT_TRUE(gChanges.empty());
  CurrencySystem::AddCurrency(kCoin, 50);
  EXPECT_EQ(CurrencySystem::GetCurrency(kCoin), 550);
  EXPECT_EQ(gChanges.size(), 1u);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  CurrencySystem::WithDraw(kCoin, 200, [&](bool ok) { paid = ok; });
  EXPECT_EQ(paid, true);
  Reopen();
  EXPECT_EQ(CurrencySystem::GetCurrency(kCoin), 350);
}

// The child opens the store and adds one coin at a time. After each AddCurrency returns it
// reports the new balance through a pipe and waits for the parent's go-ahead; after the 25th
// report the parent kills it with SIGKILL instead, then opens the file itself. The killed child
// never closed the store, so the balance it acknowledged must be exactly what the file holds.
TEST_F(PlayerStateTest, AnAcknowledgedBalanceSurvivesAHardKill) {
  constexpr int32_t kReports = 25;
  PreferenceStore::SetCurrent(nullptr);
  int reports[2], goAhead[2];
  ASSERT_EQ(pipe(reports), 0);
  ASSERT_EQ(pipe(goAhead), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(reports[0]);
    close(goAhead[1]);
    PreferenceStore::SetCurrent(PreferenceStore::OpenInDir(dir.string()));
    for (;;) {
      CurrencySystem::AddCurrency(kCoin, 1);
      int32_t total = CurrencySystem::GetCurrency(kCoin);
      char go = 0;
      if (write(reports[1], &total, sizeof total) != sizeof total || read(goAhead[0], &go, 1) != 1) _exit(2);
    }
  }
  close(reports[1]);
  close(goAhead[0]);
  int32_t acknowledged = 0;
  for (int32_t n = 1; n <= kReports; ++n) {
    ASSERT_EQ(read(reports[0], &acknowledged, sizeof acknowledged), static_cast<ssize_t>(sizeof acknowledged));
    ASSERT_EQ(acknowledged, n);
    if (n < kReports) {
      ASSERT_EQ(write(goAhead[1], "g", 1), 1);
    }
  }
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  close(reports[0]);
  close(goAhead[1]);

  EXPECT_TRUE(fs::exists(dir / "prefs.sqlite3-wal")) << "the child should have died without closing the store";
  Reopen();
  EXPECT_EQ(CurrencySystem::GetCurrency(kCoin), kReports);
}

}  // namespace
}  // namespace ws
