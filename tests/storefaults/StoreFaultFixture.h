// Shared by the fault tests: a fresh canonical temporary folder (the injector matches real
// paths), a store in it seeded with a player's progress, helpers to read files byte for byte and
// to list what lies beside the store, and the coin events raised.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/CurrencySystem.h"
#include "foundation/EventManager.h"
#include "foundation/Events.h"
#include "platform/PreferenceStore.h"
#include "storefaults/FaultShim.h"
#include "support/TestServices.h"

namespace ws {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline std::vector<OnCurrencyChange>& CoinEvents() {
  static std::vector<OnCurrencyChange> events;
  return events;
}
inline void RecordCoinEvent(const OnCurrencyChange& e) { CoinEvents().push_back(e); }

class StoreFaultTest : public ::testing::Test {
 protected:
  static constexpr int kCoins = 500, kUnlocked = 4;

  void SetUp() override {
    dir = fs::canonical(TestDataDir());
    file = dir / PreferenceStore::kFileName;
    EventManager::Instance().RemoveAllListeners();
    EventManager::Instance().AddListener<OnCurrencyChange>(&RecordCoinEvent);
    CoinEvents().clear();
  }
  void TearDown() override {
    wsfault_clear();
    EventManager::Instance().RemoveAllListeners();
  }
  // A player with some progress, the game closed cleanly.
  void Seed() {
    auto store = PreferenceStore::OpenInDir(dir.string());
    ASSERT_TRUE(store->SetInt("Currency_Coin", kCoins));
    ASSERT_TRUE(store->SetInt("unlocked_level", kUnlocked));
    ASSERT_TRUE(store->SetInt("selected_level", kUnlocked));
  }
  // Opens the store as start-up does, installs it and lets it retry at once.
  PreferenceStore& OpenCurrent() {
    PreferenceStore::SetCurrent(PreferenceStore::OpenInDir(dir.string()));
    PreferenceStore::Current().SetRetryDelay(std::chrono::milliseconds(0));
    return PreferenceStore::Current();
  }
  // Entries beside the store that it set aside (moved or copied).
  std::vector<std::string> SetAside() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
      std::string name = e.path().filename().string();
      if (name.rfind(std::string(PreferenceStore::kFileName) + ".", 0) == 0) out.push_back(name);
    }
    return out;
  }
  // What a restart finds, read through a plain SQLite-backed store of its own.
  std::unique_ptr<PreferenceStore> Restart() const { return PreferenceStore::OpenInDir(dir.string()); }

  fs::path dir, file;
};

}  // namespace ws
