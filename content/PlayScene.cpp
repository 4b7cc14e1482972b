// The play scene: sky, board plane, grid, loader and level controller, and the level runner
// that loads the chosen level, and after each win shows a short banner and loads the next one.
#include "content/PlayScene.h"

#include <algorithm>
#include <string>

#include "content/BoardLayout.h"
#include "content/Palette.h"
#include "content/UiParts.h"
#include "content/TileTemplates.h"
#include "core/GameManager.h"
#include "core/GridController.h"
#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "core/PopupPause.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Graphics.h"
#include "engine/audio/AudioSource.h"
#include "foundation/CurrencySystem.h"
#include "foundation/GameConstants.h"
#include "foundation/PlayerPrefManager.h"
#include "foundation/SoundBank.h"
#include "foundation/MenuManager.h"
#include "foundation/SoundManager.h"
#include "screens/LabelCurrency.h"
#include "remote/RemoteSettingsManager.h"

namespace ws {
namespace {

int gStartLevel = -1;  // -1: the player's stored selected level

constexpr float kBoardCentreY = -0.35f;  // the camera shows at least 5.4 units across

// Keeps the whole board width in view on any window shape: taller screens see more height.
class FitCameraWidth : public Component {
 public:
  void Update() override {
    Vec2 s = Engine::Current().ScreenSize();
    if (s == last_) return;
    last_ = s;
    if (auto* cam = Object().GetComponent<Camera>()) cam->orthographicSize = std::max(4.8f, 2.7f * s.y / s.x);
  }

 private:
  Vec2 last_{};
};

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

class LevelRunner : public Component {
 public:
  BoardLayout board;
  Ref<Label> title;
  Ref<FadeGroup> banner;
  Ref<Label> bannerText;
  int index = 0;

  void Start() override {
    LevelManager* loader = LevelManager::Instance();
    if (!loader) return;
    loader->LoadLevelData(Sprites::AssetDir() + "/Levels");
    if (loader->levels.empty()) {
      Log::Error("play: no level files under " + Sprites::AssetDir() + "/Levels");
      return;
    }
    int wanted = gStartLevel >= 0 ? gStartLevel : PlayerPrefManager::Instance().GetSelectedLevel();
    index = std::clamp(wanted, 0, static_cast<int>(loader->levels.size()) - 1);
    loader->selectedLevel = [] { return PlayerPrefManager::Instance().GetSelectedLevel(); };
    Ref<LevelRunner> self(this);
    LevelMN::OpenEndScreens = [self] {
      if (self) self->Solved();
    };
    Load(index);
  }

  void OnDestroy() override { LevelMN::OpenEndScreens = nullptr; }

  void Load(int i) {
    LevelManager* loader = LevelManager::Instance();
    if (!loader || loader->levels.empty()) return;
    index = (i % static_cast<int>(loader->levels.size()) + static_cast<int>(loader->levels.size())) %
            static_cast<int>(loader->levels.size());
    const LevelText& text = loader->levels[static_cast<size_t>(index)];
    LevelParseResult parsed = ParseLevel(text.text);
    if (parsed.ok()) board.Fit(parsed.level->totalRows, parsed.level->totalColumns);
    if (banner) banner->SetAlpha(0);
    if (title) title->SetText("Level " + std::to_string(index + 1));
    PlayerPrefManager::Instance().SetSelectedLevel(index);
    loader->LoadLevel(text);
  }

 private:
  // Until the end-of-level screens exist, the runner does what they do for a solved level:
  // unlock the next level, keep the level page in step, and pay the level's coins.
  void Solved() {
    PlayerPrefManager& prefs = PlayerPrefManager::Instance();
    if (prefs.GetSelectedLevel() >= prefs.GetUnlockedLevel()) prefs.SetUnlockedLevel(prefs.GetUnlockedLevel() + 1);
    prefs.SetSelectedPage(prefs.GetUnlockedLevel() / GameConfigs::level_items_per_page);
    CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, RemoteSettingsManager::Settings().coin_reward_per_level);
    if (banner) {
      if (bannerText) bannerText->SetText("Level " + std::to_string(index + 1) + " solved!");
      Tweens::Fade(banner.Get(), 1.0f, 0.25f);
    }
    Ref<LevelRunner> self(this);
    Tweens::Delay(1.2f, [self] {
      if (self) self->Load(self->index + 1);
    }, Liveness());
  }
};


void BuildPlay(Engine& e) {
  SceneObject* cam = e.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographicSize = 4.8f;
  camera->backgroundColor = palette::kSkyTop;
  cam->AddComponent<FitCameraWidth>();

  SceneObject* backdrop = e.CreateObject("Backdrop");
  backdrop->AddComponent<Canvas>()->behindWorld = true;
  SceneObject* sky = backdrop->AddChild("Sky");
  sky->SetRectStretched();
  auto* skyImage = sky->AddComponent<Image>();
  skyImage->sprite = Sprites::FromFile("art/background.svg");
  skyImage->raycastTarget = false;

  BoardLayout board = BoardLayout::Build(e, kBoardCentreY);

  e.CreateObject("GameManager")->AddComponent<GameManager>()->pipeExpTemplate = kBurstTemplate;

  SceneObject* soundObj = e.CreateObject("SoundManager");
  auto* music = soundObj->AddChild("Music")->AddComponent<AudioSource>();
  music->loop = true;
  auto* effects = soundObj->AddChild("Effects")->AddComponent<AudioSource>();
  auto* sound = soundObj->AddComponent<SoundManager>();
  sound->musicSource = Ref<AudioSource>(music);
  sound->soundSource = Ref<AudioSource>(effects);
  SoundBank::Configure(*sound);

  // Screens open over the board through the dialog stack; the HUD stays below them.
  e.CreateObject("Menus")->AddComponent<MenuManager>()->dialogTemplates = {"PopupPause"};

  SceneObject* hud = e.CreateObject("Hud");
  hud->AddComponent<Canvas>()->sortingOrder = 0;

  // The pause button, top left: a round dark button with two bars.
  SceneObject* pause = hud->AddChild("ButtonPause");
  pause->SetRectAnchored({0, 1}, {64, 64}, {52, -130});
  auto* pauseBack = pause->AddComponent<Image>();
  pauseBack->sprite = Sprites::Circle(64);
  pauseBack->color = Color::Rgb(0x0b2536, 0.7f);
  for (float x : {-9.0f, 9.0f}) {
    SceneObject* bar = pause->AddChild("Bar");
    bar->SetRectAnchored({0.5f, 0.5f}, {10, 28}, {x, 0});
    auto* barImage = bar->AddComponent<Image>();
    barImage->sprite = Sprites::Rounded({10, 28}, 4);
    barImage->color = palette::kFoam;
    barImage->raycastTarget = false;
  }
  pause->AddComponent<Button>()->AddListener([] { PopupPause::Show(); });
  Label* title = AddLabel(hud, "Title", {0.5f, 1}, {500, 64}, {0, -62}, 46);
  title->bold = true;
  title->outlineColor = palette::kShadow;
  title->outlineWidth = 2;
  // The coin balance, top right: a dark pill with the coin and the live amount.
  SceneObject* purse = hud->AddChild("Coins");
  purse->SetRectAnchored({1, 1}, {150, 48}, {-88, -130});
  auto* purseBack = purse->AddComponent<Image>();
  purseBack->sprite = Sprites::Rounded({150, 48}, 24);
  purseBack->color = Color::Rgb(0x0b2536, 0.7f);
  purseBack->raycastTarget = false;
  SceneObject* coinIcon = purse->AddChild("Coin");
  coinIcon->SetRectAnchored({0, 0.5f}, {40, 40}, {26, 0});
  auto* coinImage = coinIcon->AddComponent<Image>();
  coinImage->sprite = Sprites::FromFile("art/coin.svg");
  coinImage->raycastTarget = false;
  Label* coins = AddLabel(purse, "Amount", {0.5f, 0.5f}, {96, 40}, {20, 0}, 26);
  coins->bold = true;
  coins->alignment = TextAlign::Right;
  coins->color = palette::kSand;
  coins->Object().AddComponent<LabelCurrency>();

  Label* hint = AddLabel(hud, "Hint", {0.5f, 0}, {500, 40}, {0, 56}, 22);
  hint->text = "Tap pipes to lead the water to the basin";
  hint->color = palette::kFoam.WithAlpha(0.8f);

  SceneObject* bannerObj = hud->AddChild("Banner");
  bannerObj->SetRectAnchored({0.5f, 0.5f}, {440, 96}, {0, 0});
  auto* fade = bannerObj->AddComponent<FadeGroup>();
  fade->alpha = 0;
  fade->blocksRaycasts = false;
  auto* bannerBack = bannerObj->AddComponent<Image>();
  bannerBack->sprite = Sprites::Rounded({440, 96}, 28);
  bannerBack->color = Color::Rgb(0x0b2536, 0.88f);
  bannerBack->raycastTarget = false;
  Label* bannerText = AddLabel(bannerObj, "Text", {0.5f, 0.5f}, {420, 80}, {0, 0}, 38);
  bannerText->bold = true;
  bannerText->color = palette::kSand;

  SceneObject* cursorObj = e.CreateObject("KeyboardCursor");
  auto* cursor = cursorObj->AddComponent<KeyboardCursor>();
  SceneObject* highlightObj = cursorObj->AddChild("Highlight");
  auto* highlight = highlightObj->AddComponent<SpriteRenderer>();
  highlight->sprite = Sprites::FromFile("art/cursor.svg", 128);
  highlight->sortingOrder = 6;
  highlightObj->SetActive(false);
  cursor->highlight = Ref<SpriteRenderer>(highlight);

  auto* runner = e.CreateObject("LevelRunner")->AddComponent<LevelRunner>();
  runner->board = board;
  runner->title = Ref<Label>(title);
  runner->banner = Ref<FadeGroup>(fade);
  runner->bannerText = Ref<Label>(bannerText);
}

}  // namespace

void SetPlayStartLevel(int index) { gStartLevel = index; }

void RegisterPausePopup(Engine& e);

void RegisterPlayScene(Engine& engine) {
  RegisterTileTemplates(engine);
  RegisterPausePopup(engine);
  engine.RegisterScene(kPlaySceneName, BuildPlay);
}

}  // namespace ws
