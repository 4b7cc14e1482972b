// The renderer's drawing primitives: recording a frame's copies and sending a recorded frame to
// SDL, textured quads under a transform, sprites, and rounded rectangles drawn as nine slices.
#include "engine/render/RendererImpl.h"

#include <optional>

namespace ws {

void SdlRenderer::Impl::Record(const CachedTexture& tex, const SDL_Rect& src, const SDL_FRect& dst, double angle,
                               int flip, Color c, bool blend) {
  DrawCmd d;
  d.texture = tex.texture;
  d.serial = tex.serial;
  d.src = src;
  d.dst = dst;
  d.angle = angle;
  d.flip = flip;
  d.r = ToByte(c.r);
  d.g = ToByte(c.g);
  d.b = ToByte(c.b);
  d.a = ToByte(c.a);
  d.blend = blend;
  d.white = tex.white;
  d.transient = animating;
  cmds.push_back(d);
}

// Sends a recorded frame to SDL, leaving out what is hidden (HiddenCopies).
// Copies that a later opaque, straight, unblended copy hides entirely are not sent: the
// loading screen's backdrop lies under its panel's own sky, two full-screen copies where one
// shows, and the clear under it. Only covers of at least a quarter of the output are looked for, so this stays a
// few comparisons a draw.
std::vector<bool> SdlRenderer::Impl::HiddenCopies(const std::vector<DrawCmd>& frameCmds) {
  std::vector<bool> hidden(frameCmds.size(), false);
  if (frameCmds.empty() || frameCmds[0].kind != DrawCmd::Kind::Clear) return hidden;
  const float bigArea = static_cast<float>(frameCmds[0].src.w) * frameCmds[0].src.h / 4;
  // The part of the output each copy can touch: its rectangle inside the clip of its time.
  std::vector<SDL_FRect> reach(frameCmds.size());
  std::optional<SDL_FRect> clip;
  for (size_t i = 0; i < frameCmds.size(); ++i) {
    const DrawCmd& d = frameCmds[i];
    if (d.kind == DrawCmd::Kind::Clear) clip.reset();
    if (d.kind == DrawCmd::Kind::Clip) clip = SDL_FRect{float(d.src.x), float(d.src.y), float(d.src.w), float(d.src.h)};
    if (d.kind != DrawCmd::Kind::Copy) continue;
    SDL_FRect r = d.dst;
    if (d.angle != 0) {  // a turned quad reaches past its own rectangle: it may only be hidden by the whole output
      const float len = std::sqrt(r.w * r.w + r.h * r.h);
      r = {r.x + r.w / 2 - len / 2, r.y + r.h / 2 - len / 2, len, len};
    }
    if (clip) {
      SDL_FRect cut;
      r = SDL_IntersectFRect(&r, &*clip, &cut) ? cut : SDL_FRect{r.x, r.y, 0, 0};
    }
    reach[i] = r;
  }
  std::vector<SDL_FRect> covers;  // opaque copies after the one looked at
  for (size_t i = frameCmds.size(); i-- > 0;) {
    const DrawCmd& d = frameCmds[i];
    if (d.kind != DrawCmd::Kind::Copy) continue;
    const SDL_FRect& r = reach[i];
    for (const SDL_FRect& c : covers)
      if (r.x >= c.x && r.y >= c.y && r.x + r.w <= c.x + c.w && r.y + r.h <= c.y + c.h) {
        hidden[i] = true;
        break;
      }
    if (!hidden[i] && !d.blend && d.angle == 0 && r.w * r.h >= bigArea) covers.push_back(r);
  }
  // The clear too, when one such copy paints every pixel of the output (a full-screen opaque
  // background with no bars beside it): a 2 MB fill, ~1 ms of a software frame.
  const SDL_Rect& out = frameCmds[0].src;
  for (const SDL_FRect& c : covers)
    if (c.x <= out.x && c.y <= out.y && c.x + c.w >= out.x + out.w && c.y + c.h >= out.y + out.h) hidden[0] = true;
  return hidden;
}

// Sends a recorded frame to SDL, leaving out what is hidden (HiddenCopies). With `only`, each
// of those rectangles is cleared and drawn again with what touches it, each copy cut to it; the
// rest of the output keeps the last frame. On the software renderer scaled copies are drawn
// from their stretch to the drawn size (RendererDamage.cpp), in whole frames too, so that both
// give the same pixels.
//
// A frame may be sent in two parts (RasteriseWanted): the first recording's commands before its
// first missing raster while the rasters are made (`more`), then the rest of the frame from
// `from`, whole. The first part was hidden only under its own covers, which the frame has too.
// When the frame's commands before `from` are not those drawn ahead (nothing known makes them
// differ), the whole frame is drawn again.
void SdlRenderer::Impl::Send(const std::vector<DrawCmd>& frameCmds, const std::vector<SDL_Rect>* only, size_t from,
                             bool more, const std::vector<bool>* hiddenCmds) {
  if (frameCmds.empty()) return;
  if (from > 0 && (only || from > frameCmds.size() || from != sentAhead.size() ||
                   !std::equal(sentAhead.begin(), sentAhead.end(), frameCmds.begin())))
    from = 0;
  if (!more) sentAhead.clear();
  std::vector<bool> worked;
  if (!hiddenCmds || hiddenCmds->size() != frameCmds.size()) worked = HiddenCopies(frameCmds);
  const std::vector<bool>& hidden = worked.empty() ? *hiddenCmds : worked;
  if (from == 0) ++sends;  // a frame's second part keeps its first's stretches
  const SDL_Rect whole = frameCmds[0].kind == DrawCmd::Kind::Clear ? frameCmds[0].src : SDL_Rect{0, 0, 0, 0};
  auto touches = [&](const DrawCmd& d) {
    if (!only) return true;
    const SDL_Rect reach = Reach(d);
    for (const SDL_Rect& r : *only)
      if (SDL_HasIntersection(&reach, &r)) return true;
    return false;
  };
  // Stretches are made before drawing: each switches the render target.
  // A whole frame makes no stretch for opaque art drawn straight inside its clip: SDL's own
  // scaled draw of it is the stretch's pixels, without the stretch's texture and second copy
  // (the first frame's full-screen stand-in: ~4.5 ms). A later frame drawn in part makes the
  // stretch when it reaches the copy; one already made is used.
  // Copies at a quarter turn or mirrored are drawn straight from a copy turned once (Turned),
  // made likewise when the copy is drawn in this send.
  std::vector<SDL_Texture*> stretched(frameCmds.size(), nullptr);
  std::vector<const TurnedCopy*> turnedCopies(frameCmds.size(), nullptr);
  if (damageLimiting) {
    SDL_Rect clip = whole;
    for (size_t i = 0; i < frameCmds.size(); ++i) {
      const DrawCmd& d = frameCmds[i];
      if (d.kind == DrawCmd::Kind::Clear) clip = whole;
      else if (d.kind == DrawCmd::Kind::Clip) clip = d.src;
      if (i < from || d.kind != DrawCmd::Kind::Copy || hidden[i] || d.transient) continue;
      if (NeedsStretch(d) && !(d.white && d.angle == 0 && d.flip == 0))  // a white one is filled (Copy)
        stretched[i] = Stretched(d, whole.w, whole.h, only ? touches(d) : !ScalesAsItsStretch(d, clip));
      if (turnCopies && QuarterTurned(d)) turnedCopies[i] = Turned(d, stretched[i], only ? touches(d) : true);
    }
  }
  auto pass = [&](const SDL_Rect* region) {
    SDL_Rect clip = region ? *region : whole;
    bool visible = true;
    for (size_t i = 0; i < frameCmds.size(); ++i) {
      const DrawCmd& d = frameCmds[i];
      if (i < from) {  // drawn already: only the clip it leaves matters
        if (d.kind == DrawCmd::Kind::Clear) clip = whole;
        else if (d.kind == DrawCmd::Kind::Clip) clip = d.src;
        if (i + 1 == from) SDL_RenderSetClipRect(sdl, d.kind == DrawCmd::Kind::Clear ? nullptr : &clip);
        continue;
      }
      if (hidden[i]) continue;
      switch (d.kind) {
        case DrawCmd::Kind::Clear:
          SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
          SDL_SetRenderDrawColor(sdl, d.r, d.g, d.b, 255);
          if (region) {
            SDL_RenderSetClipRect(sdl, region);
            SDL_RenderFillRect(sdl, region);  // a clear ignores the clip
            clip = *region;
          } else {
            SDL_RenderSetClipRect(sdl, nullptr);
            SDL_RenderClear(sdl);
            clip = whole;
          }
          visible = true;
          break;
        case DrawCmd::Kind::Clip:
          if (region) {
            visible = SDL_IntersectRect(&d.src, region, &clip);
          } else {
            clip = d.src;
            visible = true;
          }
          if (visible) SDL_RenderSetClipRect(sdl, &clip);
          break;
        case DrawCmd::Kind::Copy:
          if (!visible) break;
          if (region) {
            const SDL_Rect reach = Reach(d);
            if (!SDL_HasIntersection(&reach, &clip)) break;
          }
          Copy(d, stretched[i], turnedCopies[i], clip);
          break;
      }
    }
  };
  if (only)
    for (const SDL_Rect& r : *only) pass(&r);
  else
    pass(nullptr);
  SDL_RenderSetClipRect(sdl, nullptr);
  SDL_RenderFlush(sdl);
  if (damageLimiting && !more) DropStretched();
}

// One copy: turned already when it has a turned copy, from its stretch when it has one, a white
// one as a filled rectangle (cut to its clip: white is white wherever it is cut), else as
// recorded.
void SdlRenderer::Impl::Copy(const DrawCmd& d, SDL_Texture* stretchedCopy, const TurnedCopy* turnedCopy,
                             const SDL_Rect& clip) {
  if (turnedCopy) {
    // Where SDL puts its own turn: from the drawn rectangle's corner cut to whole pixels.
    const SDL_Rect at{static_cast<int>(d.dst.x) + turnedCopy->at.x, static_cast<int>(d.dst.y) + turnedCopy->at.y,
                      turnedCopy->at.w, turnedCopy->at.h};
    SDL_SetTextureColorMod(turnedCopy->texture, d.r, d.g, d.b);
    SDL_SetTextureAlphaMod(turnedCopy->texture, d.a);
    SDL_SetTextureBlendMode(turnedCopy->texture, d.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderCopy(sdl, turnedCopy->texture, nullptr, &at);
    return;
  }
  SDL_Texture* t = d.texture;
  const SDL_Rect* src = &d.src;
  SDL_FRect dst = d.dst;
  if (damageLimiting && d.white && NeedsStretch(d) && d.angle == 0 && d.flip == 0) {
    // SDL's software fill blends with the same sums as its copy of white tinted by the colour
    // (each channel c * a / 255 + d * (255 - a) / 255, alpha likewise; the white plate gave
    // these pixels before), but without a source to read and modulate: a full-screen dim at
    // 540 x 960 takes ~0.9 ms instead of ~2.1 (renderPixels.AWhiteCopyFillsTheSamePixels...).
    SDL_Rect di{static_cast<int>(d.dst.x), static_cast<int>(d.dst.y), static_cast<int>(d.dst.w), static_cast<int>(d.dst.h)},
        cut;
    if (!SDL_IntersectRect(&di, &clip, &cut)) return;
    SDL_SetRenderDrawBlendMode(sdl, d.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, d.r, d.g, d.b, d.a);
    SDL_RenderFillRect(sdl, &cut);
    return;
  }
  if (stretchedCopy) {
    t = stretchedCopy;
    src = nullptr;
  }
  SDL_SetTextureColorMod(t, d.r, d.g, d.b);
  SDL_SetTextureAlphaMod(t, d.a);
  SDL_SetTextureBlendMode(t, d.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  if (d.angle == 0 && d.flip == 0)
    SDL_RenderCopyF(sdl, t, src, &dst);
  else
    SDL_RenderCopyExF(sdl, t, src, &dst, d.angle, nullptr, static_cast<SDL_RendererFlip>(d.flip));
}

// Draws the `src` part of a texture onto the local rectangle `local`, mapped by T (local ->
// output pixels). Handles rotation and mirroring; axis-aligned quads snap to whole pixels so
// edges stay crisp and neighbouring slices meet without seams.
void SdlRenderer::Impl::Quad(const CachedTexture& tex, SDL_Rect src, Rect local, const Affine& T, Color c, bool flipX,
                             bool flipY) {
  if (c.a <= 0.002f || src.w <= 0 || src.h <= 0) return;
  Vec2 ex = T.ApplyVector({local.w, 0}), ey = T.ApplyVector({0, local.h});
  float w = ex.Length(), h = ey.Length();
  if (w < 0.01f || h < 0.01f) return;
  Vec2 centre = T.Apply(local.Center());
  Vec2 u = ex / w;
  Vec2 down{-u.y, u.x};
  bool vflip = (ey.x * down.x + ey.y * down.y) > 0;  // local up runs along texture-down: mirrored
  bool hflip = local.w < 0;
  if (flipX) hflip = !hflip;
  if (flipY) vflip = !vflip;
  double angle = std::atan2(u.y, u.x) * kRad2Deg;
  if (std::fabs(std::fabs(angle) - 180) < 0.01) {  // half a turn is both flips: drawn straight
    angle = 0;
    hflip = !hflip;
    vflip = !vflip;
  }
  bool straight = std::fabs(angle) < 0.01;
  // Opaque art drawn straight needs no blending (several times faster in software); rotated,
  // its corners are transparent, so it blends like everything else.
  bool blend = !(tex.opaque && straight && c.a >= 0.999f);
  int flip = (hflip ? SDL_FLIP_HORIZONTAL : 0) | (vflip ? SDL_FLIP_VERTICAL : 0);
  stats.drawCalls++;
  if (straight) {
    float x0 = Round(centre.x - w / 2), x1 = Round(centre.x + w / 2);
    float y0 = Round(centre.y - h / 2), y1 = Round(centre.y + h / 2);
    if (x1 <= x0 || y1 <= y0) return;
    Record(tex, src, SDL_FRect{x0, y0, x1 - x0, y1 - y0}, 0, flip, c, blend);
    return;
  }
  Record(tex, src, SDL_FRect{centre.x - w / 2, centre.y - h / 2, w, h}, angle, flip, c, blend);
}

// A sprite (or a plain rectangle when null) over `local`.
// The texture to draw a sprite (null: a plain rectangle) with at pxW x pxH output pixels. A
// sprite whose file is missing draws as a magenta rectangle, tinted into `c`.
CachedTexture* SdlRenderer::Impl::TextureFor(const SpriteData* s, float pxW, float pxH, Color& c) {
  CachedTexture* tex = s ? SpriteTexture(*s, pxW, pxH) : White();
  if ((s && IsPlaceholder(*s)) || !tex) c = Multiply(c, kPlaceholder);
  return tex ? tex : White();
}

void SdlRenderer::Impl::DrawSprite(const SpriteData* s, Rect local, const Affine& T, Color c, bool flipX, bool flipY) {
  Vec2 px{T.ApplyVector({local.w, 0}).Length(), T.ApplyVector({0, local.h}).Length()};
  if (s && s->kind == SpriteData::Kind::RoundedRect && DrawRoundedSliced(*s, local, T, c, px)) return;
  if (CachedTexture* tex = TextureFor(s, px.x, px.y, c)) Quad(*tex, Whole(*tex), local, T, c, flipX, flipY);
}

// A big rounded rectangle is drawn as nine slices of a small raster (its corners, a one-pixel
// middle) instead of a raster of its whole size: a 540 x 720 panel with 43 px corners is 33 KB
// instead of 1.5 MB, and a popup scaling in makes no big rasters at all. The corners are the
// same pixels as a whole-size raster's (same radius, same anti-aliasing); edges and middle are
// flat.
// False for small ones, which keep one texture and one copy.
bool SdlRenderer::Impl::DrawRoundedSliced(const SpriteData& s, Rect local, const Affine& T, Color c, Vec2 px) {
  constexpr float kSliceArea = 96 * 96;  // below this a whole raster costs little
  if (px.x * px.y < kSliceArea || local.w == 0 || local.h == 0) return false;
  float scale = std::min(px.x / std::max(1.0f, s.pixelSize.x), px.y / std::max(1.0f, s.pixelSize.y));
  int rad = static_cast<int>(Round(s.cornerRadius * scale));
  const int corner = rad + 2, n = 2 * corner + 1;
  float kx = px.x / std::fabs(local.w), ky = px.y / std::fabs(local.h);
  float cw = corner / kx, ch = corner / ky;
  if (2 * cw >= std::fabs(local.w) || 2 * ch >= std::fabs(local.h)) return false;
  std::string key = "rr:" + std::to_string(n) + "x" + std::to_string(n) + "r" + std::to_string(rad);
  CachedTexture* tex = Find(key);
  if (!tex) {
    stats.shapesRasterised++;
    tex = Remember(key, RasteriseRoundedRect(n, n, static_cast<float>(rad)));
  }
  if (!tex) return false;
  Rect r = local;
  if (r.w < 0) { r.x += r.w; r.w = -r.w; }
  if (r.h < 0) { r.y += r.h; r.h = -r.h; }
  float xs[4] = {r.x, r.x + cw, r.x + r.w - cw, r.x + r.w};
  float ys[4] = {r.y, r.y + ch, r.y + r.h - ch, r.y + r.h};  // local, bottom to top
  int us[4] = {0, corner, corner + 1, n};
  int vs[4] = {n, corner + 1, corner, 0};
  // The middle is one opaque white pixel of the raster stretched: the white texture gives the same
  // pixels, and on the software renderer it needs no stretch of its own (RendererDamage.cpp).
  CachedTexture* white = White();
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      Rect part{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
      SDL_Rect src{us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]};
      if (row == 1 && col == 1 && white)
        Quad(*white, Whole(*white), part, T, c);
      else
        Quad(*tex, src, part, T, c);
    }
  return true;
}

}  // namespace ws
