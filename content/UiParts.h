// Small builders for canvas elements that every screen of the game uses alike.
#pragma once

#include <string>
#include <utility>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
#include "engine/ui/Graphics.h"
#include "foundation/ButtonSound.h"
#include "foundation/MenuManager.h"
#include "foundation/Palette.h"

namespace ws {

// The sky behind the world and every screen (a canvas drawn behind the world): a window wider
// than the portrait screen shows it in its side bars too. `sky` is the picture to show, the art
// file when none is given. Returns the sky's image.
inline Image* AddSkyBackdrop(Engine& e, Sprite sky = nullptr) {
  SceneObject* backdrop = e.CreateObject("Backdrop");
  backdrop->AddComponent<Canvas>()->behindWorld = true;
  SceneObject* object = backdrop->AddChild("Sky");
  object->SetRectStretched();
  auto* image = object->AddComponent<Image>();
  image->sprite = sky ? sky : Sprites::FromFile("art/background.svg");
  image->raycastTarget = false;
  return image;
}

// A label child anchored at `anchor` of its parent, `size` logical pixels, at `at`.
inline Label* AddLabel(SceneObject* parent, const char* name, Vec2 anchor, Vec2 size, Vec2 at, float fontSize,
                       Color color = palette::kFoam, const std::string& text = "") {
  SceneObject* o = parent->AddChild(name);
  o->SetRectAnchored(anchor, size, at);
  auto* l = o->AddComponent<Label>();
  l->text = text;
  l->fontSize = fontSize;
  l->color = color;
  return l;
}

// An image child anchored like AddLabel. Pictures let presses through unless `takesPresses`.
inline Image* AddImage(SceneObject* parent, const char* name, Vec2 anchor, Vec2 size, Vec2 at, Sprite sprite,
                       Color color = Color::White(), bool takesPresses = false) {
  SceneObject* o = parent->AddChild(name);
  o->SetRectAnchored(anchor, size, at);
  auto* image = o->AddComponent<Image>();
  image->sprite = std::move(sprite);
  image->color = color;
  image->raycastTarget = takesPresses;
  return image;
}

// A rounded card with a thin aqua rim just outside it, the house style of cards and panels; the
// card takes the presses that land on it. Returns the card.
inline SceneObject* AddCard(SceneObject* parent, const char* name, Vec2 anchor, Vec2 size, Vec2 at, float radius = 36) {
  AddImage(parent, "Rim", anchor, size + Vec2{6, 6}, at, Sprites::Rounded(size + Vec2{6, 6}, radius + 3),
           palette::kAqua.WithAlpha(0.35f));
  return &AddImage(parent, name, anchor, size, at, Sprites::Rounded(size, radius), palette::kCard, true)->Object();
}

// Makes `o` a button that clicks (sfx_button) when pressed. Every button of the screens is made
// through here.
inline Button* AddButton(SceneObject* o) {
  auto* button = o->AddComponent<Button>();
  o->AddComponent<ButtonSound>();
  return button;
}

// A pill button (a fully rounded rectangle) with a bold caption.
inline Button* AddPill(SceneObject* parent, const char* name, const char* text, Vec2 anchor, Vec2 size, Vec2 at,
                       Color fill, Color ink, float fontSize = 30) {
  SceneObject* o = &AddImage(parent, name, anchor, size, at, Sprites::Rounded(size, size.y / 2), fill, true)->Object();
  Button* button = AddButton(o);
  AddLabel(o, "Text", {0.5f, 0.5f}, size, {0, 0}, fontSize, ink, text)->bold = true;
  return button;
}

// The popups' show and hide, played by the dialog stack (MenuTransition) on real time, so they
// run while the game is paused. Show: the layer fades in over 0.2 s while `panel` (the card and
// its rim) grows from 0.86 with a slight overshoot. Hide: 0.14 s back out; the hiding layer takes
// no presses, so a tap meant for what lies under it is not swallowed.
inline constexpr float kPopupShowSeconds = 0.2f;
inline constexpr float kPopupHideSeconds = 0.14f;

inline void AddPopupTransition(SceneObject& root, SceneObject& panel) {
  auto* fade = root.AddComponent<FadeGroup>();
  Ref<FadeGroup> fadeRef(fade);
  Ref<SceneObject> panelRef(&panel);
  auto stopRunning = [fadeRef, panelRef] {
    TweenManager& tweens = Engine::Current().GetTweens();
    if (fadeRef) tweens.KillTweensOf(fadeRef->Liveness());
    if (panelRef) tweens.KillTweensOf(panelRef->Liveness());
  };
  auto* animator = root.AddComponent<Animator>();
  animator->AddState("Show", [fadeRef, panelRef, stopRunning](SceneObject&, Animator&) {
    stopRunning();
    if (!fadeRef || !panelRef) return;
    fadeRef->blocksRaycasts = true;
    fadeRef->SetAlpha(0);
    Tweens::Fade(fadeRef.Get(), 1, kPopupShowSeconds * 0.7f)->SetUpdate(true);
    panelRef->SetLocalScale(0.86f);
    Tweens::Scale(panelRef.Get(), 1, kPopupShowSeconds)->SetEase(Ease::OutBack)->SetUpdate(true);
  }, kPopupShowSeconds);
  animator->AddState("Hide", [fadeRef, panelRef, stopRunning](SceneObject&, Animator&) {
    stopRunning();
    if (!fadeRef || !panelRef) return;
    fadeRef->blocksRaycasts = false;
    Tweens::Fade(fadeRef.Get(), 0, kPopupHideSeconds)->SetUpdate(true);
    Tweens::Scale(panelRef.Get(), 0.92f, kPopupHideSeconds)->SetEase(Ease::InQuad)->SetUpdate(true);
  }, kPopupHideSeconds);
  root.AddComponent<MenuTransition>();
}

// ---- popups: the dimmed board, the card, its title, body text, pictures and pills ----

inline constexpr Color kCardText = Color::Rgb(0xb9dfe8);  // body text on the card, quieter than titles

inline void AddDim(SceneObject& root) {
  SceneObject* dim = root.AddChild("Dim");
  dim->SetRectStretched();
  dim->AddComponent<Image>()->color = Color{0.02f, 0.06f, 0.1f, 0.65f};  // takes presses meant for the board
}

// A popup's card: a soft shadow, the rim (a slightly larger rounded rectangle) and the card, on a
// panel that the show and hide transition scales; returns the card.
inline SceneObject* AddPopupCard(SceneObject& root, Vec2 size, Vec2 at) {
  SceneObject* panel = root.AddChild("Panel");
  panel->SetRectStretched();
  Vec2 rim = size + Vec2{6, 6};
  AddImage(panel, "Shadow", {0.5f, 0.5f}, rim, at + Vec2{0, -8}, Sprites::Rounded(rim, 39), palette::kShadow);
  AddImage(panel, "Rim", {0.5f, 0.5f}, rim, at, Sprites::Rounded(rim, 39), palette::kAqua.WithAlpha(0.4f));
  SceneObject* card = &AddImage(panel, "Card", {0.5f, 0.5f}, size, at, Sprites::Rounded(size, 36), palette::kCard, true)->Object();
  AddPopupTransition(root, *panel);
  return card;
}

inline Label* AddTitle(SceneObject* card, const char* text, float y) {
  Label* l = AddLabel(card, "Title", {0.5f, 1}, {380, 64}, {0, y}, 38, palette::kFoam, text);
  l->bold = true;
  l->autoShrink = true;
  l->wrap = false;
  return l;
}

inline Label* AddBody(SceneObject* card, const char* name, const char* text, Vec2 anchor, Vec2 at, Vec2 size = {340, 80}) {
  Label* l = AddLabel(card, name, anchor, size, at, 24, kCardText, text);
  return l;
}

inline Image* AddPicture(SceneObject* parent, const char* name, const char* path, Vec2 anchor, Vec2 size, Vec2 at) {
  Image* image = AddImage(parent, name, anchor, size, at, Sprites::FromFile(path));
  image->preserveAspect = true;
  return image;
}

// The popups' pill: the plain pill with a darker lip under it, so it reads as pressable.
inline Button* AddLippedPill(SceneObject* parent, const char* name, const char* text, Vec2 anchor, Vec2 at, Vec2 size,
                      Color fill, Color ink) {
  SceneObject* o = parent->AddChild(name);
  o->SetRectAnchored(anchor, size, at);
  SceneObject* lip = o->AddChild("Lip");  // a darker edge under the pill, so it reads as pressable
  lip->SetRectStretched(0, -6, 0, 0);
  auto* lipImage = lip->AddComponent<Image>();
  lipImage->sprite = Sprites::Rounded(size, size.y / 2);
  lipImage->color = Color{fill.r * 0.62f, fill.g * 0.62f, fill.b * 0.62f, 1};
  lipImage->raycastTarget = false;
  lip->SetSiblingIndex(0);
  auto* back = o->AddComponent<Image>();
  back->sprite = Sprites::Rounded(size, size.y / 2);
  back->color = fill;
  Button* button = AddButton(o);
  SceneObject* face = o->AddChild("Face");
  face->SetRectStretched();
  auto* faceImage = face->AddComponent<Image>();
  faceImage->sprite = Sprites::Rounded(size, size.y / 2);
  faceImage->color = fill;
  faceImage->raycastTarget = false;
  Label* label = AddLabel(o, "Text", {0.5f, 0.5f}, size - Vec2{16, 0}, {0, 0}, 28, ink, text);
  label->bold = true;
  label->wrap = false;
  label->autoShrink = true;  // a long caption shrinks instead of breaking onto a second line
  return button;
}

}  // namespace ws
