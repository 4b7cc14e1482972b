// The first scene: the game's title behind the loading panel, which stays up until the play
// scene is ready. The persistent managers of the game live here.
#include <cstdint>
#include <string>
#include <vector>

#include "content/AdsContent.h"
#include "content/Content.h"
#include "content/GiftScreens.h"
#include "content/PlayScene.h"
#include "content/ShopContent.h"
#include "content/UiParts.h"
#include "engine/Engine.h"
#include "engine/render/DrawingLibraries.h"
#include "engine/ui/Graphics.h"
#include "foundation/Palette.h"
#include "screens/SceneLoading.h"

namespace ws {
namespace {

Label* AddText(SceneObject* parent, const char* name, const std::string& text, float size, Vec2 at, Color color) {
  return AddLabel(parent, name, {0.5f, 0.5f}, {500, size * 1.6f}, at, size, color, text);
}

// A gentle pulse while the object is shown. The loading panel lives on (hidden) after the
// switch to the play scene; a loop left running there would keep every frame drawing.
class PulseWhileShown : public Component {
 public:
  void OnEnable() override {
    Object().SetLocalScale(1);
    pulse_ = Tweens::Scale(&Object(), 1.06f, 0.8f);
    pulse_->SetEase(Ease::InOutSine)->SetLoops(-1, LoopType::Yoyo)->SetUpdate(true);
  }
  void OnDisable() override {
    if (pulse_) pulse_->Kill();
    pulse_.reset();
  }

 private:
  TweenPtr pulse_;
};

// Makes the game's persistent shop and gift managers in the frame after the first one: on a
// first run their free items are granted with a synced store write each (1-7 ms on a busy
// disk) and the selected skin's ~20 sprite files are read, none of which the title shows. A run
// that goes to the play scene first is dressed all the same: that scene makes its own.
class ManagersAfterFirstFrame : public Component {
 public:
  void Start() override { StartRoutine(Make()); }

 private:
  static Routine Make() {
    const long long first = Engine::Current().FrameNumber();
    WaitUntil drawn([first] { return Engine::Current().FrameNumber() > first; });  // named: see engine/Routine.h
    co_await drawn;
    CreateShopManagers(Engine::Current());
    CreateGiftManagers(Engine::Current());
  }
};

// The splash's pictures, made on a worker before the scene exists (the start's join hands them
// over). The sky at a quarter of its 540 x 960: a whole fraction leaves no partly covered edge,
// so it draws opaque; the drop at its size on the portrait screen.
constexpr int kSkyW = 135, kSkyH = 240, kDropPx = 150;
struct SplashPictures {
  std::vector<uint8_t> sky, drop;
};
SplashPictures& Prepared() {
  static SplashPictures pictures;
  return pictures;
}

// The prepared picture as a sprite, or the art file itself.
Sprite PreparedOr(std::vector<uint8_t>& rgba, int w, int h, const char* file) {
  if (rgba.empty()) return Sprites::FromFile(file);
  Sprite s = Sprites::FromPixels(w, h, std::move(rgba));
  rgba.clear();
  return s ? s : Sprites::FromFile(file);
}

// The loading panel's picture: its sky and the game's drop, over the whole portrait screen.
// The splash passes its prepared pictures; the loading panel draws the files.
void AddLoadingArt(SceneObject* panel, Sprite skyPicture = nullptr, Sprite dropPicture = nullptr) {
  auto* canvas = panel->AddComponent<Canvas>();
  canvas->sortingOrder = 20000;  // over every screen while a scene loads
  canvas->overrideSorting = true;
  SceneObject* sky = panel->AddChild("Sky");
  sky->SetRectStretched();
  sky->AddComponent<Image>()->sprite = skyPicture ? skyPicture : Sprites::FromFile("art/background.svg");  // takes the presses too

  SceneObject* drop = panel->AddChild("Drop");
  drop->SetRectAnchored({0.5f, 0.5f}, {150, 150}, {0, 150});
  auto* dropImage = drop->AddComponent<Image>();
  dropImage->sprite = dropPicture ? dropPicture : Sprites::FromFile("art/icon.svg");
  dropImage->preserveAspect = true;
  drop->AddComponent<PulseWhileShown>();
}

// The empty track of the loading bar.
SceneObject* AddBarTrack(SceneObject* panel) {
  SceneObject* track = panel->AddChild("BarTrack");
  track->SetRectAnchored({0.5f, 0.5f}, {300, 16}, {0, -200});
  auto* trackImage = track->AddComponent<Image>();
  trackImage->sprite = Sprites::Rounded({300, 16}, 8);
  trackImage->color = Color{0, 0, 0, 0.3f};
  return track;
}

// The camera and the sky behind the loading panel: a window wider than the portrait screen
// shows it in its side bars as well (the panel's own sky covers only the portrait screen).
void AddCameraAndBackdrop(Engine& e, Sprite sky = nullptr) {
  SceneObject* cam = e.CreateObject("Main Camera");
  cam->AddComponent<Camera>()->backgroundColor = palette::kSkyTop;
  AddSkyBackdrop(e, sky);
}

// The loading panel: sky, the game's drop and name, the animated "Loading" and a filling bar.
void BuildLoadingPanel(SceneObject* panel) {
  AddLoadingArt(panel);
  Label* title = AddText(panel, "Title", "Wellspring", 60, {0, 10}, palette::kFoam);
  title->bold = true;
  title->outlineColor = palette::kShadow;
  title->outlineWidth = 2;
  AddText(panel, "Tagline", "Turn the pipes. Let the water run.", 24, {0, -48}, palette::kAqua);

  SceneObject* track = AddBarTrack(panel);
  SceneObject* fill = track->AddChild("Fill");
  fill->SetRectStretched();
  auto* fillImage = fill->AddComponent<Image>();
  fillImage->sprite = Sprites::Rounded({300, 16}, 8);
  fillImage->color = palette::kAqua;
  fillImage->type = Image::Type::Filled;
  fillImage->fillAmount = 0;
  Ref<Image> fillRef(fillImage);
  Tweens::Value(0, 1, 2.2f, [fillRef](float v) {
    if (fillRef) fillRef->SetFillAmount(v);
  }, fillImage->Liveness())->SetEase(Ease::OutQuad)->SetUpdate(true);

  Label* loading = AddText(panel, "Loading", "Loading", 26, {0, -240}, palette::kFoam);
  loading->alignment = TextAlign::Left;
  loading->Object().SetRectAnchored({0.5f, 0.5f}, {130, 40}, {4, -240});
  loading->Object().AddComponent<LabelLoadingAnimation>();
}

// The window's first frame, drawn before the rest of the start: the loading screen without
// its text (four font opens and five text runs, ~2 ms), which the first scene adds a frame
// later in the same places.
void BuildSplashScene(Engine& e) {
  SplashPictures& p = Prepared();
  const Sprite sky = PreparedOr(p.sky, kSkyW, kSkyH, "art/background.svg");
  AddCameraAndBackdrop(e, sky);  // the same sky behind, for the side bars
  SceneObject* panel = e.CreateObject("PanelLoading");
  AddLoadingArt(panel, sky, PreparedOr(p.drop, kDropPx, kDropPx, "art/icon.svg"));
  AddBarTrack(panel);
}

void BuildFirstScene(Engine& e) {
  AddCameraAndBackdrop(e);

  SceneObject* loader = e.CreateObject("SceneLoadingController");
  auto* controller = loader->AddComponent<SceneLoadingController>();
  SceneObject* panel = loader->AddChild("PanelLoading");
  BuildLoadingPanel(panel);
  panel->SetActive(false);
  controller->panelLoading = Ref<SceneObject>(panel);

  CreateAdManagers(e, DefaultAdSettings());
  e.CreateObject("PersistentManagers")->AddComponent<ManagersAfterFirstFrame>();

  auto* change = e.CreateObject("AutoChangeScene")->AddComponent<AutoChangeScene>();
  change->gameScene = kPlaySceneName;
  // The title shows for two seconds; a run that starts on a level (--level) goes on at once,
  // still through this scene, so the advert managers above exist in it as in any run.
  change->delay = PlayStartLevel() >= 0 ? 0 : 2;
}

}  // namespace

void PrepareSplashPictures() {
  SplashPictures& p = Prepared();
  p.sky = RasteriseAssetSvg("art/background.svg", kSkyW, kSkyH);
  p.drop = RasteriseAssetSvg("art/icon.svg", kDropPx, kDropPx);
}

void RegisterFirstScene(Engine& e) {
  e.RegisterScene(kSplashSceneName, BuildSplashScene);
  e.RegisterScene(kFirstSceneName, BuildFirstScene);
}

}  // namespace ws
