// Small builders for canvas elements that every screen of the game uses alike.
#pragma once

#include <string>
#include <utility>

#include "content/Palette.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphics.h"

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

// A pill button (a fully rounded rectangle) with a bold caption.
inline Button* AddPill(SceneObject* parent, const char* name, const char* text, Vec2 anchor, Vec2 size, Vec2 at,
                       Color fill, Color ink, float fontSize = 30) {
  SceneObject* o = &AddImage(parent, name, anchor, size, at, Sprites::Rounded(size, size.y / 2), fill, true)->Object();
  auto* button = o->AddComponent<Button>();
  AddLabel(o, "Text", {0.5f, 0.5f}, size, {0, 0}, fontSize, ink, text)->bold = true;
  return button;
}

}  // namespace ws
