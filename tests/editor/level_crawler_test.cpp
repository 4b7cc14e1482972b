// The level crawler: sources in the grid format become level records (sizes, row-major cells,
// valve and goal first, path order, angle codes, unknown codes as straights, positions as
// written), bad sources stop it with the source and line named, and the component writes one
// file per frame into its folder, the earlier files staying when a later source is bad.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "editor/LevelCrawler.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace ws {
namespace {

namespace fs = std::filesystem;
using N = NodeDataModel;
// One-letter kinds keep each expected node list below readable as a row of kind, cell and angle.
constexpr NodeType S = NodeType::Straight, X = NodeType::Cross, C = NodeType::Curve, W = NodeType::DoubleCurve,
                   G = NodeType::Goal, V = NodeType::Start;

// Reads in binary so that a comparison sees the exact bytes, line ends included. A path that
// cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A 2 x 3 table: row 0 "10 20 00", row 1 "30 40 xx"; line 9 (the separator) is never read.
const std::string kTable = "title\n2\n3\n10\n20\n00\n30\n40\nxx\n10 10 10\n";

// One source text with the exact nodes it must yield. The nodes are listed in output order: valve,
// goal, then the path cells in between, although the goal comes last in the source.
struct CrawlCase {
  const char* name;
  std::string text;
  std::vector<N> nodes;
};

// The path lines carry only a row and a column, and the kind is looked up in the table. In kTable,
// cell 0-1 holds "20" and becomes a curve, 1-0 holds "30" and becomes a cross, and 1-1 holds "40"
// and becomes a double curve. Angle codes 1 to 3 turn the valve by -90 degrees per step, so code 3
// gives -270.
TEST(LevelCrawler, ConvertsASourceIntoValveGoalAndPathInOrder) {
  const std::vector<CrawlCase> cases = {
      {"cells row-major, codes to kinds, the separator line ignored",
       kTable + "0 0 0\n0 1\n1 0\n1 1\n0 2\n1 2\n",
       {{V, "0-0", 0}, {G, "1-2", 0}, {C, "0-1", 0}, {X, "1-0", 0}, {W, "1-1", 0}, {S, "0-2", 0}}},
      {"angle code 1", kTable + "0 0 1\n1 2\n", {{V, "0-0", -90}, {G, "1-2", 0}}},
      {"angle code 2", kTable + "0 0 2\n1 2\n", {{V, "0-0", -180}, {G, "1-2", 0}}},
      {"angle code 3", kTable + "0 0 3\n1 2\n", {{V, "0-0", -270}, {G, "1-2", 0}}},
      {"angle codes 0 and 4 give 0", kTable + "0 0 4\n1 2\n", {{V, "0-0", 0}, {G, "1-2", 0}}},
      {"an unknown code (00, xx) is a straight", kTable + "0 0 0\n0 2\n1 2\n1 2\n",
       {{V, "0-0", 0}, {G, "1-2", 0}, {S, "0-2", 0}, {S, "1-2", 0}}},
      {"path cells rewritten in plain decimal", kTable + "1 0 0\n0 02\n01 2\n1 2\n",
       {{V, "1-0", 0}, {G, "1-2", 0}, {S, "0-2", 0}, {S, "1-2", 0}}},
      {"CRLF line ends, a lone CR line dropped",
       "title\r\n\r\n2\r\n3\r\n10\r\n20\r\n00\r\n30\r\n40\r\nxx\r\n--\r\n0 0 1\r\n0 1\r\n1 2\r\n",
       {{V, "0-0", -90}, {G, "1-2", 0}, {C, "0-1", 0}}},
      {"empty lines dropped, extra items and double spaces ignored",
       "\ntitle\n\n2\n3\n10\n20\n00\n\n30\n40\nxx\n--\n0  0 2 9\n\n0 1 7\n1  2\n",
       {{V, "0-0", -180}, {G, "1-2", 0}, {C, "0-1", 0}}},
  };
  for (const CrawlCase& c : cases) {
    SCOPED_TRACE(c.name);
    CrawlResult r = CrawlLevel("a.txt", c.text);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value().totalRows, 2);
    EXPECT_EQ(r.value().totalColumns, 3);
    // Compares the order as well as the contents, so a goal placed after the path cells would fail
    // here.
    EXPECT_EQ(r.value().nodeDataModels, c.nodes);
    // The source format has no path order or decoys, so both optional parts must stay unset rather
    // than become empty lists.
    EXPECT_FALSE(r.value().pipeOrder.has_value());
    EXPECT_FALSE(r.value().decoyDatas.has_value());
  }
}

TEST(LevelCrawler, ABadSourceIsRefusedNamingTheSourceAndTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"title\n2\n", "a.txt: line 2: too short"},
      {"title\n2\n3\n10\n20\n00\n30\n40\nxx\n--\n0 0 0\n", "a.txt: line 11: too short"},
      {"title\ntwo\n3\n", "a.txt: line 2: rows 'two' is not a decimal number"},
      {"title\n2\n3x\n", "a.txt: line 3: columns '3x' is not a decimal number"},
      {"title\n0\n3\n", "a.txt: line 2: rows 0 is not from 1 to 16"},
      {kTable + "0 0 up\n1 2\n", "a.txt: line 11: the valve's angle code 'up' is not a decimal number"},
      {kTable + "0 0\n1 2\n", "a.txt: line 11: the valve needs a row, a column and an angle code"},
      {kTable + "0 0 0\n0 1\n2 0\n1 2\n", "a.txt: line 13: path cell 2-0 is outside the 2 x 3 table"},
      {kTable + "0 0 0\n0 -1\n1 2\n", "a.txt: line 12: path cell 0--1 is outside the 2 x 3 table"},
      {kTable + "0 0 0\n0 b\n1 2\n", "a.txt: line 12: path cell '0 b' is not two decimal numbers"},
      {kTable + "0 0 0\n1\n", "a.txt: line 12: the goal needs a row and a column"},
      // The valve's and the goal's cells are kept as written, so they must be cells the game reads.
      {kTable + "03 0 0\n1 2\n", "a.txt: line 11: the valve's cell 03-0 is not a row and a column in plain decimal"},
      {kTable + "0 0 0\n1 02\n", "a.txt: line 12: the goal's cell 1-02 is not a row and a column in plain decimal"},
      {kTable + "-1 0 0\n1 2\n", "a.txt: line 11: the valve's cell -1-0 is not a row and a column"},
      {kTable + "2 0 0\n1 2\n", "a.txt: line 11: the valve's cell 2-0 is outside the 2 x 3 board"},
      {kTable + "0 0 0\n0 1\n1 3\n", "a.txt: line 13: the goal's cell 1-3 is outside the 2 x 3 board"},
      {kTable + "0 1 0\n0 1\n", "a.txt: line 12: the goal is in the valve's cell 0-1"},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(error);
    CrawlResult r = CrawlLevel("a.txt", text);
    ASSERT_FALSE(r.ok());
    // Only the start of the message is compared, so an expected text may stop before the message
    // does. A message shorter than the expected text still fails.
    EXPECT_EQ(r.error().substr(0, error.size()), error);
  }
}

// Runs the crawler as a component inside an engine, so the frames are stepped by hand and the
// files land in a temporary folder of the test's own.
class CrawlerComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("wellspring-crawl-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An aborted run may have left files under the same name, and they would upset the checks on
    // which files exist.
    fs::remove_all(folder);
    crawler = engine.CreateObject("Crawler")->AddComponent<LevelCrawler>();
    crawler->levelFolder = folder / "Levels";  // created by the first write
  }
  void TearDown() override { fs::remove_all(folder); }
  // Frames until the crawl ends; returns how many it took.
  int Run() {
    int frames = 0;
    // The cap keeps a crawl that never ends from hanging the test. The caller then sees 100
    // frames, or a crawler that is still running.
    while (crawler->Running() && frames < 100) {
      engine.Step(1.0f / 60);
      ++frames;
    }
    return frames;
  }

  Engine engine;
  // Not owned here: the component belongs to the object created in the engine.
  LevelCrawler* crawler = nullptr;
  fs::path folder;
  LogCapture log;
};

TEST_F(CrawlerComponent, WritesOneFilePerFrameInListOrderThenSaysSo) {
  // Files are numbered by place in this list, not by source name: "a" becomes 1.txt, "b" 2.txt and
  // "c" 3.txt.
  crawler->sourceTexts = {{"a", kTable + "0 0 1\n1 0\n1 1\n1 2\n"}, {"b", kTable + "0 0 0\n1 2\n"}, {"c", kTable + "0 1 0\n0 2\n"}};
  crawler->CrawlerLevels();
  // The first file is written at once, then one per frame.
  EXPECT_TRUE(fs::exists(folder / "Levels/1.txt"));
  EXPECT_FALSE(fs::exists(folder / "Levels/2.txt"));
  // Two frames write 2.txt and 3.txt, and a third finds no source left and ends the crawl.
  EXPECT_EQ(Run(), 3);
  for (const char* name : {"1.txt", "2.txt", "3.txt"}) {
    EXPECT_TRUE(log.Contains("Write level success to: " + (folder / "Levels" / name).string())) << name;
  }
  EXPECT_EQ(log.Count("Crawled all levels"), 1);
  EXPECT_EQ(crawler->Written(), 3);
  EXPECT_EQ(crawler->debugModel.nodeDataModels[0].gridPosition, "0-1");  // the last source's record
  // The whole first file, byte for byte.
  EXPECT_EQ(ReadFile(folder / "Levels/1.txt"), ReadFile(fs::path(__FILE__).parent_path() / "fixtures/crawled_2x3.txt"));
  size_t entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(folder / "Levels")) ++entries;
  EXPECT_EQ(entries, 3u) << "no temporary files left behind";
}

TEST_F(CrawlerComponent, StopsAtTheFirstBadSourceKeepingTheFilesBeforeIt) {
  fs::create_directories(folder / "Levels");
  // The unnamed stream closes at the end of this statement, so the old text is on disk before the
  // crawl starts.
  std::ofstream(folder / "Levels/3.txt") << "an older third level\n";
  // "c" is a good source on purpose: if the crawl went on past "b", it would overwrite the older
  // 3.txt.
  crawler->sourceTexts = {{"a", kTable + "0 0 0\n1 2\n"}, {"b", "title\n2\n"}, {"c", kTable + "0 0 0\n1 2\n"}};
  crawler->CrawlerLevels();
  Run();
  EXPECT_FALSE(crawler->Running());
  EXPECT_EQ(crawler->Written(), 1);
  EXPECT_TRUE(fs::exists(folder / "Levels/1.txt"));
  EXPECT_FALSE(fs::exists(folder / "Levels/2.txt"));
  EXPECT_EQ(ReadFile(folder / "Levels/3.txt"), "an older third level\n");
  // rfind with position 0 matches only at the start of the string, so this is a prefix test.
  EXPECT_EQ(crawler->Failure().rfind("b: line 2: too short", 0), 0u) << crawler->Failure();
  EXPECT_TRUE(log.Contains("level crawl stopped at b: line 2: too short"));
  EXPECT_EQ(log.Count("Crawled all levels"), 0);
}

// These sources all convert without error; the refusal comes from the checks made on the number
// and the record before writing.
TEST_F(CrawlerComponent, WritesNothingTheGameWouldRefuseOrNeverRead) {
  struct Case {
    const char* name;
    int first;
    // Gets the converted record before it is checked and may change it. The cases here return an
    // empty string, and the crawl goes on to its own checks.
    std::function<std::string(LevelDataModel&)> beforeSave;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"a number past the last level", 1000, nullptr, "b: level number 1001 is outside 1 to 1000, the numbers the game reads; not written"},
      {"a record spoilt before saving", 1,
       [](LevelDataModel& level) {
         // Node 0 is the valve, moved here off the 2 x 3 board.
         level.nodeDataModels[0].gridPosition = "7-7";
         return std::string();
       },
       "a: the game would refuse this level (nodeDataModels[0]: gridPosition \"7-7\" is outside the board of 2 rows and 3 "
       "columns); not written"},
      {"a stale path entry", 1,
       [](LevelDataModel& level) {
         // The first entry is a real cell and the second is not, so the failure must name
         // pipeOrder[1].
         level.pipeOrder = std::vector<std::string>{"0-0", "5-5"};
         return std::string();
       },
       "a: the game would skip part of this level (pipeOrder[1]: gridPosition \"5-5\" is outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case leaves 1000.txt behind, so each case starts without the folder.
    fs::remove_all(folder);
    // With 1000 as the first number, "a" is written as 1000.txt and "b" would need 1001, one past
    // the last number allowed.
    crawler->firstNumber = c.first;
    crawler->beforeSave = c.beforeSave;
    crawler->sourceTexts = {{"a", kTable + "0 0 0\n1 2\n"}, {"b", kTable + "0 0 0\n1 2\n"}};
    crawler->CrawlerLevels();
    Run();
    EXPECT_EQ(crawler->Failure().rfind(c.failure, 0), 0u) << crawler->Failure();
    EXPECT_FALSE(fs::exists(folder / "Levels/1001.txt"));
    // One crawler serves all the cases, so a new crawl must restart its count: the first case ends
    // at 1, and the later ones, failing on "a", must report 0.
    EXPECT_EQ(crawler->Written(), c.first == 1000 ? 1 : 0);
  }
}

}  // namespace
}  // namespace ws
