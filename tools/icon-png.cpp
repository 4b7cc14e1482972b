// icon-png: rasterises the game's SVG icon into the square PNGs of a desktop icon theme, as a
// build step (the install takes them from the build folder). It uses SDL2_image, the rasteriser
// the game draws its art with, so the menu shows the same picture the game does.
//
//   icon-png SVG OUTDIR NAME SIZE...   writes OUTDIR/<size>x<size>/apps/NAME.png for each size
//
// Exits 1 naming the file when the SVG cannot be read or a PNG cannot be written.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: icon-png SVG OUTDIR NAME SIZE...\n");
    return 2;
  }
  const std::string svg = argv[1];
  const std::filesystem::path out = argv[2];
  const std::string name = argv[3];
  for (int i = 4; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 4096) {
      std::fprintf(stderr, "icon-png: size %s is not 1 to 4096\n", argv[i]);
      return 2;
    }
    SDL_RWops* in = SDL_RWFromFile(svg.c_str(), "rb");
    SDL_Surface* picture = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
    if (in) SDL_RWclose(in);
    if (!picture) {
      std::fprintf(stderr, "icon-png: cannot read %s (%s)\n", svg.c_str(), SDL_GetError());
      return 1;
    }
    const std::filesystem::path folder = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string png = (folder / (name + ".png")).string();
    const bool saved = IMG_SavePNG(picture, png.c_str()) == 0;
    SDL_FreeSurface(picture);
    if (!saved) {
      std::fprintf(stderr, "icon-png: cannot write %s (%s)\n", png.c_str(), SDL_GetError());
      return 1;
    }
  }
  return 0;
}
