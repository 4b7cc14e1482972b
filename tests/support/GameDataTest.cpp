#include "support/GameDataTest.h"

#include <unistd.h>

#include <cstdlib>

#include "engine/host/HeadlessHost.h"
#include "foundation/EventManager.h"
#include "foundation/GenericDelegate.h"
#include "foundation/PlayStates.h"
#include "platform/PreferenceStore.h"

namespace ws {

void GameDataTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir = std::filesystem::temp_directory_path() /
        ("wellspring-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  EventManager::Instance().RemoveAllListeners();
  GenericDelegate<ThePieState::PIESTATE>::TheEvent().Clear();
  PreferenceStore::OpenCurrent(dir.string());
}

void GameDataTest::TearDown() {
  PreferenceStore::SetCurrent(nullptr);
  std::filesystem::remove_all(dir);
}

void Shot(HeadlessHost& host, const std::string& name) {
  if (const char* d = std::getenv("WELLSPRING_SHOTS")) host.Screenshot(std::string(d) + "/" + name + ".png");
}

}  // namespace ws
