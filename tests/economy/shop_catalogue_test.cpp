// The shop catalogues' strict reader on real files: a table of broken files, each refused with
// an error naming the file, the entry and the field, every error of a file reported at once;
// the shipped files read and written back byte for byte; the designer commands; and the
// writer's temporary-file-then-rename, which leaves the old file whole when it cannot write.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "economy/ShopCatalogue.h"
#include "engine/ui/Sprite.h"
#include "support/TestServices.h"

namespace ws {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Binary mode keeps every byte as it is, which the byte-for-byte comparisons rely on. A file that
// cannot be opened reads as "".
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// The stream is a temporary, so the text is flushed and the file closed by the end of the
// statement, and the next line can read it. An existing file is replaced.
void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// An asset folder with ten pipe sprites and two pictures; good catalogues over them.
class ShopCatalogueFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    assets = TestDataDir() / "assets";
    fs::create_directories(assets / "art");
    // Piece gives paths relative to the asset folder, and substr(4) takes off "art/": "art/p3.svg"
    // is written as "p3.svg" inside art.
    for (int i = 0; i < kPipeSpriteCount; ++i) WriteFile(assets / "art" / Piece(i).substr(4), "<svg/>");
    for (const char* p : {"sea.svg", "sea_icon.svg"}) WriteFile(assets / "art" / p, "<svg/>");
    // A real file just outside the asset folder. The ".." case below points to it, so that path is
    // refused for where it leads and not because nothing is there.
    WriteFile(TestDataDir() / "outside.svg", "<svg/>");
  }
  static std::string Piece(int i) { return "art/p" + std::to_string(i) + ".svg"; }
  // Sprite i of a list is file p<i>.svg, so a test can tell from the path which position was read.
  static Json Pieces() {
    Json list = Json::array();
    for (int i = 0; i < kPipeSpriteCount; ++i) list.push_back(Piece(i));
    return list;
  }
  // The smallest pair the tests need: items[0] has key "0" and items[1] has key "1", and the edits
  // below count on that match. The second entry leaves out isDefault to show that the field is
  // optional.
  static Json GoodPipes() {
    Json skin = {{"key", "0"}, {"name", "Brass"}, {"type", "Free"}, {"cost", 0}, {"isDefault", true},
                 {"pipeEmptys", Pieces()}, {"pipeFulls", Pieces()}};
    Json coin = skin;
    coin["key"] = "1";
    coin["name"] = "Copper";
    coin["type"] = "Coin";
    coin["cost"] = 2500;
    coin.erase("isDefault");
    return {{"pipeEmptys", Pieces()}, {"items", {skin, coin}}};
  }
  static Json GoodBackgrounds() {
    Json sea = {{"key", "0"}, {"name", "Sea"}, {"type", "Free"}, {"cost", 0}, {"isDefault", true},
                {"background", "art/sea.svg"}, {"icon", "art/sea_icon.svg"}};
    return {{"backgrounds", {"art/sea.svg"}}, {"backgroundIcons", {"art/sea_icon.svg"}}, {"items", {sea}}};
  }
  fs::path assets;
};

struct Broken {
  const char* what;
  // A function and not a string, so each text is built only when its case runs.
  std::function<std::string()> text;  // the file's text
  std::vector<std::string> expected;  // each must be within one error line
};

TEST_F(ShopCatalogueFiles, EachBrokenPipeFileIsRefusedNamingTheFileTheEntryAndTheField) {
  // Turns one change into a generator that makes it on a new good catalogue, so each case holds a
  // single fault. The change is captured by value because the argument is gone by the time the
  // generator runs.
  auto edit = [](std::function<void(Json&)> change) {
    return [change] {
      Json doc = GoodPipes();
      change(doc);
      return doc.dump(2);
    };
  };
  // The repeated field is written as raw text because a Json object cannot hold one name twice.
  // Entries are named by key, but an empty key names nothing, so items[1] is then called by its
  // position counted from 1, "item #2"; sprite positions such as pipeFulls[2] count from 0. The
  // large cost, 3000000000, is above the 32-bit limit of 2147483647.
  const std::vector<Broken> cases = {
      {"not JSON", [] { return std::string("{\"items\": ["); }, {"not valid JSON"}},
      {"not an object", [] { return std::string("[1, 2]"); }, {"must be a JSON object"}},
      {"too deep", [] { return std::string(5000, '[') + std::string(5000, ']'); }, {"not valid JSON", "nested deeper"}},
      {"a field twice", [] { return std::string(R"({"items": [{"key": "0", "cost": 5, "cost": 50}]})"); },
       {"\"cost\" is given twice"}},
      {"unknown type", edit([](Json& d) { d["items"][1]["type"] = "Gem"; }), {"item \"1\": type:", "\"Gem\""}},
      {"duplicate key", edit([](Json& d) { d["items"][1]["key"] = "0"; }), {"item \"0\": key: used twice"}},
      {"negative cost", edit([](Json& d) { d["items"][1]["cost"] = -5; }), {"item \"1\": cost:", "-5"}},
      {"fractional cost", edit([](Json& d) { d["items"][1]["cost"] = 12.5; }), {"item \"1\": cost:"}},
      {"cost past 32 bits", edit([](Json& d) { d["items"][1]["cost"] = 3000000000LL; }), {"item \"1\": cost:"}},
      {"unknown field in an entry", edit([](Json& d) { d["items"][1]["prize"] = 5; }),
       {"item \"1\": unknown field \"prize\""}},
      {"unknown top-level field", edit([](Json& d) { d["itemz"] = Json::array(); }), {": unknown field \"itemz\""}},
      {"path with ..", edit([](Json& d) { d["items"][0]["pipeFulls"][2] = "art/../../outside.svg"; }),
       {"item \"0\": pipeFulls[2]:", "leaves the asset folder"}},
      {"absolute path", edit([](Json& d) { d["items"][0]["pipeEmptys"][0] = "/etc/passwd"; }),
       {"item \"0\": pipeEmptys[0]:", "absolute"}},
      {"missing sprite file", edit([](Json& d) { d["pipeEmptys"][9] = "art/nothing.svg"; }),
       {"pipeEmptys[9]:", "names no file"}},
      {"skin of four sprites", edit([](Json& d) { auto& l = d["items"][1]["pipeFulls"]; l.erase(l.begin() + 4, l.end()); }),
       {"item \"1\": pipeFulls: has 4 sprites"}},
      {"empty key", edit([](Json& d) { d["items"][1]["key"] = ""; }), {"item #2: key: must be a non-empty string"}},
      {"no name", edit([](Json& d) { d["items"][1].erase("name"); }), {"item \"1\": name:"}},
      {"isDefault not a bool", edit([](Json& d) { d["items"][1]["isDefault"] = "yes"; }), {"item \"1\": isDefault:"}},
      {"items not a list", edit([](Json& d) { d["items"] = Json::object(); }), {"items: must be a list"}},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = TestDataDir() / "pipe_skins.json";
    WriteFile(file, c.text());
    CatalogueRead<ShopItemsManager> read = ReadPipeCatalogue(file.string(), assets.string());
    EXPECT_FALSE(read.ok());
    // A refused file gives no catalogue at all, not even the entries that were good.
    EXPECT_EQ(read.holder, nullptr);
    for (const std::string& part : c.expected) {
      bool found = false;
      // An error counts only if it starts with the file's path and holds the part. The parts of
      // one case may be found in different errors.
      for (const std::string& e : read.errors) found |= e.starts_with(file.string() + ": ") && e.find(part) != std::string::npos;
      EXPECT_TRUE(found) << "no error with \"" << part << "\" in:\n" << ::testing::PrintToString(read.errors);
    }
  }
}

TEST_F(ShopCatalogueFiles, EveryErrorOfAFileIsReportedAndAMissingFileIsOneError) {
  // Three faults over two entries: a negative cost in the first, an unknown type and an unknown
  // field in the second. Three errors show that reading goes on after a fault, both within an
  // entry and into the next one.
  Json doc = GoodPipes();
  doc["items"][0]["cost"] = -1;
  doc["items"][1]["type"] = "Gems";
  doc["items"][1]["colour"] = "red";
  // The parser is given the text itself; "pipes.json" is only the name used in its messages, and
  // no such file is needed.
  CatalogueRead<ShopItemsManager> read = ParsePipeCatalogue(doc.dump(), "pipes.json", assets.string());
  EXPECT_EQ(read.errors.size(), 3u) << ::testing::PrintToString(read.errors);

  CatalogueRead<ShopBackGroundItems> missing = ReadBackgroundCatalogue((TestDataDir() / "none.json").string(), assets.string());
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_NE(missing.errors[0].find("none.json: cannot read it"), std::string::npos) << missing.errors[0];

  Json bg = GoodBackgrounds();
  // The icon is spoilt before the background, yet the errors are expected with the background
  // first: they do not follow the order of the edits.
  bg["items"][0].erase("icon");
  bg["items"][0]["background"] = "../sea.svg";
  CatalogueRead<ShopBackGroundItems> broken = ParseBackgroundCatalogue(bg.dump(), "bg.json", assets.string());
  EXPECT_EQ(broken.errors, (std::vector<std::string>{
                               "bg.json: item \"0\": background: \"../sea.svg\" leaves the asset folder (\"..\")",
                               "bg.json: item \"0\": icon: missing"}));
}

TEST_F(ShopCatalogueFiles, AGoodFileKeepsItsOrderAndItsFieldsAndEmptyListsPass) {
  Json doc = GoodPipes();
  std::swap(doc["items"][0], doc["items"][1]);  // "1" first: file order is catalogue order
  CatalogueRead<ShopItemsManager> read = ParsePipeCatalogue(doc.dump(), "pipes.json", assets.string());
  ASSERT_TRUE(read.ok()) << ::testing::PrintToString(read.errors);
  // The catalogue belongs to the read result, so this reference and the records taken from it are
  // good only while that result lives.
  const ShopItemsManager& pipes = *read.holder;
  ASSERT_EQ(pipes.ShopItemGroup.size(), 2u);
  EXPECT_EQ(pipes.ShopItemGroup.begin()->first, "1");
  const ShopItemModel* copper = pipes.GetItem("1");
  ASSERT_NE(copper, nullptr);
  EXPECT_EQ(copper->type, ShopItemType::Coin);
  EXPECT_EQ(copper->cost, 2500);
  // The entry does not give isDefault, and an absent flag reads as false.
  EXPECT_FALSE(copper->isDefault);
  // Each sprite's path carries its position, so this checks that the list kept its order and that
  // the shop's face is position 3.
  EXPECT_EQ(copper->pipeFulls[pipe_sprite::kShopFace], Piece(3));
  EXPECT_TRUE(pipes.GetItem("0")->isDefault);
  EXPECT_EQ(pipes.GetItem("7"), nullptr);

  Json bare = {{"items", Json::array()}};  // the designer lists may be absent, the catalogue empty
  EXPECT_TRUE(ParsePipeCatalogue(bare.dump(), "p", assets.string()).ok());
  EXPECT_TRUE(ParseBackgroundCatalogue(bare.dump(), "b", assets.string()).ok());
}

// The shipped files are read as the game reads them, and the writer gives back the same bytes:
// the layout hand edits keep is the one the tool writes.
TEST(ShopCatalogueShipped, BothFilesAreGoodAndWriteBackUnchanged) {
  // The shipped asset folder, not the test's own: the sprite paths in the catalogues are checked
  // against the files really there.
  const std::string dir = Sprites::AssetDir();
  CatalogueRead<ShopItemsManager> pipes = ReadPipeCatalogue(dir + "/" + kPipeCatalogueFile, dir);
  ASSERT_TRUE(pipes.ok()) << ::testing::PrintToString(pipes.errors);
  CatalogueRead<ShopBackGroundItems> backgrounds = ReadBackgroundCatalogue(dir + "/" + kBackgroundCatalogueFile, dir);
  ASSERT_TRUE(backgrounds.ok()) << ::testing::PrintToString(backgrounds.errors);
  const ShopItemModel* brass = pipes.holder->GetItem("0");
  ASSERT_NE(brass, nullptr);
  EXPECT_EQ(brass->type, ShopItemType::Free);
  EXPECT_EQ(brass->pipeEmptys[pipe_sprite::kStraight], "art/pipe_straight.svg");  // today's files: other code uses them
  ASSERT_NE(backgrounds.holder->GetItem("0"), nullptr);
  EXPECT_EQ(backgrounds.holder->GetItem("0")->background, "art/background.svg");

  EXPECT_EQ(PipeCatalogueText(*pipes.holder), ReadFile(dir + "/" + kPipeCatalogueFile));
  EXPECT_EQ(BackgroundCatalogueText(*backgrounds.holder), ReadFile(dir + "/" + kBackgroundCatalogueFile));
}

TEST(ShopCatalogueCommands, GenerateAndSortAsTheDesignerAsks) {
  ShopItemsManager pipes;
  pipes.pipeEmptys = {"art/a.svg", "art/b.svg"};
  // An entry that has to vanish: for pipes, generating replaces the group with seven new records,
  // "0" to "6", each with a copy of the catalogue's pipeEmptys.
  pipes.ShopItemGroup.Set("old", ShopItemModel{});
  pipes.QuickGenerateShopItemGroup();
  ASSERT_EQ(pipes.ShopItemGroup.size(), 7u);
  int n = 0;
  for (const auto& [key, record] : pipes.ShopItemGroup) {
    EXPECT_EQ(key, std::to_string(n++));
    EXPECT_EQ(record.type, ShopItemType::RewardAds);
    EXPECT_EQ(record.cost, 0);
    EXPECT_EQ(record.pipeEmptys, pipes.pipeEmptys);
    EXPECT_TRUE(record.pipeFulls.empty());
  }

  // For backgrounds, generating adds to the group instead: the three records made here stay, and
  // each listed picture gets a new one, 3 + 3 = 6.
  ShopBackGroundItems bgs;
  for (const char* k : {"0", "1", "2"}) {
    ShopBackGroundModel kept;
    kept.name = k;
    bgs.ShopItemGroup.Set(k, kept);
  }
  bgs.backgrounds = {"art/bg/reef.svg", "art/dunes.svg", "art/bg/forest.svg"};
  bgs.backgroundIcons = {"art/reef_icon.svg", "art/bg/forest_icon.svg", "art/dunes_icon.svg"};
  // The order goes by file name without the folder. By full path "art/bg/forest.svg" would come
  // before "art/dunes.svg", as "b" is before "d".
  bgs.SortBG();
  bgs.SortBGIcons();
  EXPECT_EQ(bgs.backgrounds, (std::vector<std::string>{"art/dunes.svg", "art/bg/forest.svg", "art/bg/reef.svg"}));
  EXPECT_EQ(bgs.backgroundIcons,
            (std::vector<std::string>{"art/dunes_icon.svg", "art/bg/forest_icon.svg", "art/reef_icon.svg"}));
  // Picture i and icon i go into the same record, so both lists must be sorted first. In the order
  // they were given, dunes would have got the forest icon.
  bgs.QuickGenerateShopItemGroup();
  ASSERT_EQ(bgs.ShopItemGroup.size(), 6u);
  EXPECT_EQ(bgs.GetItem("0")->name, "0");  // kept
  // Three records were there already, so the sorted pictures take "3", "4" and "5"; forest is the
  // second of them.
  const ShopBackGroundModel* forest = bgs.GetItem("4");
  ASSERT_NE(forest, nullptr);
  EXPECT_EQ(forest->type, ShopItemType::Coin);
  EXPECT_EQ(forest->cost, 15000);
  EXPECT_EQ(forest->background, "art/bg/forest.svg");
  EXPECT_EQ(forest->icon, "art/bg/forest_icon.svg");

  // Keys that are not "0".."n-1": a taken key is passed over, never overwritten.
  ShopBackGroundItems gaps;
  ShopBackGroundModel authored;
  authored.name = "authored";
  gaps.ShopItemGroup.Set("0", authored);
  gaps.ShopItemGroup.Set("1", authored);
  gaps.ShopItemGroup.Set("2", authored);
  // Two records are left, "0" and "2". Counting on from the size would give "2", which is taken,
  // so the new ones become "3" and "4"; the freed "1" is not used again.
  gaps.ShopItemGroup.Remove("1");
  gaps.backgrounds = {"art/a.svg", "art/b.svg"};
  gaps.backgroundIcons = gaps.backgrounds;
  gaps.QuickGenerateShopItemGroup();
  EXPECT_EQ(gaps.GetItem("2")->name, "authored");
  EXPECT_EQ(gaps.GetItem("3")->background, "art/a.svg");
  EXPECT_EQ(gaps.GetItem("4")->background, "art/b.svg");
}

// Root writes into any folder, so the read-only case runs in a child that gives up root.
TEST(ShopCatalogueWrite, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const fs::path folder = TestDataDir() / "ro";
  fs::create_directories(folder);
  const fs::path file = folder / "backgrounds.json";
  WriteFile(file, "old\n");
  // An empty string means success; a failure returns its reason as text.
  EXPECT_EQ(WriteCatalogueFile(file.string(), "new\n"), "");
  EXPECT_EQ(ReadFile(file), "new\n");

  // Making and renaming a file needs write permission on the folder, not on the file, so it is the
  // folder that loses it.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // After the child changes user it still has to pass through the parent folder. Without this it
  // could fail there and never test the read-only folder.
  fs::permissions(TestDataDir(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, because once the user is no longer root the group cannot be changed.
    // Exit code 3 tells a failed switch from a wrong result, which is 1. A run that is not root
    // needs no switch: the folder already refuses it.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const std::string why = WriteCatalogueFile(file.string(), "newer\n");
    // A failed EXPECT in the child would be lost with its copy of memory, so the verdict travels
    // as the exit code. _exit skips the exit handlers and buffered output copied from the parent.
    _exit(why.find("cannot make a temporary file in") != std::string::npos && why.find("ro") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(file), "new\n");
  // One entry means that only the catalogue itself is there and no temporary file was left beside
  // it.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1u);
  // Write permission comes back so that the folder's contents can be deleted afterwards.
  fs::permissions(folder, fs::perms::owner_all);
}

}  // namespace
}  // namespace ws
