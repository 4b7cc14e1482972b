// Behaviour of the drawable and interactive components (drawing itself is in engine/render).
#include "engine/ui/Graphics.h"

#include <map>
#include <mutex>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace ws {

// ---- Camera ----

Camera* Camera::Main() {
  if (!Engine::HasCurrent()) return nullptr;
  return Engine::Current().FindObjectOfType<Camera>();
}

float Camera::WorldUnitsPerScreenPixel() const {
  Vec2 s = Engine::Current().ScreenSize();
  return s.y > 0 ? 2 * orthographicSize / s.y : 1;
}

// The screen's centre maps to the camera's position, and y flips because screen y runs down while
// world y runs up. At 0.01 units per pixel on a 540 x 960 screen, the top right corner (540, 0)
// lands 2.7 right of the camera and 4.8 above it. WorldToScreen is the inverse, so a change to one
// needs the same change in the other.
Vec2 Camera::ScreenToWorld(Vec2 screen) const {
  Vec2 s = Engine::Current().ScreenSize();
  float upp = WorldUnitsPerScreenPixel();
  Vec3 c = Object().Position();
  return {c.x + (screen.x - s.x / 2) * upp, c.y + (s.y / 2 - screen.y) * upp};
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
  Vec2 s = Engine::Current().ScreenSize();
  float upp = WorldUnitsPerScreenPixel();
  Vec3 c = Object().Position();
  return {(world.x - c.x) / upp + s.x / 2, s.y / 2 - (world.y - c.y) / upp};
}

// ---- SpriteRenderer ----

Vec2 SpriteRenderer::DrawSize() const {
  // An explicit size counts only when both sides are positive; with one side left at 0 the
  // sprite's own size is used.
  if (size.x > 0 && size.y > 0) return size;
  return sprite ? sprite->WorldSize() : Vec2{1, 1};
}

Rect SpriteRenderer::Bounds() const {
  Vec2 d = DrawSize();
  Affine m = Object().LocalToWorld();
  // All four corners are transformed because rotation can make any of them the extreme one: a 2 x
  // 2 square turned 45 degrees has bounds about 2.83 wide.
  Vec2 pts[4] = {m.Apply({-d.x / 2, -d.y / 2}), m.Apply({d.x / 2, -d.y / 2}), m.Apply({-d.x / 2, d.y / 2}),
                 m.Apply({d.x / 2, d.y / 2})};
  float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
  for (auto& p : pts) {
    x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void SpriteRenderer::SetAlpha(float a) {
  color.a = a;
  if (Engine::HasCurrent()) Engine::Current().MarkDirty();
}

// ---- Canvas ----

bool Canvas::IsRoot() const {
  for (SceneObject* p = Object().Parent(); p; p = p->Parent())
    if (auto* c = p->GetComponent<Canvas>(); c && c->Enabled()) return false;
  return true;
}

int Canvas::EffectiveOrder() const {
  // The recursion climbs through enabled canvases and stops at the first that overrides sorting or
  // is in world space, else at the topmost one.
  if (overrideSorting || worldSpace) return sortingOrder;
  for (SceneObject* p = Object().Parent(); p; p = p->Parent())
    if (auto* c = p->GetComponent<Canvas>(); c && c->Enabled()) return c->EffectiveOrder();
  return sortingOrder;
}

void Canvas::Awake() { Update(); }

void Canvas::Update() {
  // A screen canvas with no canvas above it covers the screen, wherever it sits in the scene.
  if (worldSpace || !IsRoot()) return;
  Vec2 screen = Engine::Current().ScreenSize();
  const RectLayout& r = Object().RectData();
  // Writes the rect only when it is missing or the screen size has changed, so calling this every
  // frame is cheap.
  if (!Object().HasRect() || r.sizeDelta.x != screen.x || r.sizeDelta.y != screen.y) {
    Object().SetRectAnchored({0.5f, 0.5f}, screen);
    Object().SetLocalPosition({0, 0, 0});
  }
}

// ---- Graphic / Image / Label ----

void Graphic::SetAlpha(float a) {
  color.a = a;
  if (Engine::HasCurrent()) Engine::Current().MarkDirty();
}

void Graphic::SetColor(Color c) {
  color = c;
  if (Engine::HasCurrent()) Engine::Current().MarkDirty();
}

Canvas* Graphic::OwnerCanvas() const {
  for (SceneObject* o = &Object(); o; o = o->Parent())
    if (auto* c = o->GetComponent<Canvas>(); c && c->Enabled()) return c;
  return nullptr;
}

void Image::SetFillAmount(float f) {
  fillAmount = Clamp01(f);
  if (Engine::HasCurrent()) Engine::Current().MarkDirty();
}

void Label::SetText(const std::string& t) {
  if (text == t) return;
  text = t;
  if (Engine::HasCurrent()) Engine::Current().MarkDirty();
}

namespace {
std::mutex gInlineMutex;
std::map<std::string, Sprite>& InlineSprites() {
  // Built on first use, so sprites can be registered during static initialisation. Callers must
  // hold gInlineMutex while they use the returned reference.
  static std::map<std::string, Sprite> m;
  return m;
}
}  // namespace

void Label::RegisterInlineSprite(const std::string& name, Sprite sprite) {
  std::lock_guard<std::mutex> lock(gInlineMutex);
  InlineSprites()[name] = std::move(sprite);
}

Sprite Label::InlineSprite(const std::string& name) {
  std::lock_guard<std::mutex> lock(gInlineMutex);
  // Uses find rather than operator[], so asking for an unknown name adds no empty entry.
  auto it = InlineSprites().find(name);
  return it == InlineSprites().end() ? nullptr : it->second;
}

// ---- Button ----

void Button::Click() {
  if (!interactable || !IsActiveAndEnabled()) return;
  // Copy the list: a listener may add or remove listeners, or destroy this button.
  auto listeners = listeners_;
  Ref<Component> self(this);
  for (auto& f : listeners) {
    if (f) f();
    (void)self;
  }
}

void Button::SetInteractable(bool on) {
  interactable = on;
  if (Engine::HasCurrent()) Engine::Current().MarkDirty();
}

void Button::OnPointerPress(Vec2) {
  if (!interactable) return;
  held_ = true;
  // The scale is saved at press time, so release returns to whatever scale the button had then,
  // not to a fixed 1.
  restScale_ = Object().LocalScale();
  Object().SetLocalScale(restScale_ * pressedScale);
}

void Button::OnPointerRelease(Vec2, bool) {
  // Tests held_ rather than interactable, so a button made non-interactable during a press still
  // gets its scale back.
  if (!held_) return;
  held_ = false;
  Object().SetLocalScale(restScale_);
}

void Button::OnPointerClick() { Click(); }

// Being disabled in mid-press ends the hold here, so the button does not reappear at its pressed
// scale.
void Button::OnDisable() {
  if (held_) {
    held_ = false;
    Object().SetLocalScale(restScale_);
  }
}

// ---- Toggle ----

void Toggle::Awake() { Refresh(); }

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  Refresh();
}

void Toggle::SetIsOn(bool on) {
  // Stops a listener that sets the same value again from looping. The new state is stored before
  // listeners run, so they already see it.
  if (isOn_ == on) return;
  SetIsOnWithoutNotify(on);
  auto listeners = listeners_;
  for (auto& f : listeners)
    if (f) f(on);
}

void Toggle::OnPointerClick() {
  // Only pointer clicks respect interactable; code can still change the toggle through SetIsOn.
  if (interactable) SetIsOn(!isOn_);
}

void Toggle::Refresh() {
  if (checkmark) checkmark->SetActive(isOn_);
  if (Engine::HasCurrent()) Engine::Current().MarkDirty();
}

// ---- FadeGroup / ClipMask ----

void FadeGroup::SetAlpha(float a) {
  alpha = a;
  if (Engine::HasCurrent()) Engine::Current().MarkDirty();
}

void ClipMask::SetReveal(float r) {
  reveal = Clamp01(r);
  if (Engine::HasCurrent()) Engine::Current().MarkDirty();
}

}  // namespace ws
