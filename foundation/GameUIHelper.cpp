// User-interface helpers.
#include "foundation/GameUIHelper.h"

#include <algorithm>
#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/UiRaycast.h"

namespace ws {
namespace {

// Byte offset just past the first `count` code points of UTF-8 `text` (its size if shorter),
// and the number of code points actually covered.
std::pair<size_t, int> Utf8Prefix(const std::string& text, int count) {
  int seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a code point.
    bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (!starts) continue;
    // Stops where the next code point begins, so the cut never splits one: "aéb" with count 2
    // gives {3, 2}, as é takes two bytes.
    if (seen == count) return {i, seen};
    ++seen;
  }
  return {text.size(), seen};
}

}  // namespace

bool GameUIHelper::IsPointerOverUIObject() const {
  if (!Engine::HasCurrent()) return false;
  Engine& engine = Engine::Current();
  return RaycastUi(engine, engine.GetInput().PointerPosition()) != nullptr;
}

std::string GameUIHelper::GetClampedText(const std::string& text, int limit) const {
  auto [cutBytes, cutCount] = Utf8Prefix(text, std::max(limit, 0));
  // A count below the limit means the prefix is already the whole text. A text of exactly `limit`
  // characters is shortened too: with limit 5, "abcde" becomes "ab...".
  if (cutCount < limit) return text.substr(0, cutBytes);
  size_t keepBytes = Utf8Prefix(text, std::max(limit - 3, 0)).first;
  return text.substr(0, keepBytes) + "...";
}

Sprite GameUIHelper::GetSprite(const Sprite& texture) const {
  if (!texture) return nullptr;
  // Works on a copy, since the scale and borders set below would otherwise change the caller's
  // shared sprite data.
  auto sprite = std::make_shared<SpriteData>(*texture);
  sprite->pixelsPerUnit = kPixelsPerUnit;
  sprite->borderLeft = sprite->borderBottom = sprite->borderRight = sprite->borderTop = 0;
  return sprite;
}

void GameUIHelper::ChangeTexture(Image* image, const Sprite& texture) const {
  if (!image || !texture) {
    Log::Error("[GameUIHelper] ChangeTexture fail, texture is null!");
    return;
  }
  image->sprite = GetSprite(texture);
  // The image keeps its new sprite even when no engine is running to be marked.
  if (Engine::HasCurrent()) Engine::Current().MarkDirty();
}

void GameUIHelper::ChangeLabel(Label* label, const std::string& text) const {
  // Empty text counts as an error, so this call cannot blank a label.
  if (!label || text.empty()) {
    Log::Error("[GameUIHelper] ChangeLabel fail, text is null or empty");
    return;
  }
  label->SetText(text);
}

}  // namespace ws
