// Damage-limited drawing on the software renderer: which output rectangles a frame changes
// against the frame on the output, and straight copies stretched once to their drawn size, so
// that drawing part of a copy gives the same pixels as drawing all of it.
//
// Why the stretch: SDL's software renderer scales a clipped copy from a rounded part of its
// source, so the pixels inside a clip differ from those of the same copy drawn whole (all 600
// pixels of a 64 -> 61 px copy cut by a 20 x 30 clip differ, even for a plain white one). A copy
// at its texture's own size clips exactly. So a scaled copy is stretched once into a texture of
// exactly its drawn size (the same stretch SDL makes, bit for bit) and copied 1:1; whole frames
// draw the same way, so a part and a whole redraw give the same pixels, except opaque art drawn
// straight inside its clip, which SDL scales to its stretch's very pixels (Send). A turned or mirrored
// copy clips exactly either way (SDL turns the whole of it before it cuts), but it is drawn from
// its stretch too: SDL would otherwise stretch it into a scratch surface at every draw. White
// textures (plain rectangles, a rounded panel's middle) drawn straight are drawn as a
// filled rectangle instead (Copy): white stretched is white.
//
// Copies at a whole number of quarter turns or mirrored (tiles at rest) are turned once into a
// texture of their own and drawn straight from it (Turned): SDL turns a whole texture at every
// draw (~41 us for a 102 px tile), cut or not.
//
// The diff: a frame's copies, each with the clip it is drawn under, against the last frame's.
// Copies that pair up in order in both (equal texture pixels, rectangles, angle, colour,
// blending and clip) leave their pixels as they were; a copy of either frame that does not pair
// damages its rectangle in the output. A pixel outside every damaged rectangle is touched by the
// same copies in the same order in both frames, so it keeps its colour.
#include "engine/render/RendererImpl.h"

namespace ws {
namespace {

constexpr int kMargin = 2;                // pixels around a copy: rounding of a turned quad's box
constexpr int kMaxEdits = 96;             // copies added or removed beyond which the whole frame is sent
constexpr size_t kMaxRects = 8;           // rectangles a frame is drawn and presented in, at most
constexpr size_t kMaxRawRects = 256;      // beyond this many damaged copies: their bounding box
constexpr long long kMergeWaste = 32 * 32;  // pixels two rectangles may gain by merging into one
constexpr double kMostOfTheOutput = 0.5;  // damage over this share of the output: a whole frame

long long Area(const SDL_Rect& r) { return r.w > 0 && r.h > 0 ? static_cast<long long>(r.w) * r.h : 0; }

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

long long Overlap(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect i;
  return SDL_IntersectRect(&a, &b, &i) ? Area(i) : 0;
}

// A copy as it reaches the output: the command and the clip it is drawn under.
struct Paint {
  const DrawCmd* cmd;
  SDL_Rect clip;
  bool operator==(const Paint& o) const { return *cmd == *o.cmd && SDL_RectEquals(&clip, &o.clip); }
};

std::vector<Paint> Paints(const std::vector<DrawCmd>& cmds, const std::vector<bool>& hidden) {
  std::vector<Paint> out;
  const SDL_Rect whole = cmds[0].src;
  SDL_Rect clip = whole;
  for (size_t i = 0; i < cmds.size(); ++i) {
    const DrawCmd& d = cmds[i];
    if (d.kind == DrawCmd::Kind::Clear)
      clip = whole;
    else if (d.kind == DrawCmd::Kind::Clip)
      clip = d.src;
    else if (!hidden[i])
      out.push_back({&d, clip});
  }
  return out;
}

// Marks the entries of a and b that pair up as equal, in order in both: a common prefix and
// suffix, then a shortest edit script of what lies between (Myers' O(ND) search). False when
// more than kMaxEdits copies were added or removed: then the frames differ too much to pay.
bool PairUp(const std::vector<Paint>& a, const std::vector<Paint>& b, std::vector<char>& inA, std::vector<char>& inB) {
  inA.assign(a.size(), 0);
  inB.assign(b.size(), 0);
  size_t lo = 0;
  while (lo < a.size() && lo < b.size() && a[lo] == b[lo]) inA[lo] = inB[lo] = 1, ++lo;
  size_t endA = a.size(), endB = b.size();
  while (endA > lo && endB > lo && a[endA - 1] == b[endB - 1]) inA[--endA] = 1, inB[--endB] = 1;
  const int n = static_cast<int>(endA - lo), m = static_cast<int>(endB - lo);
  if (n == 0 || m == 0) return true;  // only added or only removed copies
  const int maxD = std::min(n + m, kMaxEdits);
  const int off = maxD + 1;
  std::vector<int> v(2 * maxD + 3, 0);
  std::vector<std::vector<int>> trace;
  auto pair = [&](int x, int y) { inA[lo + x] = inB[lo + y] = 1; };
  for (int d = 0; d <= maxD; ++d) {
    trace.push_back(v);
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && v[off + k - 1] < v[off + k + 1])) ? v[off + k + 1] : v[off + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && a[lo + x] == b[lo + y]) ++x, ++y;
      v[off + k] = x;
      if (x < n || y < m) continue;
      // Found: walk back through the rounds, pairing the diagonal runs.
      int cx = n, cy = m;
      for (int e = d; e > 0; --e) {
        const std::vector<int>& pv = trace[e];
        const int ck = cx - cy;
        const int pk = (ck == -e || (ck != e && pv[off + ck - 1] < pv[off + ck + 1])) ? ck + 1 : ck - 1;
        const int px = pv[off + pk], py = px - pk;
        while (cx > px && cy > py) pair(--cx, --cy);
        cx = px;
        cy = py;
      }
      while (cx > 0 && cy > 0) pair(--cx, --cy);
      return true;
    }
  }
  return false;
}

}  // namespace

// The output pixels a copy can touch, before its clip: its rectangle (a turned one: the square
// around its diagonal) and a margin.
SDL_Rect SdlRenderer::Impl::Reach(const DrawCmd& d) {
  SDL_FRect r = d.dst;
  if (d.angle != 0) {
    const float len = std::sqrt(r.w * r.w + r.h * r.h);
    r = {r.x + r.w / 2 - len / 2, r.y + r.h / 2 - len / 2, len, len};
  }
  const int x0 = static_cast<int>(std::floor(r.x)) - kMargin, y0 = static_cast<int>(std::floor(r.y)) - kMargin;
  const int x1 = static_cast<int>(std::ceil(r.x + r.w)) + kMargin, y1 = static_cast<int>(std::ceil(r.y + r.h)) + kMargin;
  return {x0, y0, x1 - x0, y1 - y0};
}

// Fewer, larger rectangles: overlapping ones and ones whose joint box wastes little become one,
// then the pair wasting least merges until kMaxRects are left.
std::vector<SDL_Rect> SdlRenderer::Impl::MergeDamage(std::vector<SDL_Rect> rects, int outW, int outH) {
  const SDL_Rect output{0, 0, outW, outH};
  std::vector<SDL_Rect> in;
  for (const SDL_Rect& r : rects) {
    SDL_Rect cut;
    if (SDL_IntersectRect(&r, &output, &cut)) in.push_back(cut);
  }
  if (in.size() > kMaxRawRects) {
    SDL_Rect box = in[0];
    for (const SDL_Rect& r : in) box = Union(box, r);
    return {box};
  }
  auto waste = [](const SDL_Rect& a, const SDL_Rect& b) {
    return Area(Union(a, b)) - Area(a) - Area(b) + Overlap(a, b);
  };
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < in.size() && !merged; ++i)
      for (size_t j = i + 1; j < in.size() && !merged; ++j)
        if (Overlap(in[i], in[j]) > 0 || waste(in[i], in[j]) <= kMergeWaste) {
          in[i] = Union(in[i], in[j]);
          in.erase(in.begin() + static_cast<long>(j));
          merged = true;
        }
  }
  while (in.size() > kMaxRects) {
    size_t bi = 0, bj = 1;
    long long best = -1;
    for (size_t i = 0; i < in.size(); ++i)
      for (size_t j = i + 1; j < in.size(); ++j)
        if (long long w = waste(in[i], in[j]); best < 0 || w < best) best = w, bi = i, bj = j;
    in[bi] = Union(in[bi], in[bj]);
    in.erase(in.begin() + static_cast<long>(bj));
    // A merged box may now overlap another: keep them apart, so no pixel is drawn twice.
    for (bool merged = true; merged;) {
      merged = false;
      for (size_t j = 0; j < in.size() && !merged; ++j)
        if (j != bi && Overlap(in[bi], in[j]) > 0) {
          in[bi] = Union(in[bi], in[j]);
          in.erase(in.begin() + static_cast<long>(j));
          if (j < bi) --bi;
          merged = true;
        }
    }
  }
  return in;
}

// The rectangles where `after` differs from `before` on the output, merged. False when the
// whole output is to be drawn: another size or background, a frame without a clear, copies too
// many to diff, or damage over most of the output.
bool SdlRenderer::Impl::DamageBetween(const std::vector<DrawCmd>& before, const std::vector<DrawCmd>& after,
                                      std::vector<SDL_Rect>& out, const std::vector<bool>* hiddenBefore,
                                      const std::vector<bool>* hiddenAfter) {
  out.clear();
  if (before.empty() || after.empty() || before[0].kind != DrawCmd::Kind::Clear || !(before[0] == after[0]))
    return false;
  const std::vector<Paint> a = Paints(before, hiddenBefore ? *hiddenBefore : HiddenCopies(before));
  const std::vector<Paint> b = Paints(after, hiddenAfter ? *hiddenAfter : HiddenCopies(after));
  const int outW = after[0].src.w, outH = after[0].src.h;
  std::vector<char> inA, inB;
  if (!PairUp(a, b, inA, inB)) return false;
  std::vector<SDL_Rect> rects;
  auto add = [&](const Paint& p) {
    SDL_Rect reach = Reach(*p.cmd), cut;
    if (SDL_IntersectRect(&reach, &p.clip, &cut)) rects.push_back(cut);
  };
  for (size_t i = 0; i < a.size(); ++i)
    if (!inA[i]) add(a[i]);
  for (size_t i = 0; i < b.size(); ++i)
    if (!inB[i]) add(b[i]);
  out = MergeDamage(std::move(rects), outW, outH);
  // A copy drawn scaled as it is (growing, or too big to stretch) gives other pixels when a
  // rectangle cuts it: a rectangle that reaches it takes all of it, until none cuts one.
  for (bool grown = true; grown;) {
    grown = false;
    for (const Paint& p : b) {
      if (!DrawnScaled(*p.cmd, outW, outH)) continue;
      SDL_Rect reach = Reach(*p.cmd), all;
      if (!SDL_IntersectRect(&reach, &p.clip, &all)) continue;
      for (SDL_Rect& r : out) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&r, &all, &both) || SDL_RectEquals(&both, &all)) continue;
        r = Union(r, all);
        grown = true;
      }
    }
    if (grown) out = MergeDamage(std::move(out), outW, outH);
  }
  long long area = 0;
  for (const SDL_Rect& r : out) area += Area(r);
  if (area > kMostOfTheOutput * outW * outH) {
    out.clear();
    return false;
  }
  return true;
}

// A copy far bigger than the output (a zoom passing through) is drawn scaled, as on other
// renderers: its stretch would cost more than it saves.
bool SdlRenderer::Impl::TooBigToStretch(const DrawCmd& d, int outW, int outH) {
  const long long w = static_cast<long long>(d.dst.w), h = static_cast<long long>(d.dst.h);
  return w <= 0 || h <= 0 || w > kMaxTexturePixels || h > kMaxTexturePixels || w * h > 2LL * outW * outH;
}

// The copy's stretch to its drawn size, kept for this send; made now if there is none and
// `make` (the copy is drawn in this send).
SDL_Texture* SdlRenderer::Impl::Stretched(const DrawCmd& d, int outW, int outH, bool make) {
  if (TooBigToStretch(d, outW, outH)) return nullptr;
  const int w = static_cast<int>(d.dst.w), h = static_cast<int>(d.dst.h);
  const ScaledKey key{d.serial, d.src.x, d.src.y, d.src.w, d.src.h, w, h};
  if (auto it = scaled.find(key); it != scaled.end()) {
    it->second.usedAt = sends;
    return it->second.texture;
  }
  if (!make) return nullptr;
  // In the texture's own format: SDL stretches between equal formats in one pass, while an
  // opaque window-format raster stretched into ARGB went through a scratch surface of the drawn
  // size and a converting copy (the full-screen stand-in: ~4.5 ms instead of ~2).
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  if (SDL_QueryTexture(d.texture, &format, nullptr, nullptr, nullptr) != 0 || SDL_ISPIXELFORMAT_ALPHA(format))
    format = SDL_PIXELFORMAT_ARGB8888;
  SDL_Texture* t = SDL_CreateTexture(sdl, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t || SDL_SetRenderTarget(sdl, t) != 0) {
    ReportOnce("stretch", std::string("renderer: cannot stretch a copy to its drawn size (") + SDL_GetError() +
                              "); such copies are drawn scaled");
    if (t) SDL_DestroyTexture(t);
    return nullptr;
  }
  SDL_SetTextureColorMod(d.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(d.texture, 255);
  SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(sdl, d.texture, &d.src, nullptr);
  SDL_SetRenderTarget(sdl, nullptr);
  const size_t bytes = static_cast<size_t>(w) * h * 4;
  scaled[key] = ScaledCopy{t, bytes, sends};
  scaledBytes += bytes;
  return t;
}

// Stretches the frame just sent did not keep go.
void SdlRenderer::Impl::DropStretched() {
  for (auto it = scaled.begin(); it != scaled.end();) {
    if (it->second.usedAt < sends) {
      scaledBytes -= it->second.bytes;
      releasedSinceTrim += it->second.bytes;
      SDL_DestroyTexture(it->second.texture);
      it = scaled.erase(it);
    } else {
      ++it;
    }
  }
  stats.scaledBytes = scaledBytes;
  DropTurned(false);
}

// Where SDL's software renderer puts each pixel of a w x h copy drawn dw x dh (w, h: the whole
// pixels of that) at `angle` with `flip`: a probe whose pixels number themselves, drawn opaque
// and unblended into a clear target the way the copy is drawn, read back. A quarter turn is a
// pure rearrangement of pixels in SDL (it turns the source about the float rectangle's centre,
// then copies the result at the rectangle's whole-pixel corner plus an offset that depends on
// the sizes and the turn, odd sizes included); the probe finds that rearrangement and offset as
// SDL makes them instead of working them out again. Not ok when the read back is not a plain
// rearrangement of the source (then the copy keeps SDL's own turn).
TurnPlacement SdlRenderer::Impl::PlaceTurn(int w, int h, float dw, float dh, double angle, int flip) {
  TurnPlacement out;
  const TurnedKey key{0, 0, 0, w, h, dw, dh, angle, flip};
  if (auto it = placements.find(key); it != placements.end()) return it->second;
  constexpr size_t kMaxPlacements = 256;  // sizes and turns seen; each is 7 ints
  if (placements.size() >= kMaxPlacements) placements.clear();
  TurnPlacement& kept = placements[key];
  // Pixel values 1 .. w * h in the 24 colour bits; a copy that large is not turned by hand.
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h >= 0xffffff) return kept;
  const int margin = std::max(w, h) + 4, side = 2 * margin + std::max(w, h);
  SDL_Texture* probe = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, w, h);
  SDL_Texture* target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, side, side);
  std::vector<Uint32> px(static_cast<size_t>(std::max(w * h, side * side)));
  bool probed = false;
  if (probe && target) {
    for (int i = 0; i < w * h; ++i) px[static_cast<size_t>(i)] = static_cast<Uint32>(i + 1);
    SDL_SetTextureBlendMode(probe, SDL_BLENDMODE_NONE);
    if (SDL_UpdateTexture(probe, nullptr, px.data(), w * 4) == 0 && SDL_SetRenderTarget(sdl, target) == 0) {
      SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
      SDL_RenderClear(sdl);
      const SDL_FRect at{static_cast<float>(margin), static_cast<float>(margin), dw, dh};
      probed = SDL_RenderCopyExF(sdl, probe, nullptr, &at, angle, nullptr, static_cast<SDL_RendererFlip>(flip)) == 0 &&
              SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), side * 4) == 0;
      SDL_SetRenderTarget(sdl, nullptr);
    }
  }
  if (probe) SDL_DestroyTexture(probe);
  if (target) SDL_DestroyTexture(target);
  if (!probed) return kept;
  auto source = [&](int x, int y) { return static_cast<int>(px[static_cast<size_t>(y) * side + x] & 0xffffff) - 1; };
  int bx0 = side, by0 = side, bx1 = -1, by1 = -1;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (source(x, y) >= 0) bx0 = std::min(bx0, x), by0 = std::min(by0, y), bx1 = std::max(bx1, x), by1 = std::max(by1, y);
  const int tw = bx1 - bx0 + 1, th = by1 - by0 + 1;
  if (bx1 < 0 || static_cast<long long>(tw) * th != static_cast<long long>(w) * h) return kept;
  auto at = [&](int x, int y) { return source(bx0 + x, by0 + y); };
  const int s00 = at(0, 0);
  const int s10 = tw > 1 ? at(1, 0) : s00, s01 = th > 1 ? at(0, 1) : s00;
  if (s00 < 0 || s10 < 0 || s01 < 0) return kept;
  out.x0 = s00 % w;
  out.y0 = s00 / w;
  out.xx = s10 % w - out.x0;
  out.yx = s10 / w - out.y0;
  out.xy = s01 % w - out.x0;
  out.yy = s01 / w - out.y0;
  // Every pixel of the box must be its source pixel under that map: each source pixel once.
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      const int sx = out.x0 + out.xx * x + out.xy * y, sy = out.y0 + out.yx * x + out.yy * y;
      if (sx < 0 || sy < 0 || sx >= w || sy >= h || at(x, y) != sy * w + sx) return kept;
    }
  out.at = {bx0 - margin, by0 - margin, tw, th};
  out.ok = true;
  return kept = out;
}

// The copy turned once, when it is drawn at a quarter turn or mirrored, kept for this send;
// made now if there is none and `make`. Its pixels are those SDL turns at each draw: the
// stretch, or the copy's part of its texture in a format with alpha (SDL turns only 32-bit
// surfaces with alpha: others go through a scratch one first), rearranged as the probe found;
// drawn straight with the copy's tint and blending, as SDL draws its own turn. Null: SDL turns
// it (a scaled copy without a stretch, or an unblended tinted one, which SDL tints before it
// turns).
const TurnedCopy* SdlRenderer::Impl::Turned(const DrawCmd& d, SDL_Texture* stretchedCopy, bool make) {
  if (NeedsStretch(d) && !stretchedCopy) return nullptr;
  if (!d.blend && (d.r & d.g & d.b & d.a) != 255) return nullptr;
  const TurnedKey key{d.serial, d.src.x, d.src.y, d.src.w, d.src.h, d.dst.w, d.dst.h, d.angle, d.flip};
  if (auto it = turned.find(key); it != turned.end()) {
    it->second.usedAt = sends;
    return it->second.texture ? &it->second : nullptr;
  }
  if (!make) return nullptr;
  float scaleX = 1, scaleY = 1;
  SDL_RenderGetScale(sdl, &scaleX, &scaleY);
  SDL_Texture* source = stretchedCopy ? stretchedCopy : d.texture;
  const SDL_Rect part = stretchedCopy ? SDL_Rect{0, 0, static_cast<int>(d.dst.w), static_cast<int>(d.dst.h)} : d.src;
  TurnedCopy& c = turned[key];  // kept empty when it cannot be made: not tried again each frame
  c.usedAt = sends;
  if (scaleX != 1 || scaleY != 1) return nullptr;
  const TurnPlacement place = PlaceTurn(part.w, part.h, d.dst.w, d.dst.h, d.angle, d.flip);
  if (!place.ok) return nullptr;
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  if (SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr) != 0 || SDL_BITSPERPIXEL(format) != 32 ||
      SDL_PIXELLAYOUT(format) != SDL_PACKEDLAYOUT_8888 || !SDL_ISPIXELFORMAT_ALPHA(format))
    format = SDL_PIXELFORMAT_ARGB8888;
  // The source's pixels, read through a target of that format (copied unblended, untinted).
  std::vector<Uint32> from(static_cast<size_t>(part.w) * part.h), to(from.size());
  SDL_Texture* scratch = SDL_CreateTexture(sdl, format, SDL_TEXTUREACCESS_TARGET, part.w, part.h);
  bool read = false;
  if (scratch && SDL_SetRenderTarget(sdl, scratch) == 0) {
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    read = SDL_RenderCopy(sdl, source, &part, nullptr) == 0 &&
           SDL_RenderReadPixels(sdl, nullptr, format, from.data(), part.w * 4) == 0;
    SDL_SetRenderTarget(sdl, nullptr);
  }
  if (scratch) SDL_DestroyTexture(scratch);
  if (!read) return nullptr;
  for (int y = 0; y < place.at.h; ++y)
    for (int x = 0; x < place.at.w; ++x) {
      const int sx = place.x0 + place.xx * x + place.xy * y, sy = place.y0 + place.yx * x + place.yy * y;
      to[static_cast<size_t>(y) * place.at.w + x] = from[static_cast<size_t>(sy) * part.w + sx];
    }
  SDL_Texture* t = SDL_CreateTexture(sdl, format, SDL_TEXTUREACCESS_STATIC, place.at.w, place.at.h);
  if (!t || SDL_UpdateTexture(t, nullptr, to.data(), place.at.w * 4) != 0) {
    if (t) SDL_DestroyTexture(t);
    return nullptr;
  }
  c.texture = t;
  c.at = place.at;
  c.bytes = to.size() * 4;
  turnedBytes += c.bytes;
  stats.textureBytes += c.bytes;
  stats.turnedBytes = turnedBytes;
  stats.turned++;
  return &c;
}

// Turned copies the send just made did not keep go (all of them: `all`).
void SdlRenderer::Impl::DropTurned(bool all) {
  for (auto it = turned.begin(); it != turned.end();) {
    if (all || it->second.usedAt < sends) {
      turnedBytes -= it->second.bytes;
      stats.textureBytes -= it->second.bytes;
      releasedSinceTrim += it->second.bytes;
      if (it->second.texture) {
        SDL_DestroyTexture(it->second.texture);
        stats.turned--;
      }
      it = turned.erase(it);
    } else {
      ++it;
    }
  }
  stats.turnedBytes = turnedBytes;
}

}  // namespace ws
