// Drawing Image components: simple, sliced, filled and radially filled images.
#include "engine/render/RendererImpl.h"

namespace ws {

void SdlRenderer::Impl::DrawImage(Image& img, SceneObject& obj, const Affine& T, float alpha) {
  Color c = img.color;
  if (auto* b = obj.GetComponent<Button>(); b && !b->interactable) c = Multiply(c, b->disabledTint);
  c.a *= alpha;
  if (c.a <= 0.002f) return;
  Rect r = obj.LocalRect();
  const SpriteData* s = img.sprite.get();
  if (img.preserveAspect && s && img.type != Image::Type::Sliced && s->pixelSize.x > 0 && s->pixelSize.y > 0)
    r = FitAspect(r, s->pixelSize.x / s->pixelSize.y);
  switch (img.type) {
    case Image::Type::Simple: DrawSprite(s, r, T, c); break;
    case Image::Type::Sliced: DrawSliced(s, r, T, c); break;
    case Image::Type::Filled: DrawFilled(img, s, r, T, c); break;
  }
}

Rect SdlRenderer::Impl::FitAspect(Rect r, float aspect) {
  if (r.w <= 0 || r.h <= 0) return r;
  if (r.w / r.h > aspect) {
    float w = r.h * aspect;
    return {r.x + (r.w - w) / 2, r.y, w, r.h};
  }
  float h = r.w / aspect;
  return {r.x, r.y + (r.h - h) / 2, r.w, h};
}

// Nine-slice: corners keep their size, edges stretch one way, the centre both ways. Borders
// are natural pixels of the sprite, shown at one canvas unit per pixel (at 100 pixels per
// unit). A rounded rectangle without borders slices at its corner radius.
void SdlRenderer::Impl::DrawSliced(const SpriteData* s, Rect r, const Affine& T, Color c) {
  if (!s) return DrawSprite(s, r, T, c);
  float L = s->borderLeft, B = s->borderBottom, R = s->borderRight, Tp = s->borderTop;
  if (s->kind == SpriteData::Kind::RoundedRect && L + B + R + Tp <= 0) L = B = R = Tp = s->cornerRadius;
  if (L + B + R + Tp <= 0 || s->kind == SpriteData::Kind::SolidRect) return DrawSprite(s, r, T, c);
  float unitsPerPixel = 100.0f / std::max(0.01f, s->pixelsPerUnit);
  // The texture is the whole sprite at its natural size, in output pixels.
  float kx = T.ApplyVector({1, 0}).Length() * unitsPerPixel, ky = T.ApplyVector({0, 1}).Length() * unitsPerPixel;
  CachedTexture* tex = SpriteTexture(*s, s->pixelSize.x * kx, s->pixelSize.y * ky);
  if (!tex) return DrawSprite(nullptr, r, T, Multiply(c, kPlaceholder));  // the file failed to load
  float lw = L * unitsPerPixel, rw = R * unitsPerPixel, bh = B * unitsPerPixel, th = Tp * unitsPerPixel;
  if (lw + rw > r.w && lw + rw > 0) { float k = r.w / (lw + rw); lw *= k; rw *= k; }
  if (bh + th > r.h && bh + th > 0) { float k = r.h / (bh + th); bh *= k; th *= k; }
  float sx = tex->w / std::max(1.0f, s->pixelSize.x), sy = tex->h / std::max(1.0f, s->pixelSize.y);
  float xs[4] = {r.x, r.x + lw, r.x + r.w - rw, r.x + r.w};
  float ys[4] = {r.y, r.y + bh, r.y + r.h - th, r.y + r.h};  // local, bottom to top
  int us[4] = {0, static_cast<int>(Round(L * sx)), tex->w - static_cast<int>(Round(R * sx)), tex->w};
  int vs[4] = {tex->h, tex->h - static_cast<int>(Round(B * sy)), static_cast<int>(Round(Tp * sy)), 0};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      Rect part{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
      SDL_Rect src{us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]};
      if (part.w <= 0 || part.h <= 0) continue;
      Quad(*tex, src, part, T, c);
    }
}

void SdlRenderer::Impl::DrawFilled(Image& img, const SpriteData* s, Rect r, const Affine& T, Color c) {
  float f = Clamp01(img.fillAmount);
  if (f <= 0) return;
  Vec2 px{T.ApplyVector({r.w, 0}).Length(), T.ApplyVector({0, r.h}).Length()};
  CachedTexture* tex = TextureFor(s, px.x, px.y, c);
  if (!tex) return;
  if (img.fillMethod == Image::FillMethod::Radial360) return DrawRadial(img, s, r, T, c, f);
  SDL_Rect src = Whole(*tex);
  Rect part = r;
  if (img.fillMethod == Image::FillMethod::Horizontal) {
    part.w = r.w * f;
    int sw = static_cast<int>(Round(tex->w * f));
    if (img.fillOrigin == 1) {
      part.x = r.x + r.w - part.w;
      src.x = tex->w - sw;
    }
    src.w = sw;
  } else {
    part.h = r.h * f;
    int sh = static_cast<int>(Round(tex->h * f));
    if (img.fillOrigin == 1) part.y = r.y + r.h - part.h;  // from the top: the texture's first rows
    else src.y = tex->h - sh;                              // from the bottom: its last rows
    src.h = sh;
  }
  Quad(*tex, src, part, T, c);
}

// A pie of the image, origin 0 top, 1 right, 2 bottom, 3 left. The pie is cut into the
// sprite's pixels on the CPU rather than drawn as a textured triangle fan: SDL's software
// renderer (headless pictures, the dummy driver) warps textures on large triangles by a few
// pixels. One texture per image is kept and refilled only when the amount changes; a 200 px
// pie costs about 0.1 ms to cut.
void SdlRenderer::Impl::DrawRadial(Image& img, const SpriteData* s, Rect r, const Affine& T, Color c, float f) {
  if (f >= 1) return DrawSprite(s, r, T, c);
  Vec2 px{T.ApplyVector({r.w, 0}).Length(), T.ApplyVector({0, r.h}).Length()};
  SpriteData plain;
  const SpriteData& sprite = s ? *s : plain;
  if (IsPlaceholder(sprite)) c = Multiply(c, kPlaceholder);
  SDL_Surface* src = SpriteSurface(sprite, px.x, px.y);
  if (!src) return DrawSprite(nullptr, r, T, Multiply(c, kPlaceholder));
  int origin = std::clamp(img.fillOrigin, 0, 3);
  std::ostringstream k;
  k << "radial:" << static_cast<const void*>(&img) << ":" << RasterFor(sprite, px.x, px.y).key << ":" << origin
    << (img.fillClockwise ? "cw" : "ccw");
  std::string key = k.str();
  CachedTexture* tex = Find(key);
  if (!tex || tex->w != src->w || tex->h != src->h) {
    SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, src->w, src->h);
    if (!t) return;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    if (tex) {
      SDL_DestroyTexture(tex->texture);
      stats.textureBytes -= tex->bytes;
    }
    textures[key] = CachedTexture{t, src->w, src->h, static_cast<size_t>(src->w) * src->h * 4, frame, -1, false, false, 0};
    tex = &textures[key];
    stats.textureBytes += tex->bytes;
    stats.textures = textures.size();
  }
  if (tex->fill != f) {
    CutPie(src, origin, img.fillClockwise, f, pieScratch);
    SDL_UpdateTexture(tex->texture, nullptr, pieScratch.data(), src->w * 4);
    tex->fill = f;
    tex->serial = nextSerial++;
  }
  Quad(*tex, Whole(*tex), r, T, c);
}

// Copies `src` into `out` keeping only the pie: `f` of a full turn from the origin. Edges
// are anti-aliased by the distance to the two cut lines.
void SdlRenderer::Impl::CutPie(SDL_Surface* src, int origin, bool clockwise, float f, std::vector<Uint32>& out) {
  static constexpr float kOrigins[4] = {90, 0, 270, 180};
  float a0 = kOrigins[origin] * kDeg2Rad, a1 = a0 + (clockwise ? -1 : 1) * f * 2 * kPi;
  Vec2 s{std::cos(a0), std::sin(a0)}, e{std::cos(a1), std::sin(a1)};
  float sign = clockwise ? -1.0f : 1.0f;
  bool wide = f > 0.5f;  // more than half a turn: the union of two half-planes, not their meet
  int w = src->w, h = src->h;
  out.resize(static_cast<size_t>(w) * h);
  float cx = w / 2.0f, cy = h / 2.0f;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
    float py = cy - (y + 0.5f);  // y up
    for (int x = 0; x < w; ++x) {
      float pxl = x + 0.5f - cx;
      float ds = sign * (s.x * py - s.y * pxl);   // inside the start line
      float de = -sign * (e.x * py - e.y * pxl);  // inside the end line
      float cs = std::clamp(0.5f + ds, 0.0f, 1.0f), ce = std::clamp(0.5f + de, 0.0f, 1.0f);
      float cover = wide ? std::max(cs, ce) : std::min(cs, ce);
      Uint32 p = row[x];
      auto a = static_cast<Uint32>(std::lround(((p >> 24) & 0xff) * cover));
      out[static_cast<size_t>(y) * w + x] = (a << 24) | (p & 0xffffffu);
    }
  }
}

}  // namespace ws
