// wellspring render-levels: a contact sheet of a folder of levels, each drawn by the game's own
// renderer (headless) with the real tile templates at their designed angles, numbered, so a
// designer sees a whole set at once. Decoys are left out: the sheet shows the level as designed.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "app/Cli.h"
#include "app/Subcommands.h"
#include "content/BoardLayout.h"
#include "content/TileTemplates.h"
#include "core/GridController.h"
#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/host/HeadlessHost.h"
#include "engine/render/DrawingLibraries.h"
#include "engine/ui/Graphics.h"
#include "foundation/EventManager.h"
#include "foundation/GameConstants.h"
#include "foundation/Palette.h"
#include "platform/PreferenceStore.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

constexpr int kCellWidth = 180;   // one level's picture, in pixels: the play screen's 9:16 cut
constexpr int kCellHeight = 250;  // to the board and its number
constexpr int kSheetColumns = 6;
constexpr int kGap = 6;
// The board box of the play scene: at most 5 x 7 units, cells at most one unit.

struct RenderArgs {
  fs::path folder, out;
  int from = 1;
  int count = 0;  // 0: every level from `from` on
  std::string error;
  std::string help;  // the usage text, when it was asked for
};

RenderArgs ParseRenderArgs(const std::vector<std::string>& args) {
  RenderArgs r;
  CLI::App app("", "wellspring render-levels");
  cli::Describe(app);
  app.description("Draws the levels of DIR, numbered, into one PNG contact sheet.");
  app.add_option_function<std::vector<std::string>>("DIR", [&r](const std::vector<std::string>& v) {
       if (v.size() > 1) throw CLI::ValidationError("unexpected '" + v[1] + "'");
       r.folder = v.front();
     }, "the level folder")->type_name("");
  cli::AddText(app, "--out", "FILE", "the PNG contact sheet written", [&r](const std::string& v) { r.out = v; });
  const auto atLeastOne = [](const char* name) {
    return [name](const std::string&) { return std::string(name) + " needs a whole number of at least 1"; };
  };
  cli::AddNumber<int>(app, "--from", "N", "the first level drawn", &r.from, 1, std::numeric_limits<int>::max(), atLeastOne("--from"));
  cli::AddNumber<int>(app, "--count", "N", "how many levels are drawn (default: every one from --from on)", &r.count, 1,
                      std::numeric_limits<int>::max(), atLeastOne("--count"));
  cli::Outcome parsed = cli::Parse(app, args);
  if (parsed.help) r.help = app.help();
  else if (!parsed.ok()) r.error = parsed.error;
  else if (!parsed.unknown.empty()) r.error = "unexpected '" + parsed.unknown.front() + "'";
  else if (r.folder.empty() || r.out.empty()) r.error = "a level folder and --out FILE are needed";
  return r;
}

// The board of the play scene without its screens: camera, plane, grid, loader and controller.
class SheetBoard {
 public:
  SheetBoard() {
    RegisterTileTemplates(engine_);
    SceneObject* cam = engine_.CreateObject("Main Camera");
    cam->SetTag(std::string(GameTagText(GameTags::MainCamera)));
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 4.05f;
    camera->backgroundColor = palette::kSkyTop;
    board_ = BoardLayout::Build(engine_, -0.4f);
    loader_ = board_.loader.Get();
    loader_->decoyTubeChances = {{999, 0}};  // no decoys on the sheet
    loader_->selectedLevel = [] { return 0; };
    SceneObject* hud = engine_.CreateObject("Hud");
    hud->AddComponent<Canvas>()->sortingOrder = 10;
    SceneObject* number = hud->AddChild("Number");
    number->SetRectAnchored({0.5f, 1}, {170, 24}, {0, -13});
    number_ = number->AddComponent<Label>();
    number_->fontSize = 18;
    number_->bold = true;
    number_->color = palette::kFoam;
    number_->outlineColor = palette::kShadow;
    number_->outlineWidth = 1;
    host_.RunFrames(1);
  }

  // Draws a level at its designed angles into the host's surface; false when the loader refuses it.
  bool Draw(const std::string& name, const std::string& text, const std::string& caption) {
    LevelParseResult parsed = ParseLevel(text);
    if (parsed.ok()) board_.Fit(parsed.value().totalRows, parsed.value().totalColumns);
    number_->SetText(caption);
    if (!loader_->LoadLevel({name, text})) return false;
    host_.RunFrames(1);  // the tiles start (and scramble themselves)
    for (auto& [cell, tile] : loader_->pipeDesigns) {
      if (!tile) continue;
      ThePie* pie = tile->GetComponent<ThePie>();
      pie->currentRotation = pie->completeRotation;
      pie->nextRotation = pie->currentRotation - 90;
      tile->SetRotation(pie->currentRotation);
    }
    host_.RenderFrame();
    return true;
  }
  SDL_Surface* Surface() { return host_.Surface(); }

 private:

  Engine engine_;
  HeadlessHost host_{engine_, HeadlessOptions{kCellWidth, kCellHeight}};
  LevelManager* loader_ = nullptr;
  BoardLayout board_;
  Label* number_ = nullptr;
};

bool SavePng(SDL_Surface* sheet, const fs::path& out) {
  std::error_code ec;
  if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
  fs::path temporary = out.parent_path() / ("." + out.filename().string() + ".writing");
  if (Img().savePng(sheet, temporary.string().c_str()) != 0) {
    fs::remove(temporary, ec);
    return false;
  }
  fs::rename(temporary, out, ec);
  if (!ec) return true;
  fs::remove(temporary, ec);  // its own result must not hide the failed rename
  return false;
}

}  // namespace

int RunRenderLevels(const std::vector<std::string>& args) {
  RenderArgs r = ParseRenderArgs(args);
  if (!r.help.empty()) return std::fputs(r.help.c_str(), stdout), 0;
  if (!r.error.empty()) {
    std::fprintf(stderr, "wellspring render-levels: %s\nusage: wellspring render-levels DIR --out FILE [--from N] [--count N]\n", r.error.c_str());
    return 2;
  }
  std::vector<fs::path> files;
  for (const fs::path& f : LevelFilesOf(r.folder)) {
    int n = std::stoi(f.stem().string());
    if (n >= r.from && (r.count == 0 || n < r.from + r.count)) files.push_back(f);
  }
  if (files.empty()) {
    std::fprintf(stderr, "wellspring render-levels: no level files to draw in %s\n", r.folder.string().c_str());
    return 1;
  }
  std::unique_ptr<PreferenceStore> previous = PreferenceStore::SetCurrent(PreferenceStore::InMemory());
  int code = 0;
  {
    SheetBoard board;
    const int columns = std::min<int>(kSheetColumns, static_cast<int>(files.size()));
    const int rows = (static_cast<int>(files.size()) + columns - 1) / columns;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, columns * (kCellWidth + kGap) + kGap, rows * (kCellHeight + kGap) + kGap, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) {
      std::fprintf(stderr, "wellspring render-levels: no memory for the sheet\n");
      code = 1;
    } else {
      SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 0x0b, 0x25, 0x36, 0xff));
      for (size_t i = 0; i < files.size(); ++i) {
        const std::string name = files[i].filename().string();
        // The loader's reader: a file past its limit is refused by its size, never read whole.
        LevelFileRead read = ReadLevelFile(files[i]);
        if (!read.text) {
          std::fprintf(stderr, "wellspring render-levels: %s: %s; left blank\n", name.c_str(), read.error.c_str());
          code = 1;
          continue;
        }
        if (!board.Draw(name, *read.text, "Level " + files[i].stem().string())) {
          std::fprintf(stderr, "wellspring render-levels: %s is not a level the game loads; left blank\n", name.c_str());
          code = 1;
          continue;
        }
        SDL_Rect at{kGap + static_cast<int>(i % columns) * (kCellWidth + kGap), kGap + static_cast<int>(i / columns) * (kCellHeight + kGap), kCellWidth, kCellHeight};
        SDL_BlitSurface(board.Surface(), nullptr, sheet, &at);
      }
      if (!SavePng(sheet, r.out)) {
        std::fprintf(stderr, "wellspring render-levels: cannot write %s\n", r.out.string().c_str());
        code = 1;
      } else {
        std::printf("%s: %zu levels\n", r.out.string().c_str(), files.size());
      }
      SDL_FreeSurface(sheet);
    }
  }
  EventManager::Instance().RemoveAllListeners();
  PreferenceStore::SetCurrent(std::move(previous));
  return code;
}

}  // namespace ws
