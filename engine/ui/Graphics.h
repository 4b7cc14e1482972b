// The drawable and interactive components: camera, world sprites, canvases and their elements
// (images, labels, buttons, toggles), fade groups and clip masks. They hold data; the renderer
// (engine/render) draws them and the engine's pointer dispatch drives the interactive ones.
//
// Spaces. World space: y up, units of the orthographic camera (orthographicSize is half the
// visible height). Canvas space: the logical screen (540 wide), origin at the centre, y up,
// one unit per logical pixel. Screen space: logical pixels, origin top-left, y down.
//
// Drawing order: canvases marked behindWorld (by sortingOrder), then world sprites and
// world-space canvases (by sorting layer, then order in layer, then scene order), then screen
// canvases by sortingOrder. A nested canvas with overrideSorting draws at its own order; other
// elements draw in scene order (parents before children, siblings in order).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Tween.h"
#include "engine/ui/Sprite.h"

namespace ws {

class Camera : public Component {
 public:
  float orthographicSize = 5;  // half the visible height in world units
  Color backgroundColor = Color::Rgb(0x1b2a3a);
  static Camera* Main();       // the first enabled camera
  // Screen (logical, y down) <-> world, for the current screen size.
  Vec2 ScreenToWorld(Vec2 screen) const;
  Vec2 WorldToScreen(Vec2 world) const;
  float WorldUnitsPerScreenPixel() const;
};

enum class SortingLayer { BackGround = -1, Default = 0, Top = 1 };

class SpriteRenderer : public Component, public Fadeable {
 public:
  Sprite sprite;
  Color color = Color::White();
  // Drawn size in local units; zero means the sprite's natural world size.
  Vec2 size{0, 0};
  bool flipX = false, flipY = false;
  SortingLayer sortingLayer = SortingLayer::Default;
  int sortingOrder = 0;

  Vec2 DrawSize() const;
  // World-space bounds (axis-aligned box around the drawn quad).
  ws::Rect Bounds() const;
  float Alpha() const override { return color.a; }
  void SetAlpha(float a) override;
};

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  bool overrideSorting = false;  // for nested canvases: draw at own sortingOrder
  bool behindWorld = false;      // drawn before the world (backgrounds)
  bool worldSpace = false;       // lives in the world: units are world units, sorted with sprites
  SortingLayer sortingLayer = SortingLayer::Default;  // world-space canvases only

  bool IsRoot() const;
  // The order this canvas draws at: its own when root or overriding, else its parent canvas'.
  int EffectiveOrder() const;
  void Awake() override;
  void Update() override;
};

// Base of canvas elements that draw: colour (with alpha) and whether presses stop here.
class Graphic : public Component, public Fadeable {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  float Alpha() const override { return color.a; }
  void SetAlpha(float a) override;
  void SetColor(Color c);
  // The canvas this element belongs to (nearest ancestor canvas).
  Canvas* OwnerCanvas() const;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  Sprite sprite;  // none: a plain rectangle in `color`
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;      // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 top
  bool fillClockwise = true;
  float fillAmount = 1;
  bool preserveAspect = false;
  void SetFillAmount(float f);
};

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// Text with inline tags: <color=#rrggbb>..</color>, <b>..</b>, <size=N>..</size> and
// <sprite=name> (an inline sprite registered with RegisterInlineSprite, sized to the line).
class Label : public Graphic {
 public:
  std::string text;
  float fontSize = 32;
  TextAlign alignment = TextAlign::Center;
  bool bold = false;
  bool richText = true;
  bool wrap = true;
  bool autoShrink = false;     // shrink to fit the rect instead of overflowing
  Color outlineColor = Color::Clear();
  float outlineWidth = 0;
  std::string font;            // empty: the default font

  Label() { raycastTarget = false; }
  void SetText(const std::string& t);
  static void RegisterInlineSprite(const std::string& name, Sprite sprite);
  static Sprite InlineSprite(const std::string& name);
};

// Receives pointer events that land on its object or its children (the nearest handler up
// from the element hit). Screen positions are logical pixels.
class PointerHandler : public Component {
 public:
  virtual void OnPointerPress(Vec2 /*screen*/) {}
  virtual void OnPointerDrag(Vec2 /*screen*/, Vec2 /*delta*/) {}
  // `inside`: the release happened over this handler's object.
  virtual void OnPointerRelease(Vec2 /*screen*/, bool /*inside*/) {}
  virtual void OnPointerClick() {}
  // True for elements that take drags (swipes): a drag that starts on a child button moves here.
  virtual bool HandlesDrag() const { return false; }
  // The keyboard's focus ring lands here first when this control's screen or popup comes up
  // (its main action: Resume, Next), instead of on the first control in reading order.
  bool focusFirst = false;
};

class Button : public PointerHandler {
 public:
  bool interactable = true;
  float pressedScale = 0.94f;   // visual feedback while held
  Color disabledTint = Color{0.6f, 0.6f, 0.6f, 1};
  // Callbacks run in the order they were added, each on a copy so a callback may change the list.
  void AddListener(std::function<void()> onClick) { listeners_.push_back(std::move(onClick)); }
  void RemoveAllListeners() { listeners_.clear(); }
  void Click();  // as if the player clicked (when interactable)
  void SetInteractable(bool on);

  void OnPointerPress(Vec2 screen) override;
  void OnPointerRelease(Vec2 screen, bool inside) override;
  void OnPointerClick() override;
  void OnDisable() override;

 private:
  std::vector<std::function<void()>> listeners_;
  Vec3 restScale_{1, 1, 1};
  bool held_ = false;
};

class Toggle : public PointerHandler {
 public:
  bool interactable = true;
  Ref<SceneObject> checkmark;  // shown while on
  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on);                     // raises onValueChanged when it changes
  void SetIsOnWithoutNotify(bool on);
  void AddListener(std::function<void(bool)> f) { listeners_.push_back(std::move(f)); }
  void OnPointerClick() override;
  void Awake() override;

 private:
  void Refresh();
  bool isOn_ = false;
  std::vector<std::function<void(bool)>> listeners_;
};

// Multiplies the opacity of everything below it; can stop its subtree from taking presses.
class FadeGroup : public Component, public Fadeable {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  float Alpha() const override { return alpha; }
  void SetAlpha(float a) override;
};

// Clips its subtree to a rectangle: its rect for canvas elements, or `size` centred on the
// object (local units) in the world. The rect follows the object's transform, so scaling the
// mask's object (or tweening `reveal`) uncovers content progressively.
class ClipMask : public Component {
 public:
  Vec2 size{1, 1};      // world masks only
  // Fraction of the rect that is open, from the side given by `revealFrom` (1 = all open).
  float reveal = 1;
  enum class From { Left, Right, Bottom, Top } revealFrom = From::Left;
  void SetReveal(float r);
};

}  // namespace ws
