// wellspring catalogue: the designer commands over the shop's catalogue files.
//
//   wellspring catalogue check                       both shipped files, read as the game reads them
//   wellspring catalogue pipes check [--file F]      one file
//   wellspring catalogue pipes generate              7 RewardAds records "0".."6", cost 0, the
//                                                    shared pipeEmptys, empty pipeFulls
//   wellspring catalogue backgrounds check
//   wellspring catalogue backgrounds generate        one Coin record at 15000 per `backgrounds`
//                                                    entry, keys counting on from the records
//   wellspring catalogue backgrounds sort-bg         `backgrounds` in order of sprite name
//   wellspring catalogue backgrounds sort-icons      `backgroundIcons` in order of sprite name
// Every command takes --file PATH (another catalogue file than the shipped one) and --assets DIR
// (the folder sprite paths are under; default the game's asset folder).
//
// An editing command reads the file first and refuses it when it has errors (it would otherwise
// write back a guess), except that skins' sprite lists may be short, since `pipes generate`
// writes them empty. Writes go to a temporary file in the same folder, then a rename: a failed
// write leaves the file as it was. Exit 0 done, 1 a bad file or a failed write, 2 a bad command
// line.
#include <cstdio>

#include "app/Cli.h"
#include "app/Subcommands.h"
#include "economy/ShopCatalogue.h"
#include "engine/Services.h"

namespace ws {
namespace {

constexpr const char* kUsage =
    "usage: wellspring catalogue check [--assets DIR]\n"
    "       wellspring catalogue pipes (check|generate) [--file PATH] [--assets DIR]\n"
    "       wellspring catalogue backgrounds (check|generate|sort-bg|sort-icons) [--file PATH] [--assets DIR]\n";

struct Where {
  std::string file;    // empty: the shipped one
  std::string assets;  // empty: the game's asset folder
};

void PrintErrors(const std::vector<std::string>& errors) {
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
}

// Prints the verdict of one read; true when it has no errors.
template <typename Holder>
bool Report(const std::string& file, const CatalogueRead<Holder>& read) {
  if (!read.ok()) {
    PrintErrors(read.errors);
    std::fprintf(stderr, "%s: %zu error%s\n", file.c_str(), read.errors.size(), read.errors.size() == 1 ? "" : "s");
    return false;
  }
  std::printf("%s: ok, %zu items\n", file.c_str(), read.holder->ShopItemGroup.size());
  return true;
}

int Write(const std::string& file, const std::string& text, const std::string& done) {
  std::string why = WriteCatalogueFile(file, text);
  if (!why.empty()) {
    std::fprintf(stderr, "wellspring catalogue: %s\n", why.c_str());
    return 1;
  }
  std::printf("%s: %s\n", file.c_str(), done.c_str());
  return 0;
}

int Pipes(const std::string& action, const Where& w) {
  const std::string file = w.file.empty() ? w.assets + "/" + kPipeCatalogueFile : w.file;
  if (action == "check") return Report(file, ReadPipeCatalogue(file, w.assets)) ? 0 : 1;
  if (action != "generate") return std::fputs(kUsage, stderr), 2;
  CatalogueRead<ShopItemsManager> read = ReadPipeCatalogue(file, w.assets, SkinLists::Draft);
  if (!read.ok()) {
    PrintErrors(read.errors);
    std::fprintf(stderr, "wellspring catalogue: %s is left as it is; mend it first\n", file.c_str());
    return 1;
  }
  ShopItemsManager& catalogue = *read.holder;
  catalogue.QuickGenerateShopItemGroup();
  const int code = Write(file, PipeCatalogueText(catalogue),
                         "wrote " + std::to_string(catalogue.ShopItemGroup.size()) + " records (RewardAds, cost 0)");
  if (code == 0)
    std::printf("note: their pipeFulls are empty (and pipeEmptys holds the %zu shared sprites): the game refuses a skin "
                "until both lists hold %d sprites, one per sprite index; `wellspring catalogue check` lists what is "
                "missing\n",
                catalogue.pipeEmptys.size(), kPipeSpriteCount);
  return code;
}

int Backgrounds(const std::string& action, const Where& w) {
  const std::string file = w.file.empty() ? w.assets + "/" + kBackgroundCatalogueFile : w.file;
  CatalogueRead<ShopBackGroundItems> read = ReadBackgroundCatalogue(file, w.assets);
  if (action == "check") return Report(file, read) ? 0 : 1;
  if (action != "generate" && action != "sort-bg" && action != "sort-icons") return std::fputs(kUsage, stderr), 2;
  if (!read.ok()) {
    PrintErrors(read.errors);
    std::fprintf(stderr, "wellspring catalogue: %s is left as it is; mend it first\n", file.c_str());
    return 1;
  }
  ShopBackGroundItems& catalogue = *read.holder;
  if (action == "sort-bg") {
    catalogue.SortBG();
    return Write(file, BackgroundCatalogueText(catalogue), "sorted backgrounds by sprite name");
  }
  if (action == "sort-icons") {
    catalogue.SortBGIcons();
    return Write(file, BackgroundCatalogueText(catalogue), "sorted backgroundIcons by sprite name");
  }
  const size_t before = catalogue.ShopItemGroup.size();
  if (catalogue.backgroundIcons.size() < catalogue.backgrounds.size()) {
    std::fprintf(stderr,
                 "wellspring catalogue: %s has %zu backgrounds but %zu backgroundIcons; each new record takes the icon "
                 "of the same index; nothing written\n",
                 file.c_str(), catalogue.backgrounds.size(), catalogue.backgroundIcons.size());
    return 1;
  }
  catalogue.QuickGenerateShopItemGroup();
  return Write(file, BackgroundCatalogueText(catalogue),
               "appended " + std::to_string(catalogue.ShopItemGroup.size() - before) + " records (Coin, 15000)");
}

}  // namespace

int RunCatalogue(const std::vector<std::string>& args) {
  CLI::App app("", "wellspring catalogue");
  cli::Describe(app);
  app.description("Checks and edits the shop's catalogue files (assets/shop/*.json).");
  std::vector<std::string> words;
  Where w;
  app.add_option("WORDS", words, "check | pipes ACTION | backgrounds ACTION")->type_name("");
  cli::AddText(app, "--file", "PATH", "work on this catalogue file instead of the shipped one",
               [&w](const std::string& v) { w.file = v; });
  cli::AddText(app, "--assets", "DIR", "the asset folder the sprite paths are under",
               [&w](const std::string& v) { w.assets = v; });
  cli::Outcome parsed = cli::Parse(app, args);
  if (parsed.help) return std::fputs((app.help() + kUsage).c_str(), stdout), 0;
  if (!parsed.ok() || !parsed.unknown.empty() || words.empty() || words.size() > 2) {
    if (!parsed.ok()) std::fprintf(stderr, "wellspring catalogue: %s\n", parsed.error.c_str());
    for (const std::string& u : parsed.unknown) std::fprintf(stderr, "wellspring catalogue: unknown argument %s\n", u.c_str());
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (w.assets.empty()) w.assets = Services::Current().AssetDir();
  if (words.size() == 1 && words[0] == "check" && w.file.empty()) {
    const int pipes = Pipes("check", w), backgrounds = Backgrounds("check", w);
    return pipes == 0 && backgrounds == 0 ? 0 : 1;
  }
  if (words.size() == 1 && words[0] == "check")
    std::fprintf(stderr, "wellspring catalogue: say which kind --file holds: catalogue pipes check --file %s\n",
                 w.file.c_str());
  if (words.size() == 2 && words[0] == "pipes") return Pipes(words[1], w);
  if (words.size() == 2 && words[0] == "backgrounds") return Backgrounds(words[1], w);
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace ws
