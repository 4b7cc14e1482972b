// Sprite-renderer helpers.
#include "foundation/RendererExtension.h"

#include "engine/Engine.h"

namespace ws {

// Reads sprite bounds, replaces opacity and resizes sprites; each resize writes a whole new size,
// then marks the engine dirty if one is current.
float RendererExtension::GetSpriteWidth(const SpriteRenderer& renderer) { return renderer.Bounds().w; }

void RendererExtension::SetSpriteAlpha(SpriteRenderer& renderer, float alpha) { renderer.SetAlpha(alpha); }

void RendererExtension::SetWidth(SpriteRenderer& renderer, float amount) {
  // Width and height are assigned together, so the current drawn height is read first to be
  // carried over.
  Vec2 size = renderer.DrawSize();
  renderer.size = {amount, size.y};
  if (Engine::HasCurrent()) Engine::Current().MarkDirty();
}

void RendererExtension::SetHeight(SpriteRenderer& renderer, float amount) {
  Vec2 size = renderer.DrawSize();
  renderer.size = {size.x, amount};
  if (Engine::HasCurrent()) Engine::Current().MarkDirty();
}

void RendererExtension::SetSquareSize(SpriteRenderer& renderer, float amount) {
  SetHeight(renderer, amount);
  SetWidth(renderer, amount);
}

}  // namespace ws
