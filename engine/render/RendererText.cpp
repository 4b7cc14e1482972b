// The renderer's fonts and text: font files and sizes, measuring for the layout, text
// textures, and drawing Label components.
#include "engine/render/RendererImpl.h"

#include <mutex>

#include "engine/render/FontSearch.h"

namespace ws {
namespace render_detail {
namespace {

struct Prefetched {
  std::mutex mutex;
  std::unordered_map<std::string, std::string> files;
};

Prefetched& PrefetchedFiles() {
  static Prefetched prefetched;
  return prefetched;
}

}  // namespace

std::string DefaultFontPath(bool bold) {
  const std::string file = bold ? kDefaultBoldFont : kDefaultFont;
  const std::vector<std::string> folders = FontFolders(Sprites::AssetDir());
  // Found nowhere: the Debian system path, whose failed read is reported with every folder tried.
  return FindFontFile(file, folders).value_or(folders[1] + "/" + file);
}

void PrefetchFile(const std::string& path) {
  std::optional<std::string> bytes = ReadFile(path);
  if (!bytes) return;  // the renderer tries again and reports it
  Prefetched& p = PrefetchedFiles();
  std::lock_guard<std::mutex> lock(p.mutex);
  p.files.emplace(path, std::move(*bytes));
}

std::optional<std::string> TakePrefetchedFile(const std::string& path) {
  Prefetched& p = PrefetchedFiles();
  std::lock_guard<std::mutex> lock(p.mutex);
  auto it = p.files.find(path);
  if (it == p.files.end()) return std::nullopt;
  std::string bytes = std::move(it->second);
  p.files.erase(it);
  return bytes;
}

}  // namespace render_detail

std::string SdlRenderer::Impl::FontPath(const std::string& requested, bool bold) {
  if (requested.empty()) return DefaultFontPath(bold);
  if (requested.front() == '/') return requested;
  std::string direct = Sprites::AssetDir() + "/" + requested;
  if (std::filesystem::exists(direct)) return direct;
  return Sprites::AssetDir() + "/fonts/" + requested;
}

// A font at a pixel size (SDL_ttf sizes are points at 72 dpi, so points == pixels).
TTF_Font* SdlRenderer::Impl::Font(const std::string& requested, bool bold, int px, int outline) {
  if (!ttfReady) return nullptr;
  px = std::clamp(px, 1, 1024);
  std::string key = requested + "|" + (bold ? "b" : "r") + "|" + std::to_string(px) + "|" + std::to_string(outline);
  if (auto it = fonts.find(key); it != fonts.end()) {
    it->second.lastUsed = frame;
    return it->second.font;
  }
  std::string path = FontPath(requested, bold);
  auto bytes = Bytes(path);
  bool synthBold = bold && !requested.empty();
  if (!bytes && !requested.empty()) {
    ReportOnce("font:" + path, "renderer: font " + requested + " not found; using the default font");
    return Font("", bold, px, outline);
  }
  if (!bytes) {
    ReportOnce("font:" + path, "renderer: default font " + std::string(bold ? kDefaultBoldFont : kDefaultFont) +
                                   " not found in " + JoinFolders(FontFolders(Sprites::AssetDir())) +
                                   " (Debian: install fonts-dejavu-core); labels will not be drawn");
    return nullptr;
  }
  TTF_Font* f = Ttf().openFontRw(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, px);
  if (!f) {
    ReportOnce("font:" + path, "renderer: cannot open font " + path + " (" + SDL_GetError() + ")");
    return nullptr;
  }
  stats.fontsOpened++;
  Ttf().setHinting(f, TTF_HINTING_LIGHT);
  if (synthBold) Ttf().setStyle(f, TTF_STYLE_BOLD);
  if (outline > 0) Ttf().setOutline(f, outline);
  fonts[key] = CachedFont{f, frame};
  return f;
}

float SdlRenderer::Impl::Width(const TextStyle& style, std::string_view text) {
  TTF_Font* f = FontFor(style);
  if (!f || text.empty()) return 0;
  int w = 0, h = 0;
  Ttf().sizeUtf8(f, std::string(text).c_str(), &w, &h);
  return static_cast<float>(w);
}

FontMetrics SdlRenderer::Impl::Metrics(const TextStyle& style) {
  TTF_Font* f = FontFor(style);
  if (!f) return {style.size * 0.8f, style.size * 0.2f, style.size * 1.2f};
  return {static_cast<float>(Ttf().ascent(f)), static_cast<float>(-Ttf().descent(f)),
          static_cast<float>(Ttf().lineSkip(f))};
}

float SdlRenderer::Impl::SpriteWidth(const std::string& name, float height) {
  ::ws::Sprite s = Label::InlineSprite(name);
  if (!s || s->pixelSize.y <= 0) return height;
  return height * s->pixelSize.x / s->pixelSize.y;
}

CachedTexture* SdlRenderer::Impl::TextTexture(const TextStyle& s, const std::string& text, int outline) {
  int px = Px(s.size);
  std::string key = "text:" + labelFont + "|" + (s.bold ? "b" : "r") + "|" + std::to_string(px) + "|" +
                    std::to_string(outline) + "|" + text;
  if (auto* t = Find(key)) return t;
  TTF_Font* f = Font(labelFont, s.bold, px, outline);
  if (!f) return nullptr;
  SDL_Surface* surface = Ttf().renderUtf8Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
  stats.textRendered++;
  if (!surface) return nullptr;
  return Remember(key, surface);
}

std::vector<TextPiece> SdlRenderer::Impl::Scaled(const std::vector<TextPiece>& pieces, float k) {
  std::vector<TextPiece> out = pieces;
  for (auto& p : out) p.style.size *= k;
  return out;
}

// Lays the label out at pixel scale k (font pixels per label unit), shrinking to fit the
// box when asked: the largest whole font size that fits, found by bisection.
CachedLayout SdlRenderer::Impl::LayoutLabel(const Label& label, const std::vector<TextPiece>& pieces,
                                            const TextStyle& base, float k, float boxW, float boxH) {
  float wrapW = label.wrap ? boxW : 0;
  TextStyle pxBase = base;
  pxBase.size = base.size * k;
  TextLayout full = LayoutText(Scaled(pieces, k), pxBase, *this, wrapW);
  if (!label.autoShrink || full.Fits(boxW, boxH)) return {std::move(full), k, frame};
  const int fullPx = Px(base.size * k);
  auto layoutAt = [&](int px) {
    float km = k * static_cast<float>(px) / static_cast<float>(fullPx);
    TextStyle b = base;
    b.size = base.size * km;
    return CachedLayout{LayoutText(Scaled(pieces, km), b, *this, wrapW), km, frame};
  };
  // Smallest size we go down to; below it the text overflows rather than vanish.
  int lo = std::max(1, std::min(fullPx, 6)), hi = fullPx;
  CachedLayout best = layoutAt(lo);
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    CachedLayout trial = layoutAt(mid);
    if (trial.layout.Fits(boxW, boxH)) {
      lo = mid;
      best = std::move(trial);
    } else {
      hi = mid;
    }
  }
  return best;
}

void SdlRenderer::Impl::DrawLabel(Label& label, SceneObject& obj, const Affine& T, float alpha) {
  Color c = label.color;
  c.a *= alpha;
  if (c.a <= 0.002f || label.text.empty() || !ttfReady) return;
  float kx = T.ApplyVector({1, 0}).Length(), ky = T.ApplyVector({0, 1}).Length();
  if (kx < 1e-4f || ky < 1e-4f) return;
  if (animating && label.fontSize > 0) {
    // Laid out and rendered at the font's size class, the quads scaled back down to the size
    // seen: a growing label opens a font per class, not per frame.
    float px = label.fontSize * ky;
    float k = static_cast<float>(SizeClass(px)) / px;
    kx *= k;
    ky *= k;
  }
  Rect r = obj.LocalRect();
  float boxW = r.w * kx, boxH = r.h * ky;
  labelFont = label.font;
  // Tags replace the colour; the label's own alpha (and fades) multiply every run.
  TextStyle base{label.color.WithAlpha(1), label.bold, label.fontSize};

  // The layout's key: the text, then the numbers' own bytes (formatting them as text cost more
  // than the rest of drawing a label that is already laid out).
  std::string key;
  key.reserve(label.text.size() + label.font.size() + 48);
  key += label.text;
  key += '\x1f';
  key += label.font;
  key += '\x1f';
  auto bytes = [&key](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  const float fields[] = {label.fontSize, Round(boxW), Round(boxH), ky, label.color.r, label.color.g, label.color.b, label.color.a};
  bytes(fields);
  const char flags[] = {label.bold, label.richText, label.wrap, label.autoShrink, static_cast<char>(label.alignment)};
  bytes(flags);
  auto it = layouts.find(key);
  if (it == layouts.end()) {
    auto pieces = ParseRichText(label.text, base, label.richText);
    CachedLayout made = LayoutLabel(label, pieces, base, ky, boxW, boxH);
    PlaceText(made.layout, boxW, boxH, label.alignment);
    it = layouts.emplace(key, std::move(made)).first;
  }
  it->second.lastUsed = frame;
  const CachedLayout& laid = it->second;

  // Segment boxes in label-local units: x from the rect's left, y down from its top.
  auto localBox = [&](float x, float y, float w, float h) {
    return Rect{r.x + x / kx, r.y + r.h - (y + h) / ky, w / kx, h / ky};
  };
  int outline = label.outlineWidth > 0 && label.outlineColor.a > 0 ? std::max(1, Px(label.outlineWidth * ky)) : 0;
  if (outline > 0) {
    Color oc = label.outlineColor;
    oc.a *= alpha;
    for (const LaidLine& line : laid.layout.lines)
      for (const LaidSegment& s : line.segments) {
        if (s.isSprite || IsBlank(s.text)) continue;
        if (CachedTexture* t = TextTexture(s.style, s.text, outline)) {
          Color segc = oc;
          segc.a *= label.color.a * s.style.color.a;
          Quad(*t, Whole(*t), localBox(s.x - outline, s.y - outline, static_cast<float>(t->w), static_cast<float>(t->h)), T, segc);
        }
      }
  }
  for (const LaidLine& line : laid.layout.lines)
    for (const LaidSegment& s : line.segments) {
      if (s.isSprite) {
        ::ws::Sprite inl = Label::InlineSprite(s.text);
        if (!inl) {
          ReportOnce("inline:" + s.text, "label: no inline sprite named '" + s.text + "'; leaving a gap");
          continue;
        }
        DrawSprite(inl.get(), localBox(s.x, s.y, s.width, s.height), T, Color{1, 1, 1, c.a});
        continue;
      }
      if (IsBlank(s.text)) continue;
      if (CachedTexture* t = TextTexture(s.style, s.text, 0)) {
        Color segc = s.style.color;
        segc.a *= c.a;
        Quad(*t, Whole(*t), localBox(s.x, s.y, static_cast<float>(t->w), static_cast<float>(t->h)), T, segc);
      }
    }
}

bool SdlRenderer::Impl::IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char ch) { return ch == ' ' || ch == '\t'; });
}

}  // namespace ws
