// Rich text for labels: the tag parser and the line layout, kept apart from SDL_ttf so both can
// be tested with a fake measurer. The renderer measures with real fonts and draws the result.
//
// Tags (when rich text is on): <color=#rrggbb> or #rrggbbaa ... </color>, <b> ... </b>,
// <size=N> (N in the label's units, or N%) ... </size>, and <sprite=name>, an inline sprite as
// tall as the line. A tag that is malformed or unknown stays in the text as written, so a typo
// shows up on screen instead of silently eating words. "\n" breaks the line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace ws {

struct TextStyle {
  Color color = Color::White();
  bool bold = false;
  float size = 32;  // font size; the layout treats it as pixels
  bool operator==(const TextStyle&) const = default;
};

struct TextPiece {
  enum class Kind { Text, Newline, InlineSprite } kind = Kind::Text;
  std::string text;  // Text: UTF-8 text; InlineSprite: the sprite's name
  TextStyle style;
};

// Splits `text` into styled pieces. With `rich` false the text is taken literally (newlines
// still break lines).
std::vector<TextPiece> ParseRichText(const std::string& text, const TextStyle& base, bool rich = true);

struct FontMetrics {
  float ascent = 0;    // above the baseline
  float descent = 0;   // below the baseline (positive)
  float lineSkip = 0;  // baseline to baseline
};

// What the layout needs from fonts. Sizes are in output pixels.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual float Width(const TextStyle& style, std::string_view text) = 0;
  virtual FontMetrics Metrics(const TextStyle& style) = 0;
  // Width of an inline sprite drawn `height` tall (keeps the sprite's aspect).
  virtual float SpriteWidth(const std::string& name, float height) = 0;
};

struct LaidSegment {
  bool isSprite = false;
  std::string text;  // text, or the sprite name
  TextStyle style;
  float x = 0, y = 0;  // top-left, relative to the top-left of the label's rect (y down)
  float width = 0, height = 0;
};

struct LaidLine {
  std::vector<LaidSegment> segments;
  float width = 0;
  float ascent = 0, descent = 0, height = 0;
};

struct TextLayout {
  std::vector<LaidLine> lines;
  float width = 0;   // widest line
  float height = 0;  // sum of line heights
  bool Fits(float boxW, float boxH) const { return width <= boxW + 0.5f && height <= boxH + 0.5f; }
};

enum class TextAlign;

// Breaks pieces into lines no wider than `maxWidth` (wrapping at spaces; a word longer than a
// line is broken between characters). `maxWidth` <= 0 means no wrapping. `base` gives the
// metrics of empty lines.
TextLayout LayoutText(const std::vector<TextPiece>& pieces, const TextStyle& base, TextMeasurer& measure,
                      float maxWidth);

// Positions every segment inside a box of boxW x boxH by the alignment (lines may overflow the
// box; they stay centred on the aligned edge).
void PlaceText(TextLayout& layout, float boxW, float boxH, TextAlign align);

// Number of bytes of the UTF-8 sequence starting with `lead` (1 for malformed bytes).
int Utf8Length(unsigned char lead);

}  // namespace ws
