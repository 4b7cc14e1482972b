// The pause popup's look: the board dimmed behind a card with "Paused", a settings gear in the
// card's corner, Resume, Restart and Levels (back to level selection). It fades in and out with
// the dialog stack's transition.
#include "content/UiParts.h"
#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "foundation/Palette.h"
#include "screens/PopupPause.h"

namespace ws {
namespace {

void BuildPausePopup(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* popup = root.AddComponent<PopupPause>();
  SceneObject* dim = root.AddChild("Dim");
  dim->SetRectStretched();
  dim->AddComponent<Image>()->color = Color{0.02f, 0.06f, 0.1f, 0.6f};  // takes the presses meant for the board

  SceneObject* panel = root.AddChild("Panel");  // what the transition scales
  panel->SetRectStretched();
  SceneObject* rim = panel->AddChild("Rim");  // drawn before the card: a thin aqua edge around it
  rim->SetRectAnchored({0.5f, 0.5f}, {386, 476}, {0, -30});
  auto* rimImage = rim->AddComponent<Image>();
  rimImage->sprite = Sprites::Rounded({386, 476}, 39);
  rimImage->color = palette::kAqua.WithAlpha(0.35f);
  rimImage->raycastTarget = false;

  SceneObject* card = panel->AddChild("Card");
  card->SetRectAnchored({0.5f, 0.5f}, {380, 470}, {0, -30});
  auto* cardImage = card->AddComponent<Image>();
  cardImage->sprite = Sprites::Rounded({380, 470}, 36);
  cardImage->color = palette::kCard;

  SceneObject* title = card->AddChild("Title");
  title->SetRectAnchored({0.5f, 1}, {340, 70}, {0, -66});
  auto* titleLabel = title->AddComponent<Label>();
  titleLabel->text = "Paused";
  titleLabel->fontSize = 46;
  titleLabel->bold = true;
  titleLabel->color = palette::kFoam;

  // The settings gear sits in the card's top right corner.
  SceneObject* gear = &AddImage(card, "ButtonSettings", {1, 1}, {54, 54}, {-40, -40}, Sprites::Circle(54),
                                Color::Rgb(0x1d5a78), true)->Object();
  AddImage(gear, "Icon", {0.5f, 0.5f}, {32, 32}, {0, 0}, Sprites::FromFile("art/settings_gear.svg"));
  popup->buttonSettings = Ref<Button>(AddButton(gear));

  popup->buttonResume = Ref<Button>(AddPill(card, "Resume", "Resume", {0.5f, 0.5f}, {260, 72}, {0, 50}, palette::kAqua, palette::kInk));
  popup->buttonResume->focusFirst = true;  // Enter on a fresh pause resumes the level
  popup->buttonRestart = Ref<Button>(AddPill(card, "Restart", "Restart", {0.5f, 0.5f}, {260, 72}, {0, -50}, palette::kSand, palette::kInk));
  // Named for where it goes: the level pages, not the home screen.
  popup->buttonHome =
      Ref<Button>(AddPill(card, "Levels", "Levels", {0.5f, 0.5f}, {260, 72}, {0, -150}, Color::Rgb(0x1d5a78), palette::kFoam));

  AddPopupTransition(root, *panel);
}

}  // namespace

void RegisterPausePopup(Engine& e) {
  e.RegisterTemplate("PopupPause", BuildPausePopup, std::type_index(typeid(PopupPause)));
}

}  // namespace ws
