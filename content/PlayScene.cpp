// The play scene: sky, board plane, grid, loader and level controller, the game manager that
// opens the first screen, and the menu manager whose screens open over the board.
#include "content/PlayScene.h"

#include <algorithm>
#include <string>

#include "content/BoardLayout.h"
#include "content/Palette.h"
#include "content/ScreenTemplates.h"
#include "content/TileTemplates.h"
#include "core/CameraFitting.h"
#include "core/GameFeatures.h"
#include "core/GameManager.h"
#include "core/GridController.h"
#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Graphics.h"
#include "engine/audio/AudioSource.h"
#include "foundation/SoundBank.h"
#include "foundation/MenuManager.h"
#include "foundation/SoundManager.h"

namespace ws {
namespace {

int gStartLevel = -1;  // -1: the home screen

constexpr float kBoardCentreY = -0.35f;  // the camera shows at least 5.4 units across

// Keyboard play: the arrow keys move a highlighted cell, Space or Enter turns its tile, the same
// way a press does. The highlight shows from the first arrow key on.
class KeyboardCursor : public Component {
 public:
  Ref<SpriteRenderer> highlight;
  int row = 0, column = 0;

  void Update() override {
    const Input& in = Engine::Current().GetInput();
    int dr = in.KeyPressed(Key::Down) - in.KeyPressed(Key::Up);
    int dc = in.KeyPressed(Key::Right) - in.KeyPressed(Key::Left);
    GridController* grid = GridController::Instance();
    if (!grid || grid->GridNodes.empty()) return;
    if (dr || dc) {
      shown_ = true;
      const LevelDataModel& lvl = LevelManager::Instance()->levelData;
      row = std::clamp(row + dr, 0, std::max(0, lvl.totalRows - 1));
      column = std::clamp(column + dc, 0, std::max(0, lvl.totalColumns - 1));
    }
    SceneObject* cell = grid->GridNodes.Find(GridController::CellName(row, column));
    if (!cell) {
      row = column = 0;
      return;
    }
    if (highlight) {
      highlight->Object().SetActive(shown_);
      highlight->Object().SetPosition(cell->Position());
      highlight->size = Vec2{grid->nodeSize, grid->nodeSize} * 1.04f;
    }
    if (shown_ && in.KeyPressed(Key::Activate))
      if (ThePie* tile = TileAt(cell->Position().xy())) tile->OnPointerDown();
  }

 private:
  static ThePie* TileAt(Vec2 at) {
    LevelManager* loader = LevelManager::Instance();
    if (!loader) return nullptr;
    for (auto& t : loader->allPipes)
      if (t && (t->Object().Position().xy() - at).Length() < 1e-3f) return t.Get();
    return nullptr;
  }
  bool shown_ = false;
};

void BuildPlay(Engine& e) {
  SceneObject* cam = e.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographicSize = 4.8f;
  camera->backgroundColor = palette::kSkyTop;
  // The board (at most 5 units and its rim across) stays whole on the narrowest phones too.
  cam->AddComponent<CameraScale>()->minVisibleWidth = BoardLayout::kMaxWidth + 2 * BoardLayout::kRim + 0.12f;

  SceneObject* backdrop = e.CreateObject("Backdrop");
  backdrop->AddComponent<Canvas>()->behindWorld = true;
  SceneObject* sky = backdrop->AddChild("Sky");
  sky->SetRectStretched();
  auto* skyImage = sky->AddComponent<Image>();
  skyImage->sprite = Sprites::FromFile("art/background.svg");
  skyImage->raycastTarget = false;

  BoardLayout board = BoardLayout::Build(e, kBoardCentreY);

  if (LevelManager* loader = board.loader.Get()) {
    loader->fitBoard = [board](int rows, int columns) mutable { board.Fit(rows, columns); };
    loader->LoadLevelData(Sprites::AssetDir() + "/Levels");
    if (loader->levels.empty()) Log::Error("play: no level files under " + Sprites::AssetDir() + "/Levels");
  }
  auto* manager = e.CreateObject("GameManager")->AddComponent<GameManager>();
  manager->pipeExpTemplate = kBurstTemplate;
  manager->openLevel = gStartLevel;
  e.CreateObject("GameFeatures")->AddComponent<GameFeatures>();  // the end popup's screenshot

  SceneObject* soundObj = e.CreateObject("SoundManager");
  auto* music = soundObj->AddChild("Music")->AddComponent<AudioSource>();
  music->loop = true;
  auto* effects = soundObj->AddChild("Effects")->AddComponent<AudioSource>();
  auto* sound = soundObj->AddComponent<SoundManager>();
  sound->musicSource = Ref<AudioSource>(music);
  sound->soundSource = Ref<AudioSource>(effects);
  SoundBank::Configure(*sound);

  AddBlockSpawner(e);

  // Every screen opens over the board through the dialog stack.
  e.CreateObject("Menus")->AddComponent<MenuManager>()->dialogTemplates = {
      "MenuHome",     "MenuChooseLevel", "MenuGamePlay",       "MenuPreEndGame", "PopupEndGame",
      "PopupPause",   "PopupRate",       "PopupNotEnoughCoin", "PopupMoreGame",  "PopupSettings",
      "PopupCommon"};

  SceneObject* cursorObj = e.CreateObject("KeyboardCursor");
  auto* cursor = cursorObj->AddComponent<KeyboardCursor>();
  SceneObject* highlightObj = cursorObj->AddChild("Highlight");
  auto* highlight = highlightObj->AddComponent<SpriteRenderer>();
  highlight->sprite = Sprites::FromFile("art/cursor.svg", 128);
  highlight->sortingOrder = 6;
  highlightObj->SetActive(false);
  cursor->highlight = Ref<SpriteRenderer>(highlight);

}

}  // namespace

void SetPlayStartLevel(int index) { gStartLevel = index; }
int PlayStartLevel() { return gStartLevel; }

void RegisterPlayScene(Engine& engine) {
  RegisterTileTemplates(engine);
  RegisterPausePopup(engine);
  RegisterHomeScreens(engine);
  RegisterLevelScreens(engine);
  RegisterIceBlock(engine);
  RegisterPopups(engine);
  engine.RegisterScene(kPlaySceneName, BuildPlay);
}

}  // namespace ws
