// Canvas traversal: drawing order, fades, clips and the pointer hit test.
#include "engine/ui/UiRaycast.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/Graphics.h"

namespace ws {

// Flattens the active and persistent scenes into three sorted lists (behind the world, world,
// overlay) and finds the canvas element under a screen point. CollectDrawList starts a Walker at
// each root; canvas, opacity, press blocking and clip go down by value, so one subtree's changes
// don't reach its siblings, and the items are sorted at the end. RaycastUi collects a fresh list
// and reads the overlay backwards, so presses agree with what is drawn on top. DrawKindOf works
// out a component's kinds by casts once and caches them as bits, so the walk can test a bit and
// use static_cast.
uint16_t DrawKindOf(const Component& c) {
  if (uint16_t known = c.CachedDrawKind()) return known;
  // This bit keeps the result nonzero for a component of none of the kinds, because zero means not
  // worked out yet.
  uint16_t k = kDrawKindKnown;
  if (dynamic_cast<const Canvas*>(&c)) k |= kDrawCanvas;
  if (dynamic_cast<const FadeGroup*>(&c)) k |= kDrawFadeGroup;
  if (dynamic_cast<const ClipMask*>(&c)) k |= kDrawClipMask;
  if (dynamic_cast<const SpriteRenderer*>(&c)) k |= kDrawSprite;
  if (dynamic_cast<const Graphic*>(&c)) k |= kDrawGraphic;
  if (dynamic_cast<const Image*>(&c)) k |= kDrawImage;
  if (dynamic_cast<const Label*>(&c)) k |= kDrawLabel;
  if (dynamic_cast<const Camera*>(&c)) k |= kDrawCamera;
  c.CacheDrawKind(k);
  return k;
}

namespace {

// GetComponent<T> for the kinds above, without its casts: the first live component of the kind.
template <typename T>
T* FirstOfKind(const SceneObject& o, uint16_t kind) {
  // T must be the class `kind` stands for, as the cast is unchecked. Disabled components are
  // returned too.
  for (auto& comp : o.Components())
    if ((DrawKindOf(*comp) & kind) && !o.IsComponentDestroyed(comp.get())) return static_cast<T*>(comp.get());
  return nullptr;
}

struct Walker {
  DrawList* out;
  int sequence = 0;
  struct Pending {
    int order;
    int layer;   // sorting layer for world items
    int seq;
    CanvasItem item;
    int pass;    // 0 behind, 1 world, 2 overlay
  };
  std::vector<Pending> items;
  // The last screen canvas an item was drawn at, with its pass and order: items come in runs
  // under one canvas, and each look-up walks the canvas' ancestors.
  Canvas* lastCanvas = nullptr;
  int lastPass = 0, lastOrder = 0;

  void Walk(SceneObject& o, Canvas* canvas, float alpha, bool blocks, std::optional<Rect> clip) {
    if (!o.ActiveSelf() || o.IsDestroyed()) return;
    if (auto* c = FirstOfKind<Canvas>(o, kDrawCanvas); c && c->Enabled()) {
      // A plain nested canvas leaves the outer one in force, so its elements sort with the outer
      // canvas.
      if (!canvas || c->overrideSorting || c->worldSpace) canvas = c;
    }
    if (auto* fg = FirstOfKind<FadeGroup>(o, kDrawFadeGroup); fg && fg->Enabled()) {
      // Nested groups multiply: 0.5 inside 0.5 draws at 0.25. Once `blocks` is false, nothing
      // further down turns it back on.
      alpha *= fg->alpha;
      if (!fg->blocksRaycasts || !fg->interactable) blocks = false;
    }
    if (auto* m = FirstOfKind<ClipMask>(o, kDrawClipMask); m && m->Enabled()) {
      Rect local = o.HasRect() ? o.LocalRect() : Rect{-m->size.x / 2, -m->size.y / 2, m->size.x, m->size.y};
      float rv = Clamp01(m->reveal);
      switch (m->revealFrom) {
        case ClipMask::From::Left: local.w *= rv; break;
        // x moves before w shrinks, since the shift needs the full width: x -50, w 100, reveal
        // 0.25 gives x 25, w 25.
        case ClipMask::From::Right: local.x += local.w * (1 - rv); local.w *= rv; break;
        case ClipMask::From::Bottom: local.h *= rv; break;
        case ClipMask::From::Top: local.y += local.h * (1 - rv); local.h *= rv; break;
      }
      // The clip is an upright box, so a rotated mask clips to the bounds of its corners.
      Rect r = TransformedRectBounds(o, local);
      clip = clip ? clip->Intersect(r) : r;
    }
    for (auto& comp : o.Components()) {
      Component* c = comp.get();
      if (c->IsDestroyed() || !c->Enabled()) continue;
      const uint16_t kind = DrawKindOf(*c);
      bool isSprite = (kind & kDrawSprite) != 0;
      bool isGraphic = (kind & kDrawGraphic) != 0;
      if (!isSprite && !isGraphic) {
        // The renderer's main camera comes with the walk it makes anyway (a second walk of the
        // scene for it cost as much as this one).
        if (!out->camera && (kind & kDrawCamera)) out->camera = static_cast<Camera*>(c);
        continue;
      }
      Pending p;
      p.seq = sequence++;
      p.item = CanvasItem{c, &o, canvas, alpha, blocks, clip};
      // A sprite below a canvas skips this branch and sorts by the canvas' order, not its own.
      if (isSprite && !canvas) {
        auto* sr = static_cast<SpriteRenderer*>(c);
        p.pass = 1;
        p.layer = static_cast<int>(sr->sortingLayer);
        p.order = sr->sortingOrder;
      } else if (!canvas) {
        continue;  // a canvas element outside any canvas is not drawn
      } else if (canvas->worldSpace) {
        p.pass = 1;
        p.layer = static_cast<int>(canvas->sortingLayer);
        p.order = canvas->EffectiveOrder();
      } else {
        if (canvas != lastCanvas) {
          lastCanvas = canvas;
          lastPass = canvas->behindWorld ? 0 : 2;
          // One behindWorld canvas anywhere above sends the whole nested canvas behind the world.
          for (SceneObject* up = &canvas->Object(); up; up = up->Parent())
            if (auto* rc = FirstOfKind<Canvas>(*up, kDrawCanvas); rc && rc->behindWorld) lastPass = 0;
          lastOrder = canvas->EffectiveOrder();
        }
        p.pass = lastPass;
        p.layer = 0;
        p.order = lastOrder;
      }
      items.push_back(std::move(p));
    }
    // Children come after the object's own components, so on equal order they draw over their
    // parent.
    for (auto& ch : o.Children()) Walk(*ch, canvas, alpha, blocks, clip);
  }
};

}  // namespace

Rect TransformedRectBounds(const SceneObject& obj, Rect local) {
  Affine m = obj.LocalToWorld();
  // All four corners are needed, because rotation or a negative scale can make any of them the
  // extreme.
  Vec2 pts[4] = {m.Apply({local.x, local.y}), m.Apply({local.x + local.w, local.y}),
                 m.Apply({local.x, local.y + local.h}), m.Apply({local.x + local.w, local.y + local.h})};
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (auto& p : pts) {
    x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void CollectDrawList(const Engine& engine, DrawList& out) {
  Walker w;
  w.out = &out;
  // The walk only fills an empty camera, so a reused list must be reset here.
  out.camera = nullptr;
  auto& e = const_cast<Engine&>(engine);
  // The active scene goes first: its camera wins, and persistent objects draw above it on ties.
  for (auto& r : e.ActiveScene().roots) w.Walk(*r, nullptr, 1, true, std::nullopt);
  for (auto& r : e.PersistentScene().roots) w.Walk(*r, nullptr, 1, true, std::nullopt);
  std::stable_sort(w.items.begin(), w.items.end(), [](const Walker::Pending& a, const Walker::Pending& b) {
    if (a.pass != b.pass) return a.pass < b.pass;
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.seq < b.seq;
  });
  out.behindWorld.clear();
  out.world.clear();
  out.overlay.clear();
  for (auto& p : w.items) {
    auto& list = p.pass == 0 ? out.behindWorld : p.pass == 1 ? out.world : out.overlay;
    list.push_back(p.item);
  }
}

Vec2 ScreenToCanvas(const Engine& engine, Vec2 screen) {
  Vec2 s = engine.ScreenSize();
  // On a 540x960 screen, the top-left (0, 0) becomes (-270, 480).
  return {screen.x - s.x / 2, s.y / 2 - screen.y};
}

Vec2 CanvasToScreen(const Engine& engine, Vec2 canvas) {
  Vec2 s = engine.ScreenSize();
  return {canvas.x + s.x / 2, s.y / 2 - canvas.y};
}

SceneObject* RaycastUi(const Engine& engine, Vec2 screen) {
  DrawList list;
  CollectDrawList(engine, list);
  Vec2 p = ScreenToCanvas(engine, screen);
  for (auto it = list.overlay.rbegin(); it != list.overlay.rend(); ++it) {
    // Sprites under a canvas are passed over, so they don't stop a press.
    if (!(DrawKindOf(*it->drawable) & kDrawGraphic)) continue;
    auto* g = static_cast<Graphic*>(it->drawable);
    if (!g->raycastTarget || !it->blocksRaycasts) continue;
    if (it->clip && !it->clip->Contains(p)) continue;
    // The point is tested in the element's own space, so rotated and scaled elements are hit by
    // their true shape.
    Vec2 local = it->object->InverseTransformPoint(p);
    if (it->object->LocalRect().Contains(local)) return it->object;
  }
  return nullptr;
}

}  // namespace ws
