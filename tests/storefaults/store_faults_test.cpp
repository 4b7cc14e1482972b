// A healthy store that cannot be written -- full disk, read-only file system, read-only folder,
// read-only file -- at start and during play: it is never renamed or changed, what it holds is
// loaded, the player is told, a withdrawal is refused rather than acknowledged unsaved, and once
// the fault clears every change the player was told about lands in the file.
#include <gtest/gtest.h>

#include "content/SaveNotice.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/host/HeadlessHost.h"
#include "foundation/CurrencySystem.h"
#include "storefaults/StoreFaultFixture.h"

namespace ws {
namespace {

constexpr auto kCoin = CurrencyType::Currency_Coin;

struct FaultCase {
  const char* mode;
  bool onFileOnly;       // the fault is on prefs.sqlite3 alone, not the folder
  const char* trouble;   // what the player is told
};

const FaultCase kCases[] = {
    {"full", false, "disk full"},
    {"rofs", false, "the data folder is read-only"},
    {"readonly-dir", false, "the data folder is read-only"},
    {"readonly-file", true, "no permission to write the data folder"},
};

std::string Name(const FaultCase& c) { return c.mode; }
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.mode; }

class OpeningFaultTest : public StoreFaultTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(OpeningFaultTest, TheFileIsLoadedLeftAsItIsAndSavedOnceTheFaultClears) {
  const FaultCase& c = GetParam();
  Seed();
  const std::string before = ReadBytes(file);
  wsfault_set(c.mode, (c.onFileOnly ? file : dir).c_str());
  LogCapture log;
  PreferenceStore& store = OpenCurrent();

  EXPECT_EQ(store.GetOrigin(), PreferenceStore::Origin::Unavailable);
  EXPECT_EQ(store.SaveTrouble(), c.trouble);
  EXPECT_EQ(store.TroubleEpisode(), 1);
  EXPECT_TRUE(log.Contains("cannot write " + file.string())) << "the log says what failed";
  EXPECT_EQ(CurrencySystem::GetCurrency(kCoin), kCoins) << "the progress on disk is what the player plays with";
  EXPECT_EQ(store.GetInt("unlocked_level"), kUnlocked);

  // Play while the fault lasts: earnings are held (and shown), a purchase is refused.
  CurrencySystem::AddCurrency(kCoin, 250);
  EXPECT_EQ(CurrencySystem::GetCurrency(kCoin), kCoins + 250);
  bool paid = true;
  CurrencySystem::WithDraw(kCoin, 100, [&](bool ok) { paid = ok; });
  EXPECT_FALSE(paid) << "a withdrawal that cannot be stored must not succeed";
  EXPECT_EQ(CurrencySystem::GetCurrency(kCoin), kCoins + 250);
  ASSERT_EQ(CoinEvents().size(), 1u) << "no event for the refused withdrawal";
  EXPECT_FALSE(store.SetInt("selected_level", 2));
  EXPECT_TRUE(SetAside().empty());
  EXPECT_EQ(ReadBytes(file), before) << "the file is not rewritten while it cannot be saved";

  // Space freed / folder writable again: the next write saves everything the player was told.
  wsfault_clear();
  EXPECT_TRUE(store.SetInt("rated", 1));
  EXPECT_EQ(store.SaveTrouble(), "");
  EXPECT_EQ(store.UnsavedChanges(), 0u);
  PreferenceStore::SetCurrent(nullptr);
  auto again = Restart();
  EXPECT_EQ(again->GetOrigin(), PreferenceStore::Origin::Opened);
  EXPECT_EQ(again->GetInt("Currency_Coin"), kCoins + 250);
  EXPECT_EQ(again->GetInt("selected_level"), 2);
  EXPECT_EQ(again->GetInt("unlocked_level"), kUnlocked);
  EXPECT_EQ(again->GetInt("rated"), 1);
  EXPECT_TRUE(SetAside().empty());
}

// The fault never clears: the run ends with the file as it was, and says what was lost.
TEST_P(OpeningFaultTest, AFaultThatLastsTheRunLeavesTheFileAsItWas) {
  const FaultCase& c = GetParam();
  Seed();
  const std::string before = ReadBytes(file);
  wsfault_set(c.mode, (c.onFileOnly ? file : dir).c_str());
  {
    LogCapture log;
    PreferenceStore& store = OpenCurrent();
    CurrencySystem::AddCurrency(kCoin, 250);
    store.SetInt("selected_level", 1);
    PreferenceStore::SetCurrent(nullptr);
    EXPECT_TRUE(log.Contains("2 changes could not be saved"));
  }
  wsfault_clear();
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_TRUE(SetAside().empty());
  EXPECT_EQ(Restart()->GetInt("Currency_Coin"), kCoins);
}

INSTANTIATE_TEST_SUITE_P(Faults, OpeningFaultTest, ::testing::ValuesIn(kCases),
                         [](const auto& tested) {
                           std::string n = Name(tested.param);
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

// The disk fills (or the file system turns read-only) while the game is running.
TEST_F(StoreFaultTest, AFaultDuringPlayIsShownOnceAndTheHeldChangesAreSavedLater) {
  for (const char* mode : {"full", "rofs"}) {
    SCOPED_TRACE(mode);
    TearDown();
    SetUp();
    Seed();
    PreferenceStore& store = OpenCurrent();
    ASSERT_TRUE(store.IsPersistent());
    wsfault_set(mode, dir.c_str());
    LogCapture log;
    CurrencySystem::AddCurrency(kCoin, 250);
    EXPECT_EQ(CurrencySystem::GetCurrency(kCoin), kCoins + 250);
    EXPECT_FALSE(store.SaveTrouble().empty());
    EXPECT_TRUE(log.Contains("could not save \"Currency_Coin\""));
    bool paid = true;
    CurrencySystem::WithDraw(kCoin, 100, [&](bool ok) { paid = ok; });
    EXPECT_FALSE(paid);
    store.SetInt("selected_level", 5);
    EXPECT_EQ(store.TroubleEpisode(), 1) << "one episode, however many writes fail";
    EXPECT_EQ(log.Count("could not save"), 1) << "the log says it once, not on every write";

    wsfault_clear();
    CurrencySystem::WithDraw(kCoin, 100, [&](bool ok) { paid = ok; });
    EXPECT_TRUE(paid);
    EXPECT_EQ(store.SaveTrouble(), "");
    PreferenceStore::SetCurrent(nullptr);
    auto again = Restart();
    EXPECT_EQ(again->GetInt("Currency_Coin"), kCoins + 150);
    EXPECT_EQ(again->GetInt("selected_level"), 5);
    EXPECT_TRUE(SetAside().empty());
  }
}

// The strip on screen: shown for each episode of trouble, gone after a few seconds.
TEST_F(StoreFaultTest, TheNoticeShowsOnceForEachEpisode) {
  Seed();
  PreferenceStore& store = OpenCurrent();
  Engine engine;
  HeadlessHost host(engine);
  InstallSaveNotice();
  host.RunFrames(3);
  ASSERT_NE(SaveNotice::Instance(), nullptr);
  EXPECT_FALSE(SaveNotice::Instance()->Showing());

  wsfault_set("full", dir.c_str());
  CurrencySystem::AddCurrency(kCoin, 250);
  host.RunFrames(3);
  EXPECT_TRUE(SaveNotice::Instance()->Showing());
  EXPECT_EQ(SaveNotice::Instance()->Text(), "Progress can't be saved: disk full");
  host.RunSeconds(SaveNotice::kShowSeconds + 1);
  EXPECT_FALSE(SaveNotice::Instance()->Showing());
  CurrencySystem::AddCurrency(kCoin, 250);  // the same episode: not again
  host.RunFrames(3);
  EXPECT_FALSE(SaveNotice::Instance()->Showing());

  wsfault_clear();
  CurrencySystem::AddCurrency(kCoin, 250);
  wsfault_set("full", dir.c_str());
  CurrencySystem::AddCurrency(kCoin, 250);
  host.RunFrames(3);
  EXPECT_TRUE(SaveNotice::Instance()->Showing()) << "a new episode shows again";
  wsfault_clear();
  store.SetInt("x", 1);
}

}  // namespace
}  // namespace ws
