// A file sprite's natural size, read from the file's header: the SVG tag's width and height,
// its viewBox, a PNG's header, and what is not a size.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/ui/Sprite.h"
#include "support/TestServices.h"

namespace ws {
namespace {

// Writes small SVG and PNG files into the test data directory, loads each with Sprites::FromFile
// and compares the sprite's kind and pixelSize with what the header says. A file that gives no
// usable size still yields a sprite, but of kind SolidRect instead of File. The asset directory
// has to be set before a load, because files are asked for by bare name.
struct SizeCase {
  const char* what;
  const char* text;
  float w, h;  // 0 x 0: no size, the 64 x 64 placeholder
};

TEST(spriteSize, SvgSizeComesFromTheSvgTagAlone) {
  const SizeCase cases[] = {
      {"width and height", R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80"></svg>)", 120, 80},
      {"after an XML declaration and a comment", "<?xml version=\"1.0\"?>\n<!-- art -->\n<svg\n\twidth=\"12.5\"\n height = \"7\">", 12.5f, 7},
      {"units are not read", R"(<svg width="100px" height="50mm">)", 100, 50},
      {"stroke-width is not the width", R"(<svg stroke-width="3" width="40" height="30">)", 40, 30},
      {"only the first width counts", R"(<svg width="40" height="30" width="99">)", 40, 30},
      {"viewBox when there is no width", R"(<svg viewBox="0 0 256 128">)", 256, 128},
      {"viewBox with commas and a negative origin", R"(<svg viewBox = " -10,-5 , 30,20">)", 30, 20},
      {"viewBox when the width is not a number", R"(<svg width="auto" height="10" viewBox="0 0 64 32">)", 64, 32},
      {"viewBox when the width is 0", R"(<svg width="0" height="10" viewBox="0 0 64 32">)", 64, 32},
      {"a later tag's size is not the picture's", R"(<svg viewBox="0 0 9 9"><rect width="500" height="500"/></svg>)", 9, 9},
      {"a negative viewBox size", R"(<svg viewBox="0 0 -5 10">)", 0, 0},
      {"a viewBox of three numbers", R"(<svg viewBox="0 0 5">)", 0, 0},
      {"no size at all", R"(<svg xmlns="http://www.w3.org/2000/svg"><g/></svg>)", 0, 0},
      {"an unclosed tag", R"(<svg width="10" height="10")", 0, 0},
      {"no svg tag", R"(<html width="10" height="10">)", 0, 0},
      {"an empty file", "", 0, 0},
  };
  Sprites::SetAssetDir(TestDataDir().string());
  int n = 0;
  // Each case gets a file name of its own, so no case overwrites another's file.
  for (const SizeCase& c : cases) {
    const std::string name = "case" + std::to_string(n++) + ".svg";
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before FromFile reads it. Binary mode keeps the newlines as written.
    std::ofstream(TestDataDir() / name, std::ios::binary) << c.text;
    Sprite s = Sprites::FromFile(name);
    ASSERT_TRUE(s) << c.what;
    // A width of 0 in the table marks a case without a size: the sprite is still not null, and
    // only its kind is checked.
    if (c.w == 0) {
      EXPECT_EQ(s->kind, SpriteData::Kind::SolidRect) << c.what;
      continue;
    }
    EXPECT_EQ(s->kind, SpriteData::Kind::File) << c.what;
    EXPECT_FLOAT_EQ(s->pixelSize.x, c.w) << c.what;
    EXPECT_FLOAT_EQ(s->pixelSize.y, c.h) << c.what;
  }
}

TEST(spriteSize, PngSizeComesFromItsHeader) {
  Sprites::SetAssetDir(TestDataDir().string());
  // Signature, IHDR length and type, then width 300 and height 2 (big-endian).
  const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                  0,    0,   1,   44,  0,    0,    0,    2,    8, 2, 0, 0,  0};
  std::ofstream(TestDataDir() / "wide.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(header), sizeof header);
  Sprite s = Sprites::FromFile("wide.png");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->kind, SpriteData::Kind::File);
  // The four width bytes 0, 0, 1, 44 read high byte first: 1 * 256 + 44 = 300.
  EXPECT_FLOAT_EQ(s->pixelSize.x, 300);
  EXPECT_FLOAT_EQ(s->pixelSize.y, 2);
  // Four bytes only, half of the PNG signature, so there is no width or height to read.
  std::ofstream(TestDataDir() / "short.png", std::ios::binary) << "\x89PNG";
  EXPECT_EQ(Sprites::FromFile("short.png")->kind, SpriteData::Kind::SolidRect);
}

}  // namespace
}  // namespace ws
