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

}  // namespace ws
