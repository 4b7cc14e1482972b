// Sprite descriptions and their natural sizes, read from file headers without decoding.
#include "engine/ui/Sprite.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>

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

bool ReadSvgSize(const std::string& text, Vec2* out) {
  std::smatch m;
  static const std::regex svgTag("<svg[^>]*>");
  if (!std::regex_search(text, m, svgTag)) return false;
  std::string tag = m.str();
  auto attr = [&](const char* name, float* v) {
    std::regex re(std::string("\\s") + name + "\\s*=\\s*\"([0-9.]+)");
    std::smatch a;
    if (!std::regex_search(tag, a, re)) return false;
    *v = std::strtof(a[1].str().c_str(), nullptr);
    return *v > 0;
  };
  float w = 0, h = 0;
  if (attr("width", &w) && attr("height", &h)) {
    *out = {w, h};
    return true;
  }
  static const std::regex viewBox("viewBox\\s*=\\s*\"\\s*[-0-9.]+[ ,]+[-0-9.]+[ ,]+([0-9.]+)[ ,]+([0-9.]+)");
  std::smatch vb;
  if (std::regex_search(tag, vb, viewBox)) {
    *out = {std::strtof(vb[1].str().c_str(), nullptr), std::strtof(vb[2].str().c_str(), nullptr)};
    return out->x > 0 && out->y > 0;
  }
  return false;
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
