// Small builders for canvas elements that every screen of the game uses alike.
#pragma once

#include <string>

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

}  // namespace ws
