// User-interface helpers: is the pointer over an element, clamped texts, sprites made from
// downloaded textures, and guarded image and label updates.
#pragma once

#include <string>

#include "engine/ui/Graphics.h"
#include "engine/ui/Sprite.h"
#include "foundation/Singleton.h"

namespace ws {

class GameUIHelper : public Singleton<GameUIHelper> {
 public:
  static constexpr float kPixelsPerUnit = 100;

  // Whether a user-interface ray cast at the current pointer position hits an element.
  // Kept from the design; nothing calls it yet.
  bool IsPointerOverUIObject() const;
  // `text` cut to at most `limit` (>= 3) characters: unchanged when shorter than `limit`, else
  // its first limit - 3 characters and "...". Characters are code points, so a multi-byte
  // character is never split.
  // Kept from the design; nothing calls it yet.
  std::string GetClampedText(const std::string& text, int limit) const;
  // A sprite over the whole texture, pivot at the centre, 100 pixels per unit; empty for an
  // empty texture.
  Sprite GetSprite(const Sprite& texture) const;
  // Shows `texture` on `image`; logs and changes nothing when either is missing.
  void ChangeTexture(Image* image, const Sprite& texture) const;
  // Sets the label's text; logs and changes nothing when the label is missing or the text empty.
  void ChangeLabel(Label* label, const std::string& text) const;
};

}  // namespace ws
