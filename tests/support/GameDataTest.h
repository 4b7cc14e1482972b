// For tests that run the game: the test's fresh data folder (TestDataDir) holding its own
// preference store in the test's fresh services, and the event bus and the tile-state broadcast
// emptied, so no test sees another's state. Shot() leaves a picture for a person when WELLSPRING_SHOTS=DIR is set.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ws {

class HeadlessHost;

class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override;
  std::filesystem::path dir;
};

// With WELLSPRING_SHOTS=DIR set, writes DIR/<name>.png of the current frame; otherwise nothing.
void Shot(HeadlessHost& host, const std::string& name);

}  // namespace ws
