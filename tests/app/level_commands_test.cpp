// The designer subcommands on real folders: crawl reads files or folders in natural name order
// and stops with a non-zero exit at a bad source; --design-angles writes levels the game's own
// checks accept; check-levels reports each level, a broken one unsolvable with the reason, and
// with --progression fails a set with a copied board or a cliff; a climb regenerates byte for byte.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Subcommands.h"
#include "content/LevelSolver.h"
#include "editor/LevelCrawler.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A 2 x 3 board: valve 0-0 pouring right, a straight, two curves round the corner, a straight
// into the goal below the valve.
const std::string kSource = "t\n2\n3\n00\n10\n20\n00\n10\n20\n--\n0 0 0\n0 1\n0 2\n1 2\n1 1\n1 0\n";

// A source whose path snakes row by row over the whole board from a valve at 0-0 pouring right
// to the goal in the last cell: straights along the rows, bends at their ends.
std::string SnakeSource(int rows, int columns) {
  std::vector<std::pair<int, int>> path;
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < columns; ++k) path.push_back({r, r % 2 == 0 ? k : columns - 1 - k});
  std::vector<std::string> codes(static_cast<size_t>(rows * columns), "00");
  for (size_t k = 1; k + 1 < path.size(); ++k) {
    const bool straight = path[k].first - path[k - 1].first == path[k + 1].first - path[k].first &&
                          path[k].second - path[k - 1].second == path[k + 1].second - path[k].second;
    codes[static_cast<size_t>(path[k].first * columns + path[k].second)] = straight ? "10" : "20";
  }
  std::string text = "snake\n" + std::to_string(rows) + "\n" + std::to_string(columns) + "\n";
  for (const std::string& code : codes) text += code + "\n";
  text += "--\n0 0 0\n";
  for (size_t k = 1; k < path.size(); ++k) text += std::to_string(path[k].first) + " " + std::to_string(path[k].second) + "\n";
  return text;
}

class LevelCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("wellspring-cmd-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "src");
  }
  void TearDown() override { fs::remove_all(dir); }
  int Run(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    std::optional<int> code = RunSubcommand(args);
    std::string printed = ::testing::internal::GetCapturedStdout();
    std::string complained = ::testing::internal::GetCapturedStderr();
    if (out) *out = printed;
    if (err) *err = complained;
    return code.value_or(-1);
  }
  size_t FilesIn(const fs::path& folder) {
    std::error_code ec;
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder, ec)) ++n;
    return n;
  }
  fs::path dir;
};

TEST_F(LevelCommands, CrawlTakesAFolderInNaturalNameOrder) {
  WriteFile(dir / "src/level10.txt", kSource);
  WriteFile(dir / "src/level2.txt", "t\n1\n3\n10\n10\n10\n--\n0 0 0\n0 1\n0 2\n");
  std::string out;
  ASSERT_EQ(Run({"crawl", (dir / "src").string(), "--out", (dir / "Levels").string()}, &out), 0);
  EXPECT_EQ(ParseLevel(ReadFile(dir / "Levels/1.txt")).value().totalRows, 1);  // level2 comes first
  EXPECT_EQ(ParseLevel(ReadFile(dir / "Levels/2.txt")).value().totalRows, 2);
  EXPECT_NE(out.find("Write level success to: " + (dir / "Levels/2.txt").string() + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Crawled all levels"), std::string::npos);
  // Numbering from --first on, past the levels already there.
  ASSERT_EQ(Run({"crawl", (dir / "src").string(), "--out", (dir / "Levels").string(), "--first", "31"}), 0);
  EXPECT_EQ(ParseLevel(ReadFile(dir / "Levels/32.txt")).value().totalRows, 2);
  EXPECT_FALSE(fs::exists(dir / "Levels/33.txt"));
  EXPECT_EQ(Run({"crawl", (dir / "src").string(), "--out", (dir / "Levels").string(), "--first", "0"}), 2);
}

TEST_F(LevelCommands, CrawlStopsAtABadSourceWithExitOne) {
  WriteFile(dir / "src/1.txt", kSource);
  WriteFile(dir / "src/2.txt", "t\n2\n3\n00\n10\n20\n00\n00\n10\n--\n0 0 0\n0 1\n5 5\n1 0\n");
  WriteFile(dir / "src/3.txt", kSource);
  EXPECT_EQ(Run({"crawl", (dir / "src").string(), "--out", (dir / "Levels").string()}), 1);
  EXPECT_TRUE(fs::exists(dir / "Levels/1.txt"));
  EXPECT_FALSE(fs::exists(dir / "Levels/2.txt"));
  EXPECT_FALSE(fs::exists(dir / "Levels/3.txt"));
  EXPECT_EQ(Run({"crawl", (dir / "src/1.txt").string()}), 2);  // no --out
  EXPECT_EQ(Run({"crawl", "--bogus", "--out", "x"}), 2);
}

TEST_F(LevelCommands, CrawlLeavesHiddenAndBackupFilesOfAFolderAlone) {
  WriteFile(dir / "src/1.txt", kSource);
  // Each would stop the crawl if it were read as a source.
  for (const char* name : {".hidden.txt", "1.txt~", "1.txt.bak", "2.TXT.BAK", ".1.txt.swp", "1.swp", "1.txt.orig", "#1.txt#"})
    WriteFile(dir / "src" / name, "not a source\n");
  std::string out;
  ASSERT_EQ(Run({"crawl", (dir / "src").string(), "--out", (dir / "Levels").string()}, &out), 0) << out;
  EXPECT_EQ(FilesIn(dir / "Levels"), 1u);
  EXPECT_NE(out.find("Skipped " + (dir / "src/#1.txt#").string() + ": a hidden or backup file\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Crawled all levels"), std::string::npos);
}

// Each of these would have written a file the game refuses or never reads: nothing is written,
// and the exit code says so.
TEST_F(LevelCommands, CrawlWritesNothingTheGameWouldRefuseOrIgnore) {
  const std::string table = "t\n2\n3\n10\n10\n10\n10\n10\n10\n--\n";
  struct Case {
    const char* name;
    std::vector<std::string> sources;
    std::vector<std::string> extra;
    int code;
    std::string complaint;
  };
  const std::vector<Case> cases = {
      {"a valve outside the board", {table + "5 0 0\n0 1\n0 2\n"}, {}, 1, "the valve's cell 5-0 is outside the 2 x 3 board"},
      {"a goal with a padded row", {table + "0 0 0\n0 1\n00 2\n"}, {}, 1, "the goal's cell 00-2 is not a row and a column"},
      {"numbers past 1000", {kSource, kSource, kSource}, {"--first", "999"}, 2,
       "3 sources numbered from 999 would end at 1001, past 1000 (the last level the game reads); nothing converted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "src");
    fs::remove_all(dir / "Levels");
    fs::create_directories(dir / "src");
    for (size_t i = 0; i < c.sources.size(); ++i) WriteFile(dir / "src" / (std::to_string(i + 1) + ".txt"), c.sources[i]);
    std::vector<std::string> args{"crawl", (dir / "src").string(), "--out", (dir / "Levels").string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::string err;
    EXPECT_EQ(Run(args, nullptr, &err), c.code);
    EXPECT_NE(err.find(c.complaint), std::string::npos) << err;
    EXPECT_EQ(FilesIn(dir / "Levels"), 0u);
  }
}

TEST_F(LevelCommands, CrawlReadsSourcesWithCrlfLineEnds) {
  std::string crlf;
  for (char ch : kSource) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  WriteFile(dir / "src/1.txt", crlf);
  WriteFile(dir / "src/2.txt", kSource);
  ASSERT_EQ(Run({"crawl", (dir / "src").string(), "--out", (dir / "Levels").string(), "--design-angles"}), 0);
  EXPECT_EQ(ReadFile(dir / "Levels/1.txt"), ReadFile(dir / "Levels/2.txt"));
}

// A file past the loader's 1 MiB limit is refused by its size: the 2 GiB file here is sparse and
// would cost 4 GB if read whole; a source without a size (a device) is read only past the limit.
TEST_F(LevelCommands, OversizedFilesAreRefusedWithoutBeingRead) {
  WriteFile(dir / "src/1.txt", kSource);
  ASSERT_EQ(Run({"crawl", (dir / "src/1.txt").string(), "--out", (dir / "Levels").string(), "--design-angles"}), 0);
  WriteFile(dir / "Levels/2.txt", "");
  fs::resize_file(dir / "Levels/2.txt", std::uintmax_t{2} << 30);
  const std::string tooBig = "the file is 2147483648 bytes, more than a level can be (1 MiB)";
  std::string out, err;
  EXPECT_EQ(Run({"check-levels", (dir / "Levels").string()}, &out), 1);
  EXPECT_NE(out.find("1.txt: solvable"), std::string::npos) << out;
  EXPECT_NE(out.find("2.txt: unsolvable: not loaded (" + tooBig + ")\n"), std::string::npos) << out;
  EXPECT_EQ(Run({"render-levels", (dir / "Levels").string(), "--out", (dir / "sheet.png").string()}, &out, &err), 1);
  EXPECT_NE(err.find("2.txt: " + tooBig + "; left blank"), std::string::npos) << err;
  fs::copy_file(dir / "Levels/2.txt", dir / "src/2.txt");
  EXPECT_EQ(Run({"crawl", (dir / "src").string(), "--out", (dir / "Out").string()}, &out, &err), 1);
  EXPECT_NE(err.find("cannot read " + (dir / "src/2.txt").string() + ": " + tooBig + "; nothing converted"), std::string::npos) << err;
  EXPECT_EQ(Run({"crawl", "/dev/zero", "--out", (dir / "Out").string()}, &out, &err), 1);
  EXPECT_NE(err.find("cannot read /dev/zero: the file runs past 1 MiB"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "Out"));
}

TEST_F(LevelCommands, DesignedAnglesLeadTheWaterAlongTheSourcePath) {
  WriteFile(dir / "src/1.txt", kSource);
  ASSERT_EQ(Run({"crawl", (dir / "src/1.txt").string(), "--out", (dir / "Levels").string(), "--design-angles"}), 0);
  const std::string text = ReadFile(dir / "Levels/1.txt");
  LevelParseResult parsed = ParseLevel(text);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(SerializeLevel(parsed.value()), text);
  const std::vector<std::string> path{"0-0", "0-1", "0-2", "1-2", "1-1", "1-0"};
  EXPECT_EQ(parsed.value().pipeOrder, path);
  EXPECT_EQ(WalkDesigned(parsed.value()).cells, path);
  std::vector<float> angles;
  for (const auto& n : parsed.value().nodeDataModels) angles.push_back(n.angle);
  EXPECT_EQ(angles, (std::vector<float>{0, -180, 0, -90, -180, 0}));  // valve, goal (inlet right), straight, two curves, straight
}

TEST_F(LevelCommands, DesigningAnglesRefusesAPathTheTilesCannotCarry) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"t\n1\n3\n20\n20\n20\n--\n0 0 0\n0 1\n0 2\n", "the Curve in 0-1 cannot carry the water the way the path goes"},
      {"t\n1\n3\n10\n10\n10\n--\n0 0 2\n0 1\n0 2\n", "the valve in 0-0 does not pour towards 0-1"},
      {"t\n2\n3\n10\n10\n10\n10\n10\n10\n--\n0 0 0\n1 1\n1 2\n", "path cells 0-0 and 1-1 are not neighbours"},
  };
  for (const auto& [source, problem] : cases) {
    CrawlResult crawled = CrawlLevel("s", source);
    ASSERT_TRUE(crawled.ok()) << crawled.error();
    DesignedLevel d = DesignAnglesFromPath(crawled.value());
    EXPECT_FALSE(d.ok());
    EXPECT_EQ(d.error, problem);
  }
}

TEST_F(LevelCommands, CheckLevelsReportsEachLevelAndABrokenOneWithTheReason) {
  WriteFile(dir / "src/1.txt", kSource);
  ASSERT_EQ(Run({"crawl", (dir / "src/1.txt").string(), "--out", (dir / "Levels").string()}), 0);
  std::string out;
  ASSERT_EQ(Run({"check-levels", (dir / "Levels").string()}, &out), 0);
  // Crawled angles are all 0: the straights are right, the curves need one and two taps (-90
  // and -180), and the goal two to take the water from its right.
  EXPECT_EQ(out.substr(0, out.find("checked 1 levels in ")),
            "1.txt: solvable; 2x3; path 4; min taps 5; measure 5.0 (turns 2, twice 0, lures 0, effort 16); 1 solution; "
            "designed angles do not solve it (the tile in 0-2 has no opening towards 0-1)\n"
            "1 of 1 levels solvable\n"
            "measure from 5.0 (1.txt) to 5.0 (1.txt); 1 of 1 with one way through\n");

  // A path cell of the wrong kind: a straight where the water has to turn.
  std::string broken = ReadFile(dir / "Levels/1.txt");
  broken.replace(broken.find("\"nodeType\": 2"), 13, "\"nodeType\": 0");
  WriteFile(dir / "Levels/2.txt", broken);
  WriteFile(dir / "Levels/3.txt", "{\"totalRows\": 2}");
  ASSERT_EQ(Run({"check-levels", (dir / "Levels").string()}, &out), 1);
  EXPECT_NE(out.find("2.txt: unsolvable: no turns of the tiles lead the water from the valve to the goal; 2x3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("3.txt: unsolvable: not loaded ("), std::string::npos) << out;
  EXPECT_NE(out.find("1 of 3 levels solvable"), std::string::npos);
  EXPECT_EQ(Run({"check-levels"}), 2);
}

// Entries the game skips (a stale pipeOrder cell, a decoy off the board) are reported, and the
// folder still passes when every level is solvable.
TEST_F(LevelCommands, CheckLevelsWarnsOfSkippedEntriesAndStillPasses) {
  WriteFile(dir / "src/1.txt", kSource);
  ASSERT_EQ(Run({"crawl", (dir / "src/1.txt").string(), "--out", (dir / "Levels").string(), "--design-angles"}), 0);
  std::string text = ReadFile(dir / "Levels/1.txt");
  text.replace(text.find("\"0-0\"", text.find("pipeOrder")), 5, "\"7-0\"");  // the path's first cell
  WriteFile(dir / "Levels/2.txt", text);
  std::string out;
  ASSERT_EQ(Run({"check-levels", (dir / "Levels").string()}, &out), 0) << out;
  EXPECT_NE(out.find("2.txt: warning: pipeOrder[0]: gridPosition \"7-0\" is outside the board of 2 rows and 3 columns; skipped\n"
                     "2.txt: solvable; 2x3"), std::string::npos) << out;
  EXPECT_NE(out.find("2 of 2 levels solvable; 1 with warnings\n"), std::string::npos) << out;
}

// kSource turned and mirrored: the same board to a player, so a set may not hold both.
TEST_F(LevelCommands, ProgressionFailsOnABoardThatIsAnotherTurnedOrMirrored) {
  WriteFile(dir / "src/1.txt", kSource);
  WriteFile(dir / "src/2.txt", "m\n2\n3\n20\n10\n00\n20\n10\n00\n--\n0 2 2\n0 1\n0 0\n1 0\n1 1\n1 2\n");
  WriteFile(dir / "src/3.txt", "h\n2\n3\n20\n10\n00\n20\n10\n00\n--\n1 2 2\n1 1\n1 0\n0 0\n0 1\n0 2\n");
  ASSERT_EQ(Run({"crawl", (dir / "src").string(), "--out", (dir / "Levels").string(), "--design-angles"}), 0);
  const std::string levels = (dir / "Levels").string();
  std::string out;
  EXPECT_EQ(Run({"check-levels", levels}, &out), 0) << out;  // each level alone is fine
  EXPECT_EQ(Run({"check-levels", levels, "--progression"}, &out), 1) << out;
  EXPECT_NE(out.find("\n2.txt: the same board as 1.txt, mirrored left to right; no two levels may be alike\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n3.txt: the same board as 1.txt, turned a half turn; no two levels may be alike\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nprogression: 2 faults\n"), std::string::npos) << out;
  // Hand-made levels are kept as designed: the copies are noted, the set passes.
  EXPECT_EQ(Run({"check-levels", levels, "--progression", "--hand-made", "3"}, &out), 0) << out;
  EXPECT_NE(out.find("3.txt: the same board as 1.txt, turned a half turn; both hand-made, kept\n"), std::string::npos) << out;
}

TEST_F(LevelCommands, ProgressionFailsOnACliffAfterAPeakAndPassesABreather) {
  WriteFile(dir / "src/1.txt", SnakeSource(6, 5));
  WriteFile(dir / "src/2.txt", SnakeSource(5, 4));  // a breather
  WriteFile(dir / "src/3.txt", SnakeSource(5, 5));
  WriteFile(dir / "src/4.txt", kSource);  // a cliff
  WriteFile(dir / "src/5.txt", SnakeSource(6, 6));
  ASSERT_EQ(Run({"crawl", (dir / "src").string(), "--out", (dir / "Levels").string(), "--design-angles"}), 0);
  std::string out;
  EXPECT_EQ(Run({"check-levels", (dir / "Levels").string(), "--progression"}, &out), 1) << out;
  const size_t line = out.find("\n4.txt: measure ");
  ASSERT_NE(line, std::string::npos) << out;
  EXPECT_NE(out.find(", the least the breather rule allows after ", line), std::string::npos) << out;
  EXPECT_NE(out.find(" (1.txt): 70% of the highest of the 10 levels before it, less 4.0\n", line), std::string::npos) << out;
  EXPECT_EQ(out.find("\n2.txt: measure"), std::string::npos) << out;
  EXPECT_NE(out.find("\nprogression: 1 faults\n"), std::string::npos) << out;
  EXPECT_NE(out.find("longest run without a rise: 2 levels (1.txt to 2.txt)"), std::string::npos) << out;
  fs::remove(dir / "Levels/4.txt");
  fs::rename(dir / "Levels/5.txt", dir / "Levels/4.txt");
  EXPECT_EQ(Run({"check-levels", (dir / "Levels").string(), "--progression"}, &out), 0) << out;
  EXPECT_NE(out.find("\nprogression: no two boards alike; no drop past the breather rule\n"), std::string::npos) << out;
}

TEST_F(LevelCommands, ThePlotDrawsEveryLevelOrSaysWhyNot) {
  WriteFile(dir / "src/1.txt", kSource);
  WriteFile(dir / "src/2.txt", SnakeSource(4, 4));
  ASSERT_EQ(Run({"crawl", (dir / "src").string(), "--out", (dir / "Levels").string(), "--design-angles"}), 0);
  std::string out, err;
  const fs::path plot = dir / "pictures/curve.png";
  ASSERT_EQ(Run({"check-levels", (dir / "Levels").string(), "--plot", plot.string()}, &out), 0) << out;
  EXPECT_NE(out.find(plot.string() + ": the measure of 2 levels\n"), std::string::npos) << out;
  SDL_Surface* picture = IMG_Load(plot.string().c_str());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->w, 1800);
  EXPECT_EQ(picture->h, 720);
  SDL_FreeSurface(picture);
  fs::create_directories(dir / "taken.png");  // a folder where the picture should go
  EXPECT_EQ(Run({"check-levels", (dir / "Levels").string(), "--plot", (dir / "taken.png").string()}, &out, &err), 1);
  EXPECT_NE(err.find("cannot write " + (dir / "taken.png").string() + "; no plot written"), std::string::npos) << err;
}

// The climb of the shipped set, small: the generator run twice gives the same sources, the
// crawler the same level files, and the set passes the progression rules.
TEST_F(LevelCommands, AClimbRegeneratesByteForByteAndPassesTheProgressionRules) {
  auto generate = [&](const std::string& name) {
    const std::string command = std::string(WELLSPRING_LEVELGEN_TOOL) + " --seed 7 --first 31 --count 8 --climb 40 70 --after 45 --out " +
                                (dir / name).string() + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(Run({"crawl", (dir / name).string(), "--out", (dir / (name + "-levels")).string(), "--first", "31", "--design-angles"}), 0);
  };
  generate("a");
  generate("b");
  for (int n = 31; n <= 38; ++n) {
    const std::string file = std::to_string(n) + ".txt";
    ASSERT_TRUE(fs::exists(dir / "a-levels" / file)) << file;
    EXPECT_EQ(ReadFile(dir / "a" / file), ReadFile(dir / "b" / file)) << file;
    EXPECT_EQ(ReadFile(dir / "a-levels" / file), ReadFile(dir / "b-levels" / file)) << file;
  }
  std::string out;
  EXPECT_EQ(Run({"check-levels", (dir / "a-levels").string(), "--progression"}, &out), 0) << out;
  EXPECT_NE(out.find("8 of 8 levels solvable"), std::string::npos) << out;
}

TEST_F(LevelCommands, RenderLevelsDrawsANumberedSheetOfTheFolder) {
  WriteFile(dir / "src/1.txt", kSource);
  WriteFile(dir / "src/2.txt", "t\n1\n3\n10\n10\n10\n--\n0 0 0\n0 1\n0 2\n");
  ASSERT_EQ(Run({"crawl", (dir / "src").string(), "--out", (dir / "Levels").string(), "--design-angles"}), 0);
  std::string out;
  ASSERT_EQ(Run({"render-levels", (dir / "Levels").string(), "--out", (dir / "sheet.png").string()}, &out), 0);
  EXPECT_EQ(out, (dir / "sheet.png").string() + ": 2 levels\n");
  SDL_Surface* sheet = IMG_Load((dir / "sheet.png").string().c_str());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->w, 2 * (180 + 6) + 6);  // two pictures side by side
  EXPECT_EQ(sheet->h, 250 + 2 * 6);
  // The two boards differ: the left and the right picture are not the same pixels.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(sheet, SDL_PIXELFORMAT_RGBA32, 0);
  auto pixel = [&](int x, int y) { return static_cast<const uint32_t*>(rgba->pixels)[y * rgba->pitch / 4 + x]; };
  int differing = 0;
  for (int y = 0; y < 250; y += 5)
    for (int x = 0; x < 180; x += 5) differing += pixel(6 + x, 6 + y) != pixel(192 + x, 6 + y);
  EXPECT_GT(differing, 100);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(sheet);
  EXPECT_EQ(Run({"render-levels", (dir / "Levels").string()}), 2);
  EXPECT_EQ(Run({"render-levels", (dir / "src").string(), "--out", (dir / "x.png").string(), "--from", "5"}), 1);
}

// A file that cannot be put in place (a folder holds its name) is a failure, never a success.
TEST_F(LevelCommands, APictureOrSourceThatCannotBePutInPlaceFails) {
  WriteFile(dir / "src/1.txt", kSource);
  ASSERT_EQ(Run({"crawl", (dir / "src").string(), "--out", (dir / "Levels").string(), "--design-angles"}), 0);
  fs::create_directories(dir / "sheet.png");
  std::string out, err;
  EXPECT_EQ(Run({"render-levels", (dir / "Levels").string(), "--out", (dir / "sheet.png").string()}, &out, &err), 1);
  EXPECT_NE(err.find("cannot write " + (dir / "sheet.png").string()), std::string::npos) << err;
  fs::create_directories(dir / "gen/1.txt");
  const std::string command = std::string(WELLSPRING_LEVELGEN_TOOL) + " --seed 1 --count 1 --out " + (dir / "gen").string() + " 2>" +
                              (dir / "err.txt").string() + " >/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_NE(ReadFile(dir / "err.txt").find("cannot write " + (dir / "gen/1.txt").string() + "; stopping"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir / "gen/1.txt"));
}

}  // namespace
}  // namespace ws
