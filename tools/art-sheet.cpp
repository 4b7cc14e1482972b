// art-sheet: renders every SVG under the art folder into one contact-sheet PNG for designers.
//
// The sheet has three parts: each file at full size on a checkerboard (so transparency shows),
// the tile pieces at 48 px (the size a crowded board draws them), and a small assembled board
// (valve to goal, water running) that shows whether pipe ends and water overlays join across
// tiles and survive turning. It rasterises with SDL2_image, the same rasteriser the game uses,
// so what the sheet shows is what the game shows.
//
// With --skin DIR (repeatable) the sheet shows pipe skins instead, one row each: the skin's four
// pictures (icon_empty, icon, face_empty, face) and the assembled board dressed in the skin's
// pieces, the shared slot, face and board plane coming from --art. A skin folder holds the
// pieces under the names of assets/art (pipe_straight.svg, water_curve.svg, ...); brass's
// pieces are assets/art itself.
//
//   g++ -std=c++20 -O2 tools/art-sheet.cpp -o build/art-sheet $(pkg-config --cflags --libs sdl2 SDL2_image SDL2_ttf)
//   build/art-sheet [--art assets/art] [--out art-sheet.png] [--size 128]
//   build/art-sheet --skin assets/art/skins/copper --skin assets/art/skins/glass --out skins.png
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string art = "assets/art";
  std::string out = "art-sheet.png";
  int size = 128;
  std::vector<std::string> skins;
};

constexpr int kPad = 16;
constexpr int kLabel = 22;
constexpr int kColumns = 6;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Rasterises a file at w x h; 0 x 0 means the file's own width and height, which is how large
// pieces such as the background are measured before they are fitted into a sheet cell.
SDL_Surface* Rasterise(const std::string& path, int w, int h) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

SDL_Texture* Texture(SDL_Renderer* r, SDL_Surface* s) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

void Checker(SDL_Renderer* r, SDL_Rect area) {
  for (int y = 0; y < area.h; y += 16)
    for (int x = 0; x < area.w; x += 16) {
      bool dark = ((x / 16) + (y / 16)) % 2;
      SDL_SetRenderDrawColor(r, dark ? 0x9a : 0xc4, dark ? 0xa4 : 0xcc, dark ? 0xae : 0xd4, 255);
      SDL_Rect c{area.x + x, area.y + y, std::min(16, area.w - x), std::min(16, area.h - y)};
      SDL_RenderFillRect(r, &c);
    }
}

// Writes a label; a name wider than `fit` pixels is written in the small font instead.
void Label(SDL_Renderer* r, TTF_Font* font, TTF_Font* smallFont, const std::string& text, int x, int y, int fit = 1 << 20) {
  int w = 0;
  if (font && TTF_SizeUTF8(font, text.c_str(), &w, nullptr) == 0 && w > fit) font = smallFont;
  if (!font) return;
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{0xea, 0xfc, 0xff, 255});
  if (!s) return;
  SDL_Texture* t = Texture(r, s);
  SDL_Rect dst{x, y, s->w, s->h};
  SDL_RenderCopy(r, t, nullptr, &dst);
  SDL_DestroyTexture(t);
  SDL_FreeSurface(s);
}

// Draws one file fitted into a size x size box, keeping its aspect ratio.
void DrawFitted(SDL_Renderer* r, const std::string& path, SDL_Rect box) {
  SDL_Surface* natural = Rasterise(path, 0, 0);
  if (!natural) {
    std::fprintf(stderr, "art-sheet: %s did not rasterise (%s); its box stays empty\n", path.c_str(), IMG_GetError());
    return;
  }
  double k = std::min(double(box.w) / natural->w, double(box.h) / natural->h);
  int w = std::max(1, int(natural->w * k)), h = std::max(1, int(natural->h * k));
  SDL_FreeSurface(natural);
  SDL_Surface* s = Rasterise(path, w, h);
  if (!s) return;
  SDL_Texture* t = Texture(r, s);
  SDL_Rect dst{box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h};
  SDL_RenderCopy(r, t, nullptr, &dst);
  SDL_DestroyTexture(t);
  SDL_FreeSurface(s);
}

// A tile of the assembled board: its kind's art, the game angle (degrees, negative turns
// clockwise) and which water overlays are running.
struct Placed {
  int row, col;
  std::string body;
  int angle;
  std::vector<std::string> water;
};

class Board {
 public:
  // `pipes` is the folder of the pipe pieces (a skin); the slot, face and plane come from `art`.
  Board(SDL_Renderer* r, std::string art, int cell, std::string pipes = "")
      : r_(r), art_(std::move(art)), pipes_(pipes.empty() ? art_ : std::move(pipes)), cell_(cell) {}
  ~Board() {
    for (auto& [k, t] : cache_)
      if (t) SDL_DestroyTexture(t);
  }

  void Draw(int x0, int y0, int rows, int cols, const std::vector<Placed>& tiles) {
    int margin = cell_ / 4;
    Piece("board_plane.svg", {x0, y0, cols * cell_ + 2 * margin, rows * cell_ + 2 * margin}, 0);
    for (int row = 0; row < rows; ++row)
      for (int col = 0; col < cols; ++col) Piece("cell_dark.svg", At(x0 + margin, y0 + margin, row, col), 0);
    for (const Placed& p : tiles) {
      SDL_Rect at = At(x0 + margin, y0 + margin, p.row, p.col);
      Piece("tile_face.svg", at, p.angle);
      Piece(p.body, at, p.angle);
      for (const std::string& w : p.water) Piece(w, at, p.angle);
    }
  }

 private:
  SDL_Rect At(int x0, int y0, int row, int col) const { return {x0 + col * cell_, y0 + row * cell_, cell_, cell_}; }

  void Piece(const std::string& file, SDL_Rect dst, int gameAngle) {
    std::string key = file + "@" + std::to_string(dst.w) + "x" + std::to_string(dst.h);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
      bool shared = file == "board_plane.svg" || file == "cell_dark.svg" || file == "tile_face.svg";
      SDL_Surface* s = Rasterise((shared ? art_ : pipes_) + "/" + file, dst.w, dst.h);
      if (!s) std::fprintf(stderr, "art-sheet: %s did not rasterise (%s); the board leaves it out\n", file.c_str(), IMG_GetError());
      it = cache_.emplace(key, s ? Texture(r_, s) : nullptr).first;  // a miss is remembered, so it is told once
      SDL_FreeSurface(s);
    }
    if (!it->second) return;
    // SDL turns clockwise for positive angles; the game turns clockwise for negative ones.
    SDL_RenderCopyEx(r_, it->second, nullptr, &dst, -gameAngle, nullptr, SDL_FLIP_NONE);
  }

  SDL_Renderer* r_;
  std::string art_, pipes_;
  int cell_;
  std::map<std::string, SDL_Texture*> cache_;
};

// Valve, straight, curve, cross (vertical channel), curve, double curve (second channel),
// curve, goal: every opening on the path meets its neighbour's, and the spare tiles show the
// other pieces at other angles.
std::vector<Placed> DemoBoard() {
  return {
      {0, 0, "valve.svg", 0, {"water_valve.svg"}},
      {0, 1, "pipe_straight.svg", 0, {"water_straight.svg"}},
      {0, 2, "pipe_curve.svg", -90, {"water_curve.svg"}},
      {1, 2, "pipe_cross.svg", 0, {"water_cross_v.svg"}},
      {2, 2, "pipe_curve.svg", 90, {"water_curve.svg"}},
      {2, 3, "pipe_double_curve.svg", -90, {"water_double_curve_b.svg"}},
      {3, 3, "pipe_curve.svg", 90, {"water_curve.svg"}},
      {3, 4, "goal.svg", 0, {"goal_fill.svg", "water_goal.svg"}},
      {1, 0, "pipe_straight.svg", -90, {}},
      {1, 1, "pipe_double_curve.svg", 0, {}},
      {2, 0, "pipe_curve.svg", 180, {}},
      {0, 4, "pipe_cross.svg", 0, {}},
      {1, 4, "pipe_curve.svg", 0, {}},
      {2, 4, "goal.svg", -90, {}},
  };
}

bool IsTilePiece(const std::string& name) {
  return name != "background.svg" && name != "board_plane.svg" && name != "icon.svg";
}

// The command line on CLI11 (header-only, so the one-line g++ build above still works).
bool Parse(int argc, char** argv, Options* o) {
  CLI::App app("Renders every SVG of the art folder into one contact-sheet PNG.", "art-sheet");
  app.add_option("--art", o->art, "the art folder (default assets/art)")->type_name("DIR");
  app.add_option("--out", o->out, "the PNG written (default art-sheet.png)")->type_name("FILE.png");
  app.add_option("--skin", o->skins, "a pipe skin's folder: draws its pictures and an assembled board (repeatable)")->type_name("DIR");
  app.add_option("--size", o->size, "the full-size cell in pixels; below 32 draws at 32 (default 128)")->type_name("PIXELS");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    std::exit(0);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "art-sheet: %s\nusage: art-sheet [--art DIR] [--out FILE.png] [--size PIXELS] [--skin DIR]...\n", e.what());
    return false;
  }
  o->size = std::max(32, o->size);
  return true;
}

int Save(SDL_Surface* sheet, const std::string& out, const std::string& what) {
  if (IMG_SavePNG(sheet, out.c_str()) != 0) {
    std::fprintf(stderr, "art-sheet: cannot write %s (%s)\n", out.c_str(), IMG_GetError());
    return 1;
  }
  std::printf("art-sheet: %s drawn into %s (%dx%d)\n", what.c_str(), out.c_str(), sheet->w, sheet->h);
  return 0;
}

// One row per skin: its four pictures on a checkerboard, then the assembled board in its pieces.
int SkinSheet(const Options& opt) {
  static const char* kPictures[] = {"icon_empty.svg", "icon.svg", "face_empty.svg", "face.svg"};
  const int box = opt.size, step = box + kPad;
  const int boardCell = std::max(48, box / 2);
  const int boardW = 5 * boardCell + boardCell / 2, boardH = 4 * boardCell + boardCell / 2;
  const int rowH = kLabel + std::max(box + kLabel, boardH) + kPad;
  const int width = kPad + 4 * step + boardW + kPad;
  const int height = kPad + int(opt.skins.size()) * rowH;
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* r = sheet ? SDL_CreateSoftwareRenderer(sheet) : nullptr;
  if (!r) {
    std::fprintf(stderr, "art-sheet: cannot make a %dx%d drawing surface (%s)\n", width, height, SDL_GetError());
    return 1;
  }
  TTF_Font* font = TTF_Init() == 0 ? TTF_OpenFont(kFont, 13) : nullptr;
  TTF_Font* smallFont = font ? TTF_OpenFont(kFont, 10) : nullptr;
  SDL_SetRenderDrawColor(r, 0x0c, 0x33, 0x50, 255);
  SDL_RenderClear(r);
  int y = kPad;
  for (const std::string& dir : opt.skins) {
    Label(r, font, smallFont, dir, kPad, y);
    for (int i = 0; i < 4; ++i) {
      SDL_Rect area{kPad + i * step, y + kLabel, box, box};
      Checker(r, area);
      if (fs::exists(dir + "/" + kPictures[i])) DrawFitted(r, dir + "/" + kPictures[i], area);
      Label(r, font, smallFont, kPictures[i], area.x, area.y + box + 3, box + kPad - 2);
    }
    Board board(r, opt.art, boardCell, dir);
    board.Draw(kPad + 4 * step, y + kLabel, 4, 5, DemoBoard());
    y += rowH;
  }
  SDL_RenderPresent(r);
  int rc = Save(sheet, opt.out, std::to_string(opt.skins.size()) + " skins");
  if (smallFont) TTF_CloseFont(smallFont);
  if (font) TTF_CloseFont(font);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(sheet);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!Parse(argc, argv, &opt)) return 2;
  if (!opt.skins.empty()) return SkinSheet(opt);
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(opt.art, ec))
    if (e.path().extension() == ".svg") files.push_back(e.path().filename().string());
  if (ec || files.empty()) {
    std::fprintf(stderr, "art-sheet: no SVG files in %s; nothing to draw\n", opt.art.c_str());
    return 1;
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> tiles;
  std::copy_if(files.begin(), files.end(), std::back_inserter(tiles), IsTilePiece);

  const int box = opt.size, step = box + kPad;
  const int small = 48, smallStep = small + kPad / 2;
  const int boardCell = std::max(64, box * 3 / 4);
  const int fullRows = (int(files.size()) + kColumns - 1) / kColumns;
  const int smallPerRow = (kColumns * step - kPad) / smallStep;
  const int smallRows = (int(tiles.size()) + smallPerRow - 1) / smallPerRow;
  const int width = kPad + kColumns * step;
  const int boardTop = kPad + fullRows * (step + kLabel) + kLabel + smallRows * smallStep + kPad + kLabel;
  const int height = boardTop + 4 * boardCell + boardCell / 2 + kPad;

  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* r = sheet ? SDL_CreateSoftwareRenderer(sheet) : nullptr;
  if (!r) {
    std::fprintf(stderr, "art-sheet: cannot make a %dx%d drawing surface (%s)\n", width, height, SDL_GetError());
    return 1;
  }
  TTF_Font* font = TTF_Init() == 0 ? TTF_OpenFont(kFont, 13) : nullptr;
  TTF_Font* smallFont = font ? TTF_OpenFont(kFont, 10) : nullptr;
  if (!font) std::fprintf(stderr, "art-sheet: no font at %s; drawing without labels\n", kFont);

  SDL_SetRenderDrawColor(r, 0x0c, 0x33, 0x50, 255);
  SDL_RenderClear(r);

  int y = kPad;
  for (size_t i = 0; i < files.size(); ++i) {
    int x = kPad + int(i % kColumns) * step, row = int(i / kColumns);
    SDL_Rect area{x, y + row * (step + kLabel), box, box};
    Checker(r, area);
    DrawFitted(r, opt.art + "/" + files[i], area);
    Label(r, font, smallFont, files[i], x, area.y + box + 3, box + kPad - 2);
  }
  y += fullRows * (step + kLabel);

  Label(r, font, smallFont, "tile pieces at 48 px", kPad, y);
  y += kLabel;
  for (size_t i = 0; i < tiles.size(); ++i) {
    SDL_Rect area{kPad + int(i % smallPerRow) * smallStep, y + int(i / smallPerRow) * smallStep, small, small};
    SDL_SetRenderDrawColor(r, 0x17, 0x40, 0x5a, 255);
    SDL_RenderFillRect(r, &area);
    DrawFitted(r, opt.art + "/" + tiles[i], area);
  }
  y += smallRows * smallStep + kPad;

  Label(r, font, smallFont, "assembled: valve to goal with water running; spare tiles turned", kPad, y);
  {
    Board board(r, opt.art, boardCell);
    board.Draw(kPad, boardTop, 4, 5, DemoBoard());
  }

  SDL_RenderPresent(r);
  int rc = Save(sheet, opt.out, std::to_string(files.size()) + " files");
  if (smallFont) TTF_CloseFont(smallFont);
  if (font) TTF_CloseFont(font);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(sheet);
  return rc;
}
