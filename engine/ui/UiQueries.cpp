// What can be pressed, and where.
#include "engine/ui/UiQueries.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRaycast.h"

namespace ws {
namespace {

constexpr float kRowTolerance = 24;  // logical pixels: centres closer than this read as one row

std::string WithoutTags(const std::string& text) {
  std::string out;
  bool inTag = false;
  for (char c : text) {
    if (c == '<') inTag = true;
    else if (c == '>' && inTag) inTag = false;
    else if (!inTag) out += c;
  }
  return out;
}

// The topmost raycast target of the draw list at a canvas point (as RaycastUi, on a list
// collected once).
SceneObject* TopAt(const DrawList& list, Vec2 canvasPoint) {
  for (auto it = list.overlay.rbegin(); it != list.overlay.rend(); ++it) {
    auto* g = dynamic_cast<Graphic*>(it->drawable);
    if (!g || !g->raycastTarget || !it->blocksRaycasts) continue;
    if (it->clip && !it->clip->Contains(canvasPoint)) continue;
    if (it->object->LocalRect().Contains(it->object->InverseTransformPoint(canvasPoint))) return it->object;
  }
  return nullptr;
}

bool Interactable(PointerHandler* h) {
  if (auto* b = dynamic_cast<Button*>(h)) return b->interactable;
  if (auto* t = dynamic_cast<Toggle*>(h)) return t->interactable;
  return false;
}

bool OnScreenCanvas(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->Parent())
    if (const Canvas* c = p->GetComponent<Canvas>(); c && c->worldSpace) return false;
  return true;
}

}  // namespace

bool IsUnder(const SceneObject* o, const SceneObject* ancestor) {
  for (; o; o = o->Parent())
    if (o == ancestor) return true;
  return false;
}

bool ShowsText(const SceneObject& o, const std::string& text) {
  if (const Label* l = o.GetComponent<Label>(); l && l->Object().ActiveInHierarchy() &&
                                                 (l->text == text || WithoutTags(l->text) == text))
    return true;
  for (const auto& child : o.Children())
    if (ShowsText(*child, text)) return true;
  return false;
}

Vec2 ScreenPointOf(const SceneObject& element) {
  return CanvasToScreen(Engine::Current(), element.TransformPoint(element.LocalRect().Center()));
}

Rect ScreenRectOf(const SceneObject& element) {
  Rect local = element.LocalRect();
  Vec2 a = CanvasToScreen(Engine::Current(), element.TransformPoint({local.x, local.y}));
  Vec2 b = CanvasToScreen(Engine::Current(), element.TransformPoint({local.x + local.w, local.y + local.h}));
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

std::vector<Pressable> PressableNow(const Engine& engine) {
  std::vector<Pressable> out;
  std::vector<PointerHandler*> handlers;
  for (Button* b : engine.FindObjectsOfType<Button>()) handlers.push_back(b);
  for (Toggle* t : engine.FindObjectsOfType<Toggle>()) handlers.push_back(t);
  if (handlers.empty()) return out;
  DrawList list;
  CollectDrawList(engine, list);
  for (PointerHandler* h : handlers) {
    if (!h->IsActiveAndEnabled() || !Interactable(h) || !OnScreenCanvas(h->Object())) continue;
    SceneObject& o = h->Object();
    Vec2 centre = o.TransformPoint(o.LocalRect().Center());
    SceneObject* top = TopAt(list, centre);
    // The press goes to the nearest handler up from what it lands on: it must be this one.
    if (!top || !IsUnder(top, &o) || top->GetComponentInParent<PointerHandler>() != h) continue;
    out.push_back({h, CanvasToScreen(engine, centre)});
  }
  // Reading order: by height, then each run of centres within kRowTolerance of the run's first
  // one is a row, read left to right.
  std::stable_sort(out.begin(), out.end(), [](const Pressable& a, const Pressable& b) { return a.point.y < b.point.y; });
  for (size_t row = 0; row < out.size();) {
    size_t end = row + 1;
    while (end < out.size() && out[end].point.y - out[row].point.y < kRowTolerance) ++end;
    std::stable_sort(out.begin() + static_cast<long>(row), out.begin() + static_cast<long>(end),
                     [](const Pressable& a, const Pressable& b) { return a.point.x < b.point.x; });
    row = end;
  }
  return out;
}

Pressable PressableShowing(const Engine& engine, const std::string& text) {
  for (const Pressable& p : PressableNow(engine))
    if (dynamic_cast<Button*>(p.handler) && ShowsText(p.handler->Object(), text)) return p;
  return {};
}

}  // namespace ws
