// The play scene: sky, board plane, grid, loader and level controller, the game manager that
// opens the first screen, and the menu manager whose screens open over the board.
#include "content/PlayScene.h"

#include <string>

#include "content/BoardLayout.h"
#include "content/GiftScreens.h"
#include "content/ScreenTemplates.h"
#include "content/ShopContent.h"
#include "content/TileTemplates.h"
#include "core/CameraFitting.h"
#include "core/GameFeatures.h"
#include "core/GridController.h"
#include "core/KeyboardCursor.h"
#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "core/PlayAids.h"
#include "economy/ShopManager.h"
#include "content/UiParts.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Graphics.h"
#include "foundation/GameConstants.h"
#include "foundation/MenuManager.h"
#include "foundation/Palette.h"
#include "foundation/SoundBank.h"
#include "foundation/SoundManager.h"
#include "screens/GameManager.h"
#include "screens/MenuGamePlay.h"
#include "screens/PopupFreeGift.h"
#include "screens/PopupRate.h"

namespace ws {
namespace {

// The level --level asked for, per services; -1: the home screen.
struct StartLevelSlot {
  int index = -1;
  std::optional<DailyDate> daily;
};
int& StartLevel() { return Services::Current().Slot<StartLevelSlot>().index; }

constexpr float kBoardCentreY = -0.35f;  // the camera shows at least 5.4 units across

void BuildPlay(Engine& e) {
  SceneObject* cam = e.CreateObject("Main Camera");
  cam->SetTag(std::string(GameTagText(GameTags::MainCamera)));
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographicSize = 4.8f;
  camera->backgroundColor = palette::kSkyTop;
  // The board (at most 5 units and its rim across) stays whole on the narrowest phones too.
  cam->AddComponent<CameraScale>()->minVisibleWidth = BoardLayout::kMaxWidth + 2 * BoardLayout::kRim + 0.12f;

  SceneObject* sky = &AddSkyBackdrop(e)->Object();
  // The first scene made the shop managers; a run that starts here (tests, previews of the
  // play scene) gets its own, so the board and the sky are dressed either way.
  CreateShopManagers(e);
  CreateGiftManagers(e);
  sky->AddComponent<BackGroundClothes>();

  BoardLayout board = BoardLayout::Build(e, kBoardCentreY);

  if (LevelManager* loader = board.loader.Get()) {
    loader->fitBoard = [board](int rows, int columns) mutable { board.Fit(rows, columns); };
    loader->LoadLevelData(Sprites::AssetDir() + "/Levels");
    if (loader->levels.empty()) Log::Error("play: no level files under " + Sprites::AssetDir() + "/Levels");
  }
  auto* manager = e.CreateObject("GameManager")->AddComponent<GameManager>();
  manager->pipeExpTemplate = kBurstTemplate;
  manager->openLevel = StartLevel();
  manager->openDaily = Services::Current().Slot<StartLevelSlot>().daily;
  auto* features = e.CreateObject("GameFeatures")->AddComponent<GameFeatures>();  // pacing, the end card's screenshot
  features->openFreeGift = [] { PopupFreeGift::Show(); };
  features->openRate = [] { PopupRate::Show(); };
  features->levelCovered = [] {
    MenuManager* menus = MenuManager::Instance();
    if (!menus) return false;
    for (const auto& dialog : menus->dialogs)  // the in-level bar is a dialog too, and stays
      if (dialog && dialog->Object().ActiveInHierarchy() && !dialog->Object().GetComponent<MenuGamePlay>()) return true;
    return false;
  };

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
      "PopupCommon",
      "MenuShop",     "PopupReceiveItem", "PopupReceiveCoinCongrat",
      "PopupFreeGift", "PopupSplashAds", "MenuLuckyWheel"};

  // Keys: the board cursor and the focus ring over the screens' buttons.
  AddKeyboardControls(e);
  // A play aid switched in the settings (over a level too) redresses the board at once.
  PlayAidSettings::OnChanged() = [] { RestyleBoard(Engine::Current()); };
}

}  // namespace

void SetPlayStartLevel(int index) { StartLevel() = index; }
void SetPlayStartDaily(std::optional<DailyDate> date) { Services::Current().Slot<StartLevelSlot>().daily = date; }
int PlayStartLevel() { return StartLevel(); }

void RegisterPlayScene(Engine& engine) {
  RegisterTileTemplates(engine);
  RegisterPausePopup(engine);
  RegisterHomeScreens(engine);
  RegisterLevelScreens(engine);
  RegisterIceBlock(engine);
  RegisterPopups(engine);
  RegisterShopScreens(engine);
  RegisterGiftScreens(engine);
  RegisterWheelScreens(engine);
  engine.RegisterScene(kPlaySceneName, BuildPlay);
}

}  // namespace ws
