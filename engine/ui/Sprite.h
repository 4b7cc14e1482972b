// Sprites: images the renderer can draw. A sprite comes from an SVG or PNG file under the asset
// folder (rasterised by the renderer at the size it is drawn, so vector art stays crisp at any
// window size), is a plain shape drawn in code (solid rectangle, rounded rectangle, circle), or
// holds its own RGBA pixels (a captured frame, FrameRenderer::CaptureFrame).
// Sprites are shared, immutable descriptions; the renderer owns the textures made from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace ws {

struct SpriteData {
  enum class Kind { File, SolidRect, RoundedRect, Circle, Pixels } kind = Kind::SolidRect;
  std::string path;           // relative to the asset folder, for Kind::File
  Vec2 pixelSize{100, 100};   // natural size in pixels (from the file, or given)
  float pixelsPerUnit = 100;  // world units = pixels / pixelsPerUnit
  float cornerRadius = 0;     // in natural pixels, for RoundedRect
  // Nine-slice borders in natural pixels (left, bottom, right, top); zero means none.
  float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
  std::string name;           // for inline sprite tags and diagnostics
  // Kind::Pixels: pixelSize.x * pixelSize.y RGBA bytes, rows from the top, and an id unique in
  // the run that the renderer keys its texture by.
  std::shared_ptr<const std::vector<uint8_t>> pixels;
  uint64_t pixelsId = 0;

  Vec2 WorldSize() const { return pixelSize / pixelsPerUnit; }
};
using Sprite = std::shared_ptr<const SpriteData>;

struct Sprites {
  // Loads the natural size from the file header (SVG width/height or viewBox, PNG IHDR). A
  // missing or unreadable file logs an error and returns a magenta placeholder rectangle of
  // the same name, so a broken asset shows instead of crashing.
  // Sprites are cached by path and scale; a file is read once per run.
  static Sprite FromFile(const std::string& relativePath, float pixelsPerUnit = 100);
  static Sprite Solid(Vec2 pixelSize = {100, 100}, float pixelsPerUnit = 100);
  static Sprite Rounded(Vec2 pixelSize, float cornerRadius, float pixelsPerUnit = 100);
  static Sprite Circle(float diameterPixels, float pixelsPerUnit = 100);
  // A sprite over `rgba` (width * height * 4 bytes, rows from the top). A buffer of the wrong
  // size, or an empty size, logs an error and returns nullptr.
  static Sprite FromPixels(int width, int height, std::vector<uint8_t> rgba, float pixelsPerUnit = 100);
  // The asset folder of the current services (default: the build's source assets; --assets or
  // WELLSPRING_ASSETS override). Forwards to Services::AssetDir.
  static const std::string& AssetDir();
  static void SetAssetDir(std::string dir);

 private:
  static Sprite ReadSpriteFile(const std::string& relativePath, float pixelsPerUnit);
};

}  // namespace ws
