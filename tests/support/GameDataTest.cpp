// The game-data fixture: the test's folder, its store and an empty event bus (see the header).
#include "support/GameDataTest.h"

#include <cstdlib>

#include "engine/host/HeadlessHost.h"
#include "foundation/EventManager.h"
#include "foundation/GenericDelegate.h"
#include "foundation/PlayStates.h"
#include "platform/PreferenceStore.h"
#include "support/TestServices.h"

namespace ws {

void GameDataTest::SetUp() {
  dir = TestDataDir();
  EventManager::Instance().RemoveAllListeners();
  GenericDelegate<ThePieState::PIESTATE>::TheEvent().Clear();
  PreferenceStore::OpenCurrent(dir.string());
}

void Shot(HeadlessHost& host, const std::string& name) {
  if (const char* d = std::getenv("WELLSPRING_SHOTS")) host.Screenshot(std::string(d) + "/" + name + ".png");
}

}  // namespace ws
