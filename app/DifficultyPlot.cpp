// The difficulty plot: drawn pixel by pixel on an SDL surface (points, lines, rectangles) with
// the game's default font for the labels; no renderer or window is needed.
#include "app/DifficultyPlot.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/render/DrawingLibraries.h"
#include "engine/render/RendererImpl.h"

namespace ws {
namespace {

// Charts each level's measure against its number and saves the chart as a PNG. DrawDifficultyPlot
// takes the axis scales from the largest number and measure, then paints one Picture from back to
// front: grid, axes, joining lines, point squares, titles and legend. Later drawing covers earlier
// drawing, so that order matters. Picture owns the surface and Lettering owns the fonts, while
// Save writes the result at the end. An empty returned text means success; otherwise it says why
// there is no plot.
constexpr int kWidth = 1800, kHeight = 720;
constexpr int kLeft = 80, kRight = 230, kTop = 60, kBottom = 70;  // margins around the plot area

struct Rgb {
  Uint8 r, g, b;
};
constexpr Rgb kPaper{250, 250, 247}, kInk{30, 34, 40}, kGrid{222, 224, 226}, kLine{170, 178, 190};

// Board sizes are marked by colour, in bands of cells (rows x columns), small to large.
struct SizeBand {
  int maxCells;
  const char* label;
  Rgb colour;
};
// Kept in ascending order of maxCells, because BandOf takes the first band that fits. The huge
// last limit catches the remaining sizes.
constexpr SizeBand kBands[] = {
    {12, "up to 12 cells (3x3, 4x3)", {120, 190, 90}},
    {25, "13 to 25 cells (to 5x5)", {60, 160, 170}},
    {42, "26 to 42 cells (to 7x6)", {70, 110, 200}},
    {56, "43 to 56 cells (to 8x7)", {140, 80, 190}},
    {63, "57 to 63 cells (9x7)", {210, 90, 60}},
    {70, "64 to 70 cells (10x7)", {200, 40, 60}},
    {1 << 30, "more than 70 cells", {20, 20, 20}},
};

// A 7x6 board has 42 cells and still falls in the third band; 43 cells go to the fourth. The
// result refers into kBands itself, which lets the legend compare addresses.
const SizeBand& BandOf(int cells) {
  for (const SizeBand& band : kBands)
    if (cells <= band.maxCells) return band;
  return kBands[std::size(kBands) - 1];
}

class Picture {
 public:
  // The surface is null when SDL cannot allocate it, so ok() has to be checked before Fill, which
  // reads its format.
  Picture() : surface_(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface) {}
  bool ok() const { return surface_ != nullptr; }
  SDL_Surface* Surface() { return surface_.get(); }

  // SDL_FillRect overwrites without blending and clips to the surface, so a shape reaching past
  // the edge is cut off.
  void Fill(int x, int y, int w, int h, Rgb c) {
    SDL_Rect rect{x, y, w, h};
    SDL_FillRect(surface_.get(), &rect, SDL_MapRGBA(surface_->format, c.r, c.g, c.b, 255));
  }
  // A one-pixel line, stepped along its longer axis.
  void Line(double x0, double y0, double x1, double y1, Rgb c) {
    // The extra step makes each move shorter than a pixel, leaving no gaps, and keeps the divisor
    // above zero when both ends coincide.
    const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      Fill(static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)), 1, 1, c);
    }
  }

 private:
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface_;
};

// Labels in the game's default face; without SDL_ttf the plot is drawn without them.
class Lettering {
 public:
  Lettering() : ready_(Ttf().init() == 0) {}
  ~Lettering() {
    // Fonts have to be closed before the library is shut down.
    for (TTF_Font* font : fonts_)
      if (font) Ttf().closeFont(font);
    if (ready_) Ttf().quit();
  }
  bool ready() const { return ready_; }

  // Draws `text` with its anchor point at (x, y): ax, ay 0 left/top, 0.5 centre, 1 right/bottom.
  void Draw(Picture& picture, const std::string& text, int px, int x, int y, double ax, double ay, Rgb c, bool vertical = false) {
    TTF_Font* font = Font(px);
    if (!font) return;
    SDL_Surface* label = Ttf().renderUtf8Blended(font, text.c_str(), SDL_Color{c.r, c.g, c.b, 255});
    if (!label) return;
    SDL_Surface* drawn = vertical ? Turned(label) : label;
    // A label 40 pixels wide with ax 0.5 starts 20 pixels left of x.
    SDL_Rect at{x - static_cast<int>(drawn->w * ax), y - static_cast<int>(drawn->h * ay), drawn->w, drawn->h};
    SDL_BlitSurface(drawn, nullptr, picture.Surface(), &at);
    // Turned returns the label itself when it fails, so this test prevents freeing it twice; the
    // title is then drawn level.
    if (drawn != label) SDL_FreeSurface(drawn);
    SDL_FreeSurface(label);
  }

 private:
  TTF_Font* Font(int px) {
    if (!ready_) return nullptr;
    const size_t slot = static_cast<size_t>(px);
    // Fonts are cached by pixel size, with the size as the index, so each size is loaded once. A
    // failed load leaves null and is tried again at the next call.
    if (fonts_.size() <= slot) fonts_.resize(slot + 1, nullptr);
    if (!fonts_[slot]) {
      SDL_RWops* rw = SDL_RWFromFile(render_detail::DefaultFontPath(false).c_str(), "rb");
      // The 1 hands the stream to SDL_ttf, which closes it along with the font.
      if (rw) fonts_[slot] = Ttf().openFontRw(rw, 1, px);
    }
    return fonts_[slot];
  }
  // The label a quarter turn counter-clockwise, for the upright axis title.
  static SDL_Surface* Turned(SDL_Surface* label) {
    // The copy below moves whole 32-bit pixels, so the label is first brought to a format of that
    // size.
    SDL_Surface* in = SDL_ConvertSurfaceFormat(label, SDL_PIXELFORMAT_RGBA32, 0);
    if (!in) return label;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, in->h, in->w, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) {
      SDL_FreeSurface(in);
      return label;
    }
    for (int y = 0; y < in->h; ++y)
      for (int x = 0; x < in->w; ++x) {
        // Pitch is in bytes and may include padding, hence the division by 4 to step in pixels.
        const auto* from = static_cast<const Uint32*>(in->pixels) + y * (in->pitch / 4) + x;
        // Column x becomes row w - 1 - x: in a label 100 wide, the left edge lands in row 99, so
        // the text reads upwards.
        auto* to = static_cast<Uint32*>(out->pixels) + (in->w - 1 - x) * (out->pitch / 4) + y;
        *to = *from;
      }
    SDL_FreeSurface(in);
    return out;
  }

  bool ready_;
  std::vector<TTF_Font*> fonts_;
};

// A tick step of 1, 2 or 5 times a power of ten that gives about `wanted` ticks over `span`.
double NiceStep(double span, int wanted) {
  // For a span of 437 and 8 ticks, raw is about 54.6 and power 10; 10, 20 and 50 are too small, so
  // the step is 100. The lower bound keeps log10 away from zero.
  const double raw = span / std::max(1, wanted);
  const double power = std::pow(10.0, std::floor(std::log10(std::max(raw, 1e-9))));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * power) return m * power;
  return 10 * power;
}

std::string Number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

bool Save(SDL_Surface* surface, const std::filesystem::path& out) {
  std::error_code ec;
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
  // Written beside the target, plot.png as .plot.png.writing, and then renamed, so a failed write
  // leaves an earlier picture untouched.
  std::filesystem::path temporary = out.parent_path() / ("." + out.filename().string() + ".writing");
  if (Img().savePng(surface, temporary.string().c_str()) != 0) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  std::filesystem::rename(temporary, out, ec);
  if (!ec) return true;
  std::filesystem::remove(temporary, ec);  // its own result must not hide the failed rename
  return false;
}

}  // namespace

std::string DrawDifficultyPlot(const std::vector<PlotPoint>& points, const std::string& out) {
  if (points.empty()) return "no solvable level to plot";
  Picture picture;
  if (!picture.ok()) return "no memory for a " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + " picture";
  Lettering text;
  picture.Fill(0, 0, kWidth, kHeight, kPaper);
  const int plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  int lastNumber = 1;
  // Starting at 1 keeps yMax above zero even when every measure is 0.
  double highest = 1;
  for (const PlotPoint& p : points) {
    lastNumber = std::max(lastNumber, p.number);
    highest = std::max(highest, p.measure);
  }
  // With a highest measure of 437 the step is 100 and the axis ends at 500.
  const double yStep = NiceStep(highest, 8), yMax = std::ceil(highest / yStep) * yStep;
  // At least 2, because X divides by xMax - 1 and a lone level 1 would make that zero.
  const double xStep = NiceStep(lastNumber, 10), xMax = std::max<double>(lastNumber, 2);
  auto X = [&](double n) { return kLeft + (n - 1) / (xMax - 1) * plotW; };
  // Surface rows count downwards, so measure 0 lies at row 650 and yMax at row 60.
  auto Y = [&](double m) { return kTop + plotH - m / yMax * plotH; };

  // The small allowance keeps the top tick when repeated adding overshoots yMax slightly.
  for (double v = 0; v <= yMax + 1e-9; v += yStep) {
    picture.Fill(kLeft, static_cast<int>(std::lround(Y(v))), plotW, 1, kGrid);
    text.Draw(picture, Number(v), 15, kLeft - 8, static_cast<int>(std::lround(Y(v))), 1, 0.5, kInk);
  }
  for (double n = xStep; n <= xMax + 1e-9; n += xStep) {
    picture.Fill(static_cast<int>(std::lround(X(n))), kTop, 1, plotH, kGrid);
    text.Draw(picture, Number(n), 15, static_cast<int>(std::lround(X(n))), kTop + plotH + 8, 0.5, 0, kInk);
  }
  // The axis starts at level 1, which the multiples of a larger xStep miss, so its label is drawn
  // separately.
  text.Draw(picture, "1", 15, kLeft, kTop + plotH + 8, 0.5, 0, kInk);
  picture.Fill(kLeft, kTop, 2, plotH + 1, kInk);
  picture.Fill(kLeft, kTop + plotH, plotW, 2, kInk);

  // Points are joined in the order given, without sorting; numbers out of order would make the
  // line run backwards.
  for (size_t i = 1; i < points.size(); ++i)
    picture.Line(X(points[i - 1].number), Y(points[i - 1].measure), X(points[i].number), Y(points[i].measure), kLine);
  for (const PlotPoint& p : points) {
    const SizeBand& band = BandOf(p.rows * p.columns);
    // Two pixels back in both directions centres the 5x5 square on its point.
    picture.Fill(static_cast<int>(std::lround(X(p.number))) - 2, static_cast<int>(std::lround(Y(p.measure))) - 2, 5, 5, band.colour);
  }

  text.Draw(picture, "Difficulty measure of " + std::to_string(points.size()) + " levels", 22, kLeft, 18, 0, 0, kInk);
  text.Draw(picture, "level number", 17, kLeft + plotW / 2, kHeight - 22, 0.5, 0.5, kInk);
  text.Draw(picture, "measure", 17, 22, kTop + plotH / 2, 0.5, 0.5, kInk, true);
  int legendY = kTop + 8;
  text.Draw(picture, "board size", 16, kWidth - kRight + 20, legendY, 0, 0, kInk);
  for (const SizeBand& band : kBands) {
    bool used = false;
    // Only bands that some plotted level falls in get a legend row, and unused ones take no space.
    for (const PlotPoint& p : points) used |= &BandOf(p.rows * p.columns) == &band;
    if (!used) continue;
    legendY += 26;
    picture.Fill(kWidth - kRight + 20, legendY + 4, 12, 12, band.colour);
    text.Draw(picture, band.label, 13, kWidth - kRight + 38, legendY + 10, 0, 0.5, kInk);
  }
  if (!Save(picture.Surface(), out)) return "cannot write " + out;
  return {};
}

}  // namespace ws
