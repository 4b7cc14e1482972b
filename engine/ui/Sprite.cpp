// Sprite descriptions and their natural sizes, read from file headers without decoding.
#include "engine/ui/Sprite.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>

#include "engine/Log.h"
#include "engine/Services.h"

namespace ws {
namespace {

std::mutex gCacheMutex;
// Sprites by (path under the asset folder, pixels per unit), for the folder in gCacheDir; emptied
// when the services' folder is another one (a new run or test, --assets).
std::map<std::pair<std::string, float>, Sprite>& SpriteCache() {
  static std::map<std::pair<std::string, float>, Sprite> cache;
  return cache;
}
std::string gCacheDir;

// The cache for `dir`; caller holds gCacheMutex.
std::map<std::pair<std::string, float>, Sprite>& CacheFor(const std::string& dir) {
  if (dir != gCacheDir) {
    SpriteCache().clear();
    gCacheDir = dir;
  }
  return SpriteCache();
}

// The natural size of an SVG from its <svg ...> tag: width and height (their leading number;
// units are not read), else the viewBox's last two numbers. Scanned by hand: three std::regex
// searches a file cost ~0.15 ms, and a first screen reads ~25 files.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// Moves past what `keep` accepts; false when that was nothing and `atLeastOne` is asked.
template <typename Keep>
bool Skip(std::string_view t, size_t* i, Keep keep, bool atLeastOne) {
  size_t from = *i;
  while (*i < t.size() && keep(t[*i])) ++*i;
  return !atLeastOne || *i > from;
}

bool SkipChar(std::string_view t, size_t* i, char c) {
  if (*i >= t.size() || t[*i] != c) return false;
  ++*i;
  return true;
}

// `name`, spaces, '=', spaces and an opening quote from `*i`; on success `*i` is past the quote.
bool SkipAttributeStart(std::string_view t, size_t* i, std::string_view name) {
  if (t.substr(*i, name.size()) != name) return false;
  *i += name.size();
  Skip(t, i, IsSpace, false);
  if (!SkipChar(t, i, '=')) return false;
  Skip(t, i, IsSpace, false);
  return SkipChar(t, i, '"');
}

// The first number of the first ` name="<number>` in the tag (a space before the name, so
// stroke-width is not width); false when there is none or it is not above 0.
bool ReadLength(std::string_view tag, std::string_view name, float* v) {
  for (size_t at = 0; at < tag.size(); ++at) {
    if (!IsSpace(tag[at])) continue;
    size_t i = at + 1;
    if (!SkipAttributeStart(tag, &i, name)) continue;
    size_t from = i;
    if (!Skip(tag, &i, IsNumberChar, true)) continue;
    *v = std::strtof(std::string(tag.substr(from, i - from)).c_str(), nullptr);
    return *v > 0;
  }
  return false;
}

// viewBox="x y w h" (spaces or commas between): w and h.
bool ReadViewBox(std::string_view tag, Vec2* out) {
  auto origin = [](char c) { return IsNumberChar(c) || c == '-'; };
  auto gap = [](char c) { return c == ' ' || c == ','; };
  for (size_t at = tag.find("viewBox"); at != std::string_view::npos; at = tag.find("viewBox", at + 1)) {
    size_t i = at;
    if (!SkipAttributeStart(tag, &i, "viewBox")) continue;
    Skip(tag, &i, IsSpace, false);
    if (!Skip(tag, &i, origin, true) || !Skip(tag, &i, gap, true) || !Skip(tag, &i, origin, true) ||
        !Skip(tag, &i, gap, true))
      continue;
    size_t w0 = i;
    if (!Skip(tag, &i, IsNumberChar, true)) continue;
    size_t w1 = i;
    if (!Skip(tag, &i, gap, true)) continue;
    size_t h0 = i;
    if (!Skip(tag, &i, IsNumberChar, true)) continue;
    *out = {std::strtof(std::string(tag.substr(w0, w1 - w0)).c_str(), nullptr),
            std::strtof(std::string(tag.substr(h0, i - h0)).c_str(), nullptr)};
    return out->x > 0 && out->y > 0;
  }
  return false;
}

bool ReadSvgSize(const std::string& text, Vec2* out) {
  const size_t open = text.find("<svg");
  if (open == std::string::npos) return false;
  const size_t close = text.find('>', open);
  if (close == std::string::npos) return false;
  const std::string_view tag(text.data() + open, close - open + 1);
  float w = 0, h = 0;
  if (ReadLength(tag, "width", &w) && ReadLength(tag, "height", &h)) {
    *out = {w, h};
    return true;
  }
  return ReadViewBox(tag, out);
}

bool ReadPngSize(const std::string& bytes, Vec2* out) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return false;
  auto be32 = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
  };
  *out = {static_cast<float>(be32(16)), static_cast<float>(be32(20))};
  return out->x > 0 && out->y > 0;
}

}  // namespace

const std::string& Sprites::AssetDir() { return Services::Current().AssetDir(); }

void Sprites::SetAssetDir(std::string dir) { Services::Current().SetAssetDir(std::move(dir)); }

Sprite Sprites::FromFile(const std::string& relativePath, float pixelsPerUnit) {
  // Templates ask for the same few files for every tile: read each header once.
  std::pair<std::string, float> key{relativePath, pixelsPerUnit};
  const std::string dir = AssetDir();
  {
    std::lock_guard<std::mutex> lock(gCacheMutex);
    auto& cache = CacheFor(dir);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
  }
  Sprite made = ReadSpriteFile(relativePath, pixelsPerUnit);
  std::lock_guard<std::mutex> lock(gCacheMutex);
  CacheFor(dir)[key] = made;
  return made;
}

Sprite Sprites::ReadSpriteFile(const std::string& relativePath, float pixelsPerUnit) {
  auto data = std::make_shared<SpriteData>();
  data->kind = SpriteData::Kind::File;
  data->path = relativePath;
  data->name = relativePath;
  data->pixelsPerUnit = pixelsPerUnit;
  std::ifstream in(AssetDir() + "/" + relativePath, std::ios::binary);
  std::ostringstream buf;
  if (in) buf << in.rdbuf();
  std::string bytes = buf.str();
  Vec2 size;
  bool ok = relativePath.ends_with(".svg") ? ReadSvgSize(bytes, &size) : ReadPngSize(bytes, &size);
  if (!ok) {
    Log::Error("sprite " + relativePath + ": missing or unreadable under " + AssetDir() +
               "; drawing a placeholder instead");
    data->kind = SpriteData::Kind::SolidRect;
    data->pixelSize = {64, 64};
    return data;
  }
  data->pixelSize = size;
  return data;
}

Sprite Sprites::FromPixels(int width, int height, std::vector<uint8_t> rgba, float pixelsPerUnit) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Log::Error("sprite: " + std::to_string(rgba.size()) + " bytes are not " + std::to_string(width) + "x" +
               std::to_string(height) + " RGBA pixels");
    return nullptr;
  }
  static std::atomic<uint64_t> nextId{1};
  auto d = std::make_shared<SpriteData>();
  d->kind = SpriteData::Kind::Pixels;
  d->pixelSize = {static_cast<float>(width), static_cast<float>(height)};
  d->pixelsPerUnit = pixelsPerUnit;
  d->pixels = std::make_shared<const std::vector<uint8_t>>(std::move(rgba));
  d->pixelsId = nextId++;
  d->name = "pixels";
  return d;
}

Sprite Sprites::Solid(Vec2 pixelSize, float pixelsPerUnit) {
  auto d = std::make_shared<SpriteData>();
  d->kind = SpriteData::Kind::SolidRect;
  d->pixelSize = pixelSize;
  d->pixelsPerUnit = pixelsPerUnit;
  d->name = "solid";
  return d;
}

Sprite Sprites::Rounded(Vec2 pixelSize, float cornerRadius, float pixelsPerUnit) {
  auto d = std::make_shared<SpriteData>();
  d->kind = SpriteData::Kind::RoundedRect;
  d->pixelSize = pixelSize;
  d->cornerRadius = cornerRadius;
  d->pixelsPerUnit = pixelsPerUnit;
  d->name = "rounded";
  return d;
}

Sprite Sprites::Circle(float diameterPixels, float pixelsPerUnit) {
  auto d = std::make_shared<SpriteData>();
  d->kind = SpriteData::Kind::Circle;
  d->pixelSize = {diameterPixels, diameterPixels};
  d->pixelsPerUnit = pixelsPerUnit;
  d->name = "circle";
  return d;
}

}  // namespace ws
