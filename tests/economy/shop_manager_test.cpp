// The shop managers against a real store file: first-run grants and the stored encoding, the
// start-up from each kind of stored state (an empty list, a "" selection, an owned list that is
// not JSON, an earlier backup), a restart keeping ownership and selection, the unlock rules,
// the random picks (an empty catalogue too) and which event a selection raises.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "economy/ShopCatalogue.h"
#include "economy/ShopManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/EventManager.h"
#include "platform/PreferenceStore.h"
#include "support/GameDataTest.h"

namespace ws {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

ShopItemModel Skin(ShopItemType type, int32_t cost) {
  ShopItemModel m;
  m.name = "skin";
  m.type = type;
  m.cost = cost;
  return m;
}

// "0" and "3" are free, as the designer may author them out of order with the others.
std::shared_ptr<ShopItemsManager> TestPipes() {
  auto pipes = std::make_shared<ShopItemsManager>();
  pipes->ShopItemGroup.Set("0", Skin(ShopItemType::Free, 0));
  pipes->ShopItemGroup.Set("1", Skin(ShopItemType::Coin, 2500));
  pipes->ShopItemGroup.Set("2", Skin(ShopItemType::RewardAds, 0));
  pipes->ShopItemGroup.Set("3", Skin(ShopItemType::Free, 0));
  pipes->ShopItemGroup.Set("4", Skin(ShopItemType::LuckySpin, 8000));
  return pipes;
}

std::shared_ptr<ShopBackGroundItems> TestBackgrounds() {
  auto bgs = std::make_shared<ShopBackGroundItems>();
  ShopBackGroundModel lagoon;
  lagoon.name = "Lagoon";
  bgs->ShopItemGroup.Set("0", lagoon);
  ShopBackGroundModel reef = lagoon;
  reef.name = "Reef";
  reef.type = ShopItemType::Coin;
  reef.cost = 15000;
  bgs->ShopItemGroup.Set("1", reef);
  return bgs;
}

struct Heard {
  std::vector<std::string> pipes, backgrounds;
  void OnPipe(const OnItemSelected& e) { pipes.push_back(e.key); }
  void OnBackground(const OnBackGroundSelected& e) { backgrounds.push_back(e.key); }
};

class ShopManagerTest : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    Listen();
  }
  void TearDown() override { engine.reset(); }
  void Listen() {
    EventManager::Instance().AddListener<OnItemSelected>({&heard, &Heard::OnPipe}, true);
    EventManager::Instance().AddListener<OnBackGroundSelected>({&heard, &Heard::OnBackground}, true);
  }

  // A run of the game: a fresh engine whose scene holds both managers over the test catalogues.
  void Start() {
    engine.reset();
    engine = std::make_unique<Engine>();
    engine->Rng().Seed(5);
    engine->RegisterScene("Shop", [this](Engine& e) {
      std::unique_ptr<SceneObject> root = e.CreateDetached("ShopManagers");
      root->AddComponent<ShopManagerPipe>()->shopItemManager = pipes;
      root->AddComponent<ShopManagerBackground>()->shopItemManager = backgrounds;
      e.Attach(std::move(root));
    });
    engine->LoadScene("Shop");
    pipe = ShopManagerPipe::Instance();
    background = ShopManagerBackground::Instance();
    ASSERT_NE(pipe, nullptr);
    ASSERT_NE(background, nullptr);
  }
  // The store file closed and opened again, as a new process would find it.
  void Restart() {
    engine.reset();
    PreferenceStore::SetCurrent(nullptr);
    PreferenceStore::OpenCurrent(dir.string());
    Start();
  }
  static PreferenceStore& Store() { return PreferenceStore::Current(); }
  static void Put(const Pairs& stored) {
    for (const auto& [k, v] : stored) Store().SetString(k, v);
  }

  std::shared_ptr<ShopItemsManager> pipes = TestPipes();
  std::shared_ptr<ShopBackGroundItems> backgrounds = TestBackgrounds();
  std::unique_ptr<Engine> engine;
  ShopManagerPipe* pipe = nullptr;
  ShopManagerBackground* background = nullptr;
  Heard heard;
};

TEST_F(ShopManagerTest, AFirstRunOwnsTheFreeItemsInOrderAndWearsZeroWithoutStoringIt) {
  LogCapture log;
  Start();
  EXPECT_EQ(Store().GetString("pipe_bought_keys"), R"(["0","3"])");
  EXPECT_EQ(Store().GetString("background_bought_keys"), R"(["0"])");
  EXPECT_FALSE(Store().HasKey("current_select_pipe_key"));
  EXPECT_FALSE(Store().HasKey("current_select_background_key"));
  EXPECT_EQ(pipe->GetCurrentUseItem(), "0");
  EXPECT_TRUE(pipe->IsItemChoosed("0"));
  EXPECT_EQ(pipe->CurrentItemModel(), pipes->GetItem("0"));
  EXPECT_EQ(background->CurrentItemModel(), backgrounds->GetItem("0"));
  EXPECT_EQ(log.Count("Unlock item: 0"), 2);  // a pipe skin and a background
  EXPECT_EQ(log.Count("Unlock item: 3"), 1);
  EXPECT_TRUE(heard.pipes.empty());  // granting selects nothing
  EXPECT_EQ(pipe->GetItemsNotBought(), (std::vector<std::string>{"1", "2", "4"}));
}

TEST_F(ShopManagerTest, ARestartKeepsOwnershipAndSelectionAndGrantsNothingAgain) {
  Start();
  pipe->UnlockItem("4", true);
  background->UnlockItem("1", true);
  LogCapture log;
  Restart();
  EXPECT_EQ(pipe->ItemsBoughtData, (std::vector<std::string>{"0", "3", "4"}));
  EXPECT_EQ(pipe->GetItemsBoughtData(), pipe->ItemsBoughtData);
  EXPECT_EQ(pipe->CurrentItemModel(), pipes->GetItem("4"));
  EXPECT_EQ(background->CurrentItemModel(), backgrounds->GetItem("1"));
  EXPECT_FALSE(log.Contains("Unlock item"));
}

// Each stored state the start-up can meet, in a real file, and what the start leaves stored.
TEST_F(ShopManagerTest, StartUpFromEachStoredState) {
  struct Case {
    const char* what;
    Pairs stored;
    std::string ownedAfter;   // pipe_bought_keys
    std::string chosenAfter;  // current_select_pipe_key; "-" for absent
    Pairs alsoStored;         // e.g. the backup of an unreadable list
    int selectionEvents;
  };
  const std::vector<Case> cases = {
      {"present but empty list: granted again", {{"pipe_bought_keys", "[]"}}, R"(["0","3"])", "-", {}, 0},
      {"empty text", {{"pipe_bought_keys", ""}}, R"(["0","3"])", "-", {}, 0},
      {"\"\" selection with owned items: the first owned is worn",
       {{"pipe_bought_keys", R"(["2","0"])"}, {"current_select_pipe_key", ""}}, R"(["2","0"])", "2", {}, 1},
      {"\"\" selection on a first run is mended too", {{"current_select_pipe_key", ""}}, R"(["0","3"])", "0", {}, 1},
      {"an owned key outside the catalogue stays owned",
       {{"pipe_bought_keys", R"(["9"])"}, {"current_select_pipe_key", "9"}}, R"(["9"])", "9", {}, 0},
      {"not JSON: kept under a backup key, free items on top",
       {{"pipe_bought_keys", "not json"}, {"current_select_pipe_key", "1"}}, R"(["0","3"])", "1",
       {{"pipe_bought_keys_unreadable", "not json"}}, 0},
      {"JSON but not a list of keys", {{"pipe_bought_keys", R"(["1",2])"}}, R"(["0","3"])", "-",
       {{"pipe_bought_keys_unreadable", R"(["1",2])"}}, 0},
      {"an earlier backup is never overwritten",
       {{"pipe_bought_keys", "{broken"}, {"pipe_bought_keys_unreadable", "older"}}, R"(["0","3"])", "-",
       {{"pipe_bought_keys_unreadable", "older"}, {"pipe_bought_keys_unreadable_2", "{broken"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.reset();
    PreferenceStore::SetCurrent(nullptr);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    PreferenceStore::OpenCurrent(dir.string());
    Put(c.stored);
    heard = {};
    Restart();  // the stored values come from the file
    EXPECT_EQ(Store().GetString("pipe_bought_keys"), c.ownedAfter);
    EXPECT_EQ(Store().HasKey("current_select_pipe_key") ? Store().GetString("current_select_pipe_key") : "-",
              c.chosenAfter);
    for (const auto& [k, v] : c.alsoStored) EXPECT_EQ(Store().GetString(k), v) << k;
    EXPECT_EQ(static_cast<int>(heard.pipes.size()), c.selectionEvents);
    const std::string chosen = pipe->GetCurrentUseItem();
    EXPECT_EQ(pipe->CurrentItemModel(), pipes->GetItem(chosen));
  }
}

TEST_F(ShopManagerTest, UnlockingAnOwnedKeySelectsItAndANewOneOnlyWithTheFlag) {
  Start();
  LogCapture log;
  pipe->UnlockItem("1", false);  // new: added and saved, not worn
  EXPECT_EQ(Store().GetString("pipe_bought_keys"), R"(["0","3","1"])");
  EXPECT_EQ(pipe->GetCurrentUseItem(), "0");
  EXPECT_TRUE(heard.pipes.empty());
  pipe->UnlockItem("1", false);  // owned: worn, whatever the flag says
  EXPECT_EQ(Store().GetString("current_select_pipe_key"), "1");
  EXPECT_EQ(pipe->CurrentItemModel(), pipes->GetItem("1"));
  EXPECT_EQ(heard.pipes, (std::vector<std::string>{"1"}));
  EXPECT_EQ(log.Count("Unlock item: 1"), 1);  // only when newly added
  EXPECT_EQ(Store().GetString("pipe_bought_keys"), R"(["0","3","1"])");

  pipe->SelectItem("77");  // a key outside the catalogue is stored; no record is worn
  EXPECT_EQ(pipe->GetCurrentUseItem(), "77");
  EXPECT_EQ(pipe->CurrentItemModel(), nullptr);
}

TEST_F(ShopManagerTest, ASelectionRaisesOnlyItsOwnKindsEvent) {
  Start();
  background->SelectItem("1");
  EXPECT_EQ(heard.backgrounds, (std::vector<std::string>{"1"}));
  EXPECT_TRUE(heard.pipes.empty());
  pipe->SelectItem("3");
  EXPECT_EQ(heard.pipes, (std::vector<std::string>{"3"}));
  EXPECT_EQ(heard.backgrounds.size(), 1u);
  EXPECT_TRUE(background->IsItemChoosed("1"));
  EXPECT_FALSE(background->IsItemChoosed("0"));
}

TEST_F(ShopManagerTest, RandomPicksDrawFromTheirListAndAreEmptyWhenItIs) {
  Start();
  std::set<std::string> notOwned, any;
  for (int i = 0; i < 200; ++i) {
    notOwned.insert(pipe->GetRandomItemDidNotBought());
    any.insert(pipe->GetRandomItem());
  }
  EXPECT_EQ(notOwned, (std::set<std::string>{"1", "2", "4"}));
  EXPECT_EQ(any, (std::set<std::string>{"0", "1", "2", "3", "4"}));
  for (const char* k : {"1", "2", "4"}) pipe->UnlockItem(k, false);
  EXPECT_EQ(pipe->GetRandomItemDidNotBought(), "");

  pipes = std::make_shared<ShopItemsManager>();  // a catalogue with nothing in it
  Restart();
  EXPECT_EQ(pipe->GetRandomItem(), "");
  EXPECT_EQ(pipe->GetCurrentUseItem(), "0");
  EXPECT_EQ(pipe->CurrentItemModel(), nullptr);
}

}  // namespace
}  // namespace ws
