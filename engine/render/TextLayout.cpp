// Rich text parsing and line breaking for labels.
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "engine/ui/Graphics.h"

namespace ws {

int Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xe) return 3;
  if ((lead >> 3) == 0x1e) return 4;
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Parsing

namespace {

std::string Unquote(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

struct StyleStack {
  TextStyle base;
  std::vector<Color> colors;
  std::vector<float> sizes;
  int boldDepth = 0;
  TextStyle Current() const {
    TextStyle s = base;
    if (!colors.empty()) s.color = colors.back();
    if (!sizes.empty()) s.size = sizes.back();
    if (boldDepth > 0) s.bold = true;
    return s;
  }
};

// Applies one tag (the text between '<' and '>'); returns false when it is not a tag we know,
// in which case the caller keeps it as text.
bool ApplyTag(const std::string& tag, StyleStack& st, std::vector<TextPiece>& out) {
  auto valueOf = [&](const char* prefix) -> std::optional<std::string> {
    std::string p(prefix);
    if (tag.size() > p.size() && tag.compare(0, p.size(), p) == 0) return Unquote(tag.substr(p.size()));
    return std::nullopt;
  };
  if (tag == "b") { st.boldDepth++; return true; }
  if (tag == "/b") {
    if (st.boldDepth > 0) st.boldDepth--;
    return true;
  }
  if (tag == "/color") {
    if (!st.colors.empty()) st.colors.pop_back();
    return true;
  }
  if (tag == "/size") {
    if (!st.sizes.empty()) st.sizes.pop_back();
    return true;
  }
  if (auto v = valueOf("color=")) {
    Color c;
    if (!Color::FromHex(*v, &c)) return false;
    st.colors.push_back(c);
    return true;
  }
  if (auto v = valueOf("size=")) {
    const char* s = v->c_str();
    char* end = nullptr;
    float n = std::strtof(s, &end);
    if (end == s || n <= 0) return false;
    bool percent = *end == '%';
    if (*end != '\0' && !(percent && end[1] == '\0')) return false;
    st.sizes.push_back(percent ? st.Current().size * n / 100 : n);
    return true;
  }
  if (tag.rfind("sprite=", 0) == 0) {
    // <sprite="Coin" name="1">: the sprite's name is the first value, quoted or up to a space;
    // further attributes are allowed and ignored.
    std::string rest = tag.substr(7), name;
    if (!rest.empty() && (rest[0] == '"' || rest[0] == '\'')) {
      size_t close = rest.find(rest[0], 1);
      if (close == std::string::npos) return false;
      name = rest.substr(1, close - 1);
      if (close + 1 < rest.size() && rest[close + 1] != ' ') return false;
    } else {
      name = rest.substr(0, rest.find(' '));
    }
    if (name.empty()) return false;
    out.push_back({TextPiece::Kind::InlineSprite, name, st.Current()});
    return true;
  }
  return false;
}

void AppendText(std::vector<TextPiece>& out, const std::string& s, const TextStyle& style) {
  if (s.empty()) return;
  if (!out.empty() && out.back().kind == TextPiece::Kind::Text && out.back().style == style)
    out.back().text += s;
  else
    out.push_back({TextPiece::Kind::Text, s, style});
}

}  // namespace

std::vector<TextPiece> ParseRichText(const std::string& text, const TextStyle& base, bool rich) {
  std::vector<TextPiece> out;
  StyleStack st;
  st.base = base;
  std::string pending;
  auto flush = [&] {
    AppendText(out, pending, st.Current());
    pending.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '\r') continue;
    if (ch == '\n') {
      flush();
      out.push_back({TextPiece::Kind::Newline, "", st.Current()});
      continue;
    }
    if (rich && ch == '<') {
      size_t close = text.find('>', i + 1);
      size_t nextOpen = text.find('<', i + 1);
      if (close != std::string::npos && (nextOpen == std::string::npos || nextOpen > close)) {
        std::string tag = text.substr(i + 1, close - i - 1);
        std::vector<TextPiece> sprite;
        TextStyle before = st.Current();
        StyleStack trial = st;
        if (ApplyTag(tag, trial, sprite)) {
          AppendText(out, pending, before);
          pending.clear();
          st = trial;
          for (auto& p : sprite) out.push_back(std::move(p));
          i = close;
          continue;
        }
      }
    }
    pending += ch;
  }
  flush();
  return out;
}

// ---------------------------------------------------------------------------------------------
// Line breaking

namespace {

// The smallest unit the breaker moves: part of a word, a run of spaces, a line break or a sprite.
struct Atom {
  enum class Kind { Word, Space, Newline, Sprite } kind;
  std::string text;
  TextStyle style;
  float width = 0;
};

std::vector<Atom> Atomise(const std::vector<TextPiece>& pieces, TextMeasurer& m) {
  std::vector<Atom> atoms;
  for (const TextPiece& p : pieces) {
    if (p.kind == TextPiece::Kind::Newline) {
      atoms.push_back({Atom::Kind::Newline, "", p.style});
      continue;
    }
    if (p.kind == TextPiece::Kind::InlineSprite) {
      FontMetrics fm = m.Metrics(p.style);
      atoms.push_back({Atom::Kind::Sprite, p.text, p.style, m.SpriteWidth(p.text, fm.ascent + fm.descent)});
      continue;
    }
    size_t i = 0;
    while (i < p.text.size()) {
      bool space = p.text[i] == ' ' || p.text[i] == '\t';
      size_t j = i;
      while (j < p.text.size() && ((p.text[j] == ' ' || p.text[j] == '\t') == space)) ++j;
      std::string part = p.text.substr(i, j - i);
      if (space) std::fill(part.begin(), part.end(), ' ');
      atoms.push_back({space ? Atom::Kind::Space : Atom::Kind::Word, part, p.style, m.Width(p.style, part)});
      i = j;
    }
  }
  return atoms;
}

// The width of atoms laid side by side, measured as a finished line is: each run of one style
// whole. A sum of word widths can be a few pixels short of it (the font's kerning and its
// rounding of each piece to whole pixels), and a line accepted by the sum would then be wider
// than its box, which a fitted label reads as "too big" at nearly every size.
float MeasuredWidth(const std::vector<Atom>& atoms, TextMeasurer& m) {
  float width = 0;
  std::string run;
  const TextStyle* style = nullptr;
  auto flush = [&] {
    if (style && !run.empty()) width += m.Width(*style, run);
    run.clear();
    style = nullptr;
  };
  for (const Atom& a : atoms) {
    if (a.kind == Atom::Kind::Sprite) {
      flush();
      width += a.width;
      continue;
    }
    if (style && !(*style == a.style)) flush();
    style = &a.style;
    run += a.text;
  }
  flush();
  return width;
}

class LineBuilder {
 public:
  LineBuilder(const TextStyle& base, TextMeasurer& m) : base_(base), m_(m) {}

  bool Empty() const { return atoms_.empty(); }
  // The line's width with `spaces` and then `word` added (either may be empty).
  float WidthWith(const std::vector<Atom>& spaces, const std::vector<Atom>& word) const {
    std::vector<Atom> trial = atoms_;
    trial.insert(trial.end(), spaces.begin(), spaces.end());
    trial.insert(trial.end(), word.begin(), word.end());
    return MeasuredWidth(trial, m_);
  }
  void Add(const Atom& a) { atoms_.push_back(a); }
  void Finish(TextLayout& out) {
    LaidLine line;
    for (const Atom& a : atoms_) {
      bool sprite = a.kind == Atom::Kind::Sprite;
      if (!sprite && !line.segments.empty() && !line.segments.back().isSprite && line.segments.back().style == a.style) {
        line.segments.back().text += a.text;
        continue;
      }
      LaidSegment s;
      s.isSprite = sprite;
      s.text = a.text;
      s.style = a.style;
      s.width = a.width;
      line.segments.push_back(std::move(s));
    }
    FontMetrics fm = m_.Metrics(line.segments.empty() ? base_ : line.segments.front().style);
    line.ascent = fm.ascent;
    line.descent = fm.descent;
    float skip = fm.lineSkip;
    float x = 0;
    for (LaidSegment& s : line.segments) {
      FontMetrics sm = m_.Metrics(s.style);
      if (!s.isSprite) s.width = m_.Width(s.style, s.text);  // measured whole, so kerning counts
      s.height = sm.ascent + sm.descent;
      s.x = x;
      x += s.width;
      line.ascent = std::max(line.ascent, sm.ascent);
      line.descent = std::max(line.descent, sm.descent);
      skip = std::max(skip, sm.lineSkip);
    }
    line.width = x;
    line.height = std::max(skip, line.ascent + line.descent);
    for (LaidSegment& s : line.segments) {
      FontMetrics sm = m_.Metrics(s.style);
      s.y = out.height + line.ascent - sm.ascent;  // baseline-aligned; PlaceText shifts the block
    }
    out.width = std::max(out.width, line.width);
    out.height += line.height;
    out.lines.push_back(std::move(line));
    atoms_.clear();
  }

 private:
  TextStyle base_;
  TextMeasurer& m_;
  std::vector<Atom> atoms_;
};

// Splits a word's atoms between characters so that each line holds as much as fits (and at
// least one character, so a very narrow box still makes progress).
void BreakLongWord(const std::vector<Atom>& word, float maxWidth, LineBuilder& line, TextLayout& out,
                   TextMeasurer& m) {
  for (const Atom& a : word) {
    if (a.kind == Atom::Kind::Sprite) {
      if (!line.Empty() && line.WidthWith({}, {a}) > maxWidth) line.Finish(out);
      line.Add(a);
      continue;
    }
    size_t i = 0;
    while (i < a.text.size()) {
      size_t n = static_cast<size_t>(Utf8Length(static_cast<unsigned char>(a.text[i])));
      Atom ch{Atom::Kind::Word, a.text.substr(i, n), a.style, 0};
      ch.width = m.Width(a.style, ch.text);
      if (!line.Empty() && line.WidthWith({}, {ch}) > maxWidth) line.Finish(out);
      line.Add(ch);
      i += n;
    }
  }
}

}  // namespace

TextLayout LayoutText(const std::vector<TextPiece>& pieces, const TextStyle& base, TextMeasurer& measure,
                      float maxWidth) {
  TextLayout out;
  std::vector<Atom> atoms = Atomise(pieces, measure);
  LineBuilder line(base, measure);
  bool wrap = maxWidth > 0;
  std::vector<Atom> pendingSpace;
  bool paragraphStart = true;  // leading spaces count only at the start of a paragraph
  size_t i = 0;
  while (i < atoms.size()) {
    const Atom& a = atoms[i];
    if (a.kind == Atom::Kind::Newline) {
      pendingSpace.clear();
      line.Finish(out);
      paragraphStart = true;
      ++i;
      continue;
    }
    if (a.kind == Atom::Kind::Space) {
      pendingSpace.push_back(a);
      ++i;
      continue;
    }
    // A word: consecutive word parts and sprites with nothing between them.
    std::vector<Atom> word;
    while (i < atoms.size() && (atoms[i].kind == Atom::Kind::Word || atoms[i].kind == Atom::Kind::Sprite))
      word.push_back(atoms[i++]);
    const float wordW = wrap ? MeasuredWidth(word, measure) : 0;
    if (!wrap) {
      for (auto& s : pendingSpace) line.Add(s);
      for (auto& w : word) line.Add(w);
    } else if (!line.Empty() && line.WidthWith(pendingSpace, word) > maxWidth + 0.01f) {
      line.Finish(out);
      if (wordW > maxWidth) BreakLongWord(word, maxWidth, line, out, measure);
      else for (auto& w : word) line.Add(w);
    } else if (line.Empty() && wordW > maxWidth + 0.01f) {
      BreakLongWord(word, maxWidth, line, out, measure);
    } else {
      if (!line.Empty() || paragraphStart) for (auto& s : pendingSpace) line.Add(s);
      for (auto& w : word) line.Add(w);
    }
    paragraphStart = false;
    pendingSpace.clear();
  }
  if (!line.Empty() || out.lines.empty() || (!atoms.empty() && atoms.back().kind == Atom::Kind::Newline))
    line.Finish(out);
  return out;
}

void PlaceText(TextLayout& layout, float boxW, float boxH, TextAlign align) {
  int col = 0, row = 0;  // 0 start, 1 middle, 2 end
  switch (align) {
    case TextAlign::TopLeft: col = 0; row = 0; break;
    case TextAlign::Top: col = 1; row = 0; break;
    case TextAlign::TopRight: col = 2; row = 0; break;
    case TextAlign::Left: col = 0; row = 1; break;
    case TextAlign::Center: col = 1; row = 1; break;
    case TextAlign::Right: col = 2; row = 1; break;
    case TextAlign::BottomLeft: col = 0; row = 2; break;
    case TextAlign::Bottom: col = 1; row = 2; break;
    case TextAlign::BottomRight: col = 2; row = 2; break;
  }
  float top = (boxH - layout.height) * 0.5f * static_cast<float>(row);
  for (LaidLine& line : layout.lines) {
    float left = (boxW - line.width) * 0.5f * static_cast<float>(col);
    for (LaidSegment& s : line.segments) {
      s.x += left;
      s.y += top;
    }
  }
}

}  // namespace ws
