// Canvas traversal shared by the pointer dispatch and the renderer: which canvas elements are
// drawn, in what order, with what opacity and clip, and which one a screen point hits first.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Math.h"

namespace ws {

class Engine;
class SceneObject;
class Component;
class Canvas;
class Camera;

struct CanvasItem {
  Component* drawable = nullptr;  // an Image, Label or SpriteRenderer
  SceneObject* object = nullptr;
  Canvas* canvas = nullptr;       // the canvas whose order it draws at (nullptr: world sprite)
  float alpha = 1;                // product of the fade groups above it
  bool blocksRaycasts = true;     // false under a fade group that lets presses through
  std::optional<Rect> clip;       // in the item's space (canvas units, or world units)
};

// The kinds of component the drawing walk and the renderer look for, as bits, so that each
// object's components are classified once instead of cast every frame.
enum DrawKind : uint16_t {
  kDrawKindKnown = 1,  // set once the bits below were worked out
  kDrawCanvas = 1 << 1,
  kDrawFadeGroup = 1 << 2,
  kDrawClipMask = 1 << 3,
  kDrawSprite = 1 << 4,  // SpriteRenderer
  kDrawGraphic = 1 << 5,
  kDrawImage = 1 << 6,
  kDrawLabel = 1 << 7,
  kDrawCamera = 1 << 8,
};
uint16_t DrawKindOf(const Component& c);

// Every drawable in drawing order, split into the three passes.
struct DrawList {
  std::vector<CanvasItem> behindWorld;  // canvases drawn before the world
  std::vector<CanvasItem> world;        // sprites and world-space canvases
  std::vector<CanvasItem> overlay;      // screen canvases
  Camera* camera = nullptr;             // the first enabled camera, in scene order (the main one)
};
void CollectDrawList(const Engine& engine, DrawList& out);

// Screen (logical pixels, y down) <-> canvas space (origin at the centre, y up).
Vec2 ScreenToCanvas(const Engine& engine, Vec2 screen);
Vec2 CanvasToScreen(const Engine& engine, Vec2 canvas);

// The object of the topmost raycast-target graphic under the screen point, or nullptr.
SceneObject* RaycastUi(const Engine& engine, Vec2 screen);

// Axis-aligned bounds of an object's rect after its transform (in its canvas or world space).
Rect TransformedRectBounds(const SceneObject& obj, Rect local);

}  // namespace ws
