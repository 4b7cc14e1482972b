// The in-level screen's look: the level title on top, the pause button top left, the coin
// balance top right, a hint line at the bottom.
#include "content/Palette.h"
#include "content/ScreenTemplates.h"
#include "content/UiParts.h"
#include "core/MenuGamePlay.h"
#include "core/PopupPause.h"
#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "screens/LabelCurrency.h"

namespace ws {
namespace {

void BuildMenuGamePlay(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* menu = root.AddComponent<MenuGamePlay>();
  SceneObject* hud = &root;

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
  menu->buttonPause = Ref<Button>(pause->AddComponent<Button>());
  Label* title = AddLabel(hud, "Title", {0.5f, 1}, {500, 64}, {0, -62}, 46);
  title->bold = true;
  title->outlineColor = palette::kShadow;
  title->outlineWidth = 2;
  menu->labelLevel = Ref<Label>(title);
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
  menu->coinTransform = Ref<SceneObject>(coinIcon);
  Label* coins = AddLabel(purse, "Amount", {0.5f, 0.5f}, {96, 40}, {20, 0}, 26);
  coins->bold = true;
  coins->alignment = TextAlign::Right;
  coins->color = palette::kSand;
  coins->Object().AddComponent<LabelCurrency>();

  Label* hint = AddLabel(hud, "Hint", {0.5f, 0}, {500, 40}, {0, 56}, 22);
  hint->text = "Tap pipes to lead the water to the basin";
  hint->color = palette::kFoam.WithAlpha(0.8f);
}

}  // namespace

void RegisterLevelScreens(Engine& e) {
  e.RegisterTemplate("MenuGamePlay", BuildMenuGamePlay, std::type_index(typeid(MenuGamePlay)));
}

}  // namespace ws
