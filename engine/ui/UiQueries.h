// Questions a player's eye answers about the screen: which buttons can be pressed right now
// (active, interactable, and not covered at their centre by anything drawn above them), where a
// canvas element is on the screen, and which button shows a given text. The focus ring, replay
// files ("press TEXT") and the screen tests all ask here, so they agree on what is pressable.
#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

namespace ws {

class Engine;
class PointerHandler;
class SceneObject;

// Whether `o` is `ancestor` or lies anywhere below it.
bool IsUnder(const SceneObject* o, const SceneObject* ancestor);
// Whether the object's own label, or a label anywhere below it, shows `text` (tags as written,
// or with the tags taken out).
bool ShowsText(const SceneObject& o, const std::string& text);
// The screen point (logical pixels, y down) at the centre of a screen-canvas element.
Vec2 ScreenPointOf(const SceneObject& element);
// The element's rect on the screen (logical pixels, y down): min = top-left corner.
Rect ScreenRectOf(const SceneObject& element);

// A button or toggle a tap at `point` would press now.
struct Pressable {
  PointerHandler* handler = nullptr;
  Vec2 point{};
};
// Every active, enabled, interactable button and toggle on a screen canvas whose centre a tap
// reaches (the topmost element there is the control or lies inside it), in reading order: rows
// from the top (centres within 24 px are one row), left to right within a row. One draw-list
// walk for all of them.
std::vector<Pressable> PressableNow(const Engine& engine);
// The first pressable button whose label shows `text`, or one with handler == nullptr.
Pressable PressableShowing(const Engine& engine, const std::string& text);

}  // namespace ws
