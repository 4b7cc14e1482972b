// Pictures of the screens whose layout is easy to break, at the usual window and at a narrow and
// a wide one: home and the level pages with a seven-digit balance, a page of three-digit levels,
// a level in play and the level-complete screen. Taken only with WELLSPRING_SHOTS=DIR (they are
// for a person to look at); each is named after the screen and the window size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "content/AutoPlayer.h"
#include "content/Content.h"
#include "content/PlayScene.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "foundation/CurrencySystem.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"
#include "screens/EndScreens.h"
#include "screens/LevelSelection.h"
#include "screens/MenuChooseLevel.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"
#include "support/GameDataTest.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

class LayoutPictures : public GameDataTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(LayoutPictures, HomeLevelPagesALevelAndItsCompletion) {
  if (!std::getenv("WELLSPRING_SHOTS")) GTEST_SKIP() << "set WELLSPRING_SHOTS=DIR to take the pictures";
  const auto [w, h] = GetParam();
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, 1'234'567);
  PlayerPrefManager::Instance().SetUnlockedLevel(101);
  PlayerPrefManager::Instance().SetSelectedPage(4);
  for (int i = 96; i < 101; ++i)
    PreferenceStore::Current().SetInt(PlayerPrefManager::LevelStarsKey(i), 1 + i % 3);
  Engine engine;
  HeadlessHost host(engine, HeadlessOptions{w, h});
  engine.Rng().Seed(1);
  RegisterContent(engine);
  SetPlayStartLevel(-1);
  engine.LoadScene(kPlaySceneName);
  ASSERT_TRUE(RunUntil(host, [] { return MenuHome::Instance() != nullptr; }, 3));
  std::string why;
  ASSERT_TRUE(CloseWelcomePopup(host, &why)) << why;
  host.RunSeconds(0.5f);
  Shot(host, "home-" + size);
  ASSERT_TRUE(TapButton(host, "Levels"));
  ASSERT_TRUE(RunUntil(host, [] { return MenuChooseLevel::Instance() != nullptr; }, 2));
  host.RunSeconds(0.6f);
  Shot(host, "level-page-" + size);
  ASSERT_TRUE(TapButton(host, "101"));
  ASSERT_TRUE(RunUntil(host, [] { return MenuGamePlay::Instance() != nullptr; }, 2));
  host.RunSeconds(1.8f);  // past the intro
  Shot(host, "in-level-" + size);
  SolveByTaps(host);
  ASSERT_TRUE(RunUntil(host, [] { return MenuPreEndGame::Instance() != nullptr; }, 6));
  host.RunSeconds(1.6f);
  Shot(host, "level-complete-" + size);
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutPictures,
                         ::testing::Values(std::pair{540, 960}, std::pair{480, 1066}, std::pair{720, 960}));

}  // namespace
}  // namespace ws
