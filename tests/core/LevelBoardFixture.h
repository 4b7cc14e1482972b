// A play board for the loader's tests: the real tile templates, a board plane 6 units wide, the
// grid, and the board root carrying the loader and the level controller, as the play scene
// builds them, over a fresh memory-only preference store. Counts the events and broadcasts a
// load and a clean send.
#pragma once

#include <gtest/gtest.h>

#include "content/TileTemplates.h"
#include "core/GridController.h"
#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "foundation/EventManager.h"
#include "foundation/GenericDelegate.h"
#include "foundation/PlayStates.h"
#include "platform/PreferenceStore.h"

namespace ws {

struct BoardSignals {
  int starts = 0, clears = 0, defaultOperating = 0;
  void OnStart(const OnGameStart&) { ++starts; }
  void OnClear(const OnGameClear&) { ++clears; }
  void OnMenu(MenuGamePlayState::MENU_STATE s) {
    if (s == MenuGamePlayState::MENU_STATE::DEFAULT_OPERATING) ++defaultOperating;
  }
};

class LevelBoardTest : public ::testing::Test {
 protected:
  using Menu = GenericDelegate<MenuGamePlayState::MENU_STATE>;

  void SetUp() override {
    EventManager::Instance().RemoveAllListeners();
    GenericDelegate<ThePieState::PIESTATE>::TheEvent().Clear();
    Menu::TheEvent().Clear();
    PreferenceStore::SetCurrent(PreferenceStore::InMemory());
    engine.Rng().Seed(2024);
    RegisterTileTemplates(engine);
    SceneObject* plane = engine.CreateObject("Plane");
    plane->SetLocalPosition({0.25f, -0.35f, 0});
    auto* sprite = plane->AddComponent<SpriteRenderer>();
    sprite->size = {6, 8};
    gridParent = engine.CreateObject("GridParent");
    grid = engine.CreateObject("Grid")->AddComponent<GridController>();
    grid->gridParent = Ref<SceneObject>(gridParent);
    grid->gridPlane = Ref<SpriteRenderer>(sprite);
    root = engine.CreateObject("LevelRoot");
    loader = root->AddComponent<LevelManager>();
    controller = root->AddComponent<LevelMN>();
    loader->gridNodeTemplate = kBoardCellTemplate;
    for (int k = 0; k < kNodeTypeCount; ++k)
      loader->pipeDataGroup[static_cast<NodeType>(k)] = TileTemplateName(static_cast<NodeType>(k));
    EventManager::Instance().AddListener<OnGameStart>({&signals, &BoardSignals::OnStart});
    EventManager::Instance().AddListener<OnGameClear>({&signals, &BoardSignals::OnClear});
    Menu::TheEvent().Add({&signals, &BoardSignals::OnMenu});
  }
  void TearDown() override {
    EventManager::Instance().RemoveAllListeners();
    Menu::TheEvent().Clear();
    GenericDelegate<ThePieState::PIESTATE>::TheEvent().Clear();
  }

  static LevelText Text(const LevelDataModel& level, std::string name = "test.txt") {
    return {std::move(name), SerializeLevel(level)};
  }
  // A board with the given nodes; the first node's kind etc. as written.
  static LevelDataModel Board(int rows, int columns, std::vector<NodeDataModel> nodes) {
    LevelDataModel level;
    level.totalRows = rows;
    level.totalColumns = columns;
    level.nodeDataModels = std::move(nodes);
    return level;
  }
  ThePie* TileIn(const std::string& cell) {
    auto it = loader->pipeDesigns.find(cell);
    return it != loader->pipeDesigns.end() && it->second ? it->second->GetComponent<ThePie>() : nullptr;
  }
  int Decoys() const {
    int n = 0;
    for (auto& t : loader->allPipes)
      if (t && t->isTemp) ++n;
    return n;
  }

  Engine engine;
  HeadlessHost host{engine};
  SceneObject* gridParent = nullptr;
  GridController* grid = nullptr;
  SceneObject* root = nullptr;
  LevelManager* loader = nullptr;
  LevelMN* controller = nullptr;
  BoardSignals signals;
};

}  // namespace ws
