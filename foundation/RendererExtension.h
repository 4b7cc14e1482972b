// Sprite-renderer helpers: bounds width, opacity, and the drawn size.
#pragma once

#include "engine/ui/Graphics.h"

namespace ws {

struct RendererExtension {
  // Width of the renderer's world bounds, in world units.
  // Kept from the design; nothing calls it yet.
  static float GetSpriteWidth(const SpriteRenderer& renderer);
  // Keeps the colour and replaces its opacity.
  // Kept from the design; nothing calls it yet.
  static void SetSpriteAlpha(SpriteRenderer& renderer, float alpha);
  // Set one dimension of the drawn size (local units), keeping the other.
  static void SetWidth(SpriteRenderer& renderer, float amount);
  static void SetHeight(SpriteRenderer& renderer, float amount);
  // SetHeight(amount), then SetWidth(amount).
  // Kept from the design; nothing calls it yet.
  static void SetSquareSize(SpriteRenderer& renderer, float amount);
};

}  // namespace ws
