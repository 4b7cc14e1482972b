// The level loader: tiles into the right cells with the file's angles, one board per load, the
// clean, refused texts leaving an empty board, and the scan of the level folder.
#include <filesystem>
#include <fstream>

#include "core/LevelBoardFixture.h"
#include "engine/Log.h"

namespace ws {
namespace {

using LevelLoader = LevelBoardTest;

TEST_F(LevelLoader, PutsEachTileInItsCellUnderTheRootWithTheFilesAngle) {
  LevelDataModel level = Board(3, 4, {{NodeType::Start, "0-0", -270}, {NodeType::Curve, "2-0", -90},
                                      {NodeType::Goal, "0-2", -180}, {NodeType::Straight, "1-3", 0}});
  ASSERT_TRUE(loader->LoadLevel(Text(level)));
  EXPECT_EQ(signals.starts, 1);
  EXPECT_EQ(loader->levelData, level);
  ASSERT_EQ(loader->allPipes.size(), 4u);
  EXPECT_EQ(grid->GridNodes.size(), 12u);

  const float size = grid->nodeSize;
  Vec3 topLeft = grid->GridNodes.Find("0-0")->Position();
  for (const NodeDataModel& node : level.nodeDataModels) {
    SCOPED_TRACE(node.gridPosition);
    ThePie* pie = TileIn(node.gridPosition);
    ASSERT_NE(pie, nullptr);
    SceneObject& tile = pie->Object();
    EXPECT_EQ(tile.Parent(), root);
    // Exactly the cell's place: tiles of one row share one y and of one column one x, to the bit.
    Vec3 cell = grid->GridNodes.Find(node.gridPosition)->Position();
    EXPECT_EQ(tile.Position().x, cell.x);
    EXPECT_EQ(tile.Position().y, cell.y);
    EXPECT_NEAR(tile.LossyScale().x, grid->nodeScaleValue, 1e-5);
    EXPECT_EQ(tile.Rotation(), node.angle);
    EXPECT_EQ(pie->completeRotation, node.angle);
  }
  // 0-0 is the top-left cell, 2-0 two cells below it, 0-2 two cells to its right.
  EXPECT_NEAR(TileIn("2-0")->Object().Position().y, topLeft.y - 2 * size, 1e-5);
  EXPECT_EQ(TileIn("2-0")->Object().Position().x, topLeft.x);
  EXPECT_NEAR(TileIn("0-2")->Object().Position().x, topLeft.x + 2 * size, 1e-5);
  EXPECT_EQ(TileIn("0-2")->Object().Position().y, topLeft.y);

  // The start is named for the path code; the others keep their template names.
  EXPECT_EQ(TileIn("0-0")->Object().Name(), "Pipe-Start");
  EXPECT_EQ(TileIn("2-0")->Object().Name(), TileTemplateName(NodeType::Curve));
  EXPECT_EQ(TileIn("1-3")->Object().Name(), TileTemplateName(NodeType::Straight));
  // Level tiles in file order.
  EXPECT_TRUE(loader->allPipes[0].Is(TileIn("0-0")));
  EXPECT_TRUE(loader->allPipes[3].Is(TileIn("1-3")));
}

TEST_F(LevelLoader, OneCellBoardHoldsOneTileAndNoDecoyEvenAtFullShare) {
  loader->decoyTubeChances = {{1000, 100}};
  ASSERT_TRUE(loader->LoadLevel(Text(Board(1, 1, {{NodeType::Goal, "0-0", 0}}))));
  EXPECT_EQ(grid->GridNodes.size(), 1u);
  EXPECT_EQ(root->ChildCount(), 1u);
  EXPECT_EQ(loader->allPipes.size(), 1u);
  EXPECT_EQ(Decoys(), 0);
}

TEST_F(LevelLoader, LoadingTwiceLeavesOneBoardAndEveryCleanResetsTheRound) {
  LevelText text = Text(Board(3, 3, {{NodeType::Start, "1-0", 0}, {NodeType::Straight, "1-1", 0}, {NodeType::Goal, "1-2", 0}}));
  ASSERT_TRUE(loader->LoadLevel(text));
  host.RunFrames(2);
  controller->completed = true;
  controller->listPath.emplace_back(root);
  ASSERT_TRUE(loader->LoadLevel(text));
  EXPECT_EQ(root->ChildCount(), 3u);
  EXPECT_EQ(gridParent->ChildCount(), 9u);
  EXPECT_EQ(loader->allPipes.size(), 3u);
  EXPECT_FALSE(controller->completed);
  EXPECT_TRUE(controller->listPath.empty());
  EXPECT_EQ(signals.starts, 2);
  EXPECT_EQ(signals.clears, 2);
  EXPECT_EQ(signals.defaultOperating, 2);

  loader->CleanLevel();  // at once, not at the end of the frame
  EXPECT_EQ(root->ChildCount(), 0u);
  EXPECT_EQ(gridParent->ChildCount(), 0u);
  EXPECT_TRUE(loader->allPipes.empty());
  EXPECT_TRUE(loader->pipeDesigns.empty());
  EXPECT_EQ(signals.clears, 3);
  EXPECT_EQ(signals.defaultOperating, 3);
  EXPECT_EQ(signals.starts, 2);
}

TEST_F(LevelLoader, CarriedMembersAndIntegerAnglesDoNotChangeTheBoard) {
  const std::string nodes =
      R"([{"nodeType": 5, "gridPosition": "0-0", "angle": -270}, {"nodeType": 4, "gridPosition": "1-1", "angle": -90.0}])";
  const std::vector<std::string> texts = {
      R"({"totalRows": 2, "totalColumns": 2, "nodeDataModels": )" + nodes + "}",
      R"({"totalRows": 2, "totalColumns": 2, "nodeDataModels": )" + nodes + R"(, "pipeOrder": null, "decoyDatas": null})",
      R"({"totalRows": 2, "totalColumns": 2, "nodeDataModels": )" + nodes +
          R"(, "pipeOrder": ["0-0", "1-1"], "decoyDatas": [{"nodeType": 1, "gridPosition": "0-1", "angle": 0}]})",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(loader->LoadLevel({"carried.txt", text}));
    EXPECT_EQ(root->ChildCount(), 2u);  // designer decoys are carried, not placed
    EXPECT_EQ(TileIn("0-0")->Object().Rotation(), -270.0f);
    EXPECT_EQ(TileIn("0-0")->completeRotation, -270.0f);
    EXPECT_EQ(TileIn("1-1")->completeRotation, -90.0f);
  }
}

TEST_F(LevelLoader, StaleCarriedEntriesAreSkippedWithAWarningAndTheLevelPlays) {
  const std::string text = R"({"totalRows": 2, "totalColumns": 2, "nodeDataModels": [{"nodeType": 5, "gridPosition": "0-0"},
      {"nodeType": 4, "gridPosition": "0-1", "angle": -180}], "pipeOrder": ["0-0", "4-4", "0-1"],
      "decoyDatas": [{"nodeType": 1, "gridPosition": "9-0"}]})";
  LogCapture log;
  ASSERT_TRUE(loader->LoadLevel({"12.txt", text}));
  EXPECT_EQ(signals.starts, 1);
  EXPECT_EQ(root->ChildCount(), 2u);
  EXPECT_EQ(loader->levelData.pipeOrder, (std::vector<std::string>{"0-0", "0-1"}));
  EXPECT_TRUE(log.Contains("level '12.txt': pipeOrder[1]: gridPosition \"4-4\" is outside the board of 2 rows and 2 columns; "
                           "skipped (not read in play; the level plays)"));
  EXPECT_TRUE(log.Contains("level '12.txt': decoyDatas[0]: gridPosition \"9-0\" is outside"));
  for (const LogLine& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(LevelLoader, RefusedTextsLeaveAnEmptyBoardNameTheLevelAndStartNoGame) {
  const std::string good = SerializeLevel(Board(3, 3, {{NodeType::Start, "0-0", 0}, {NodeType::Goal, "0-1", 0}}));
  struct Case {
    std::string text;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"", "Level is empty!"},
      {"{\"totalRows\": 3, \"totalColumns\"", "not valid JSON"},
      {"[]", "not a JSON object"},
      {R"({"totalRows": 3, "totalColumns": 3})", "nodeDataModels is missing"},
      // The design built the first tiles before it met the bad one; nothing is built here.
      {R"({"totalRows": 3, "totalColumns": 3, "nodeDataModels": [{"nodeType": 5, "gridPosition": "0-0"},
          {"nodeType": 0, "gridPosition": "a-b"}]})", "gridPosition \"a-b\" is not row-column"},
      {R"({"totalRows": 3, "totalColumns": 3, "nodeDataModels": [{"nodeType": 5, "gridPosition": "0-0"},
          {"nodeType": 0, "gridPosition": "3-0"}]})", "is outside the board"},
      {R"({"totalRows": 3, "totalColumns": 3, "nodeDataModels": [{"nodeType": 6, "gridPosition": "0-0"}]})",
       "nodeType 6 is not a tile kind"},
      {R"({"totalRows": 3, "totalColumns": 3, "nodeDataModels": [{"nodeType": 2, "gridPosition": "0-0", "angle": 30}]})",
       "angle 30 is not a quarter turn"},
      {R"({"totalRows": 0, "totalColumns": 3, "nodeDataModels": []})", "totalRows 0 is out of range"},
      {R"({"totalRows": 3, "totalColumns": 13, "nodeDataModels": []})", "totalColumns 13 is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ASSERT_TRUE(loader->LoadLevel({"good.txt", good}));
    int starts = signals.starts;
    LogCapture log;
    EXPECT_FALSE(loader->LoadLevel({"7.txt", c.text}));
    EXPECT_EQ(root->ChildCount(), 0u);
    EXPECT_EQ(gridParent->ChildCount(), 0u);
    EXPECT_TRUE(grid->GridNodes.empty());
    EXPECT_TRUE(loader->allPipes.empty());
    EXPECT_EQ(loader->levelData, LevelDataModel{});
    EXPECT_EQ(signals.starts, starts);
    EXPECT_TRUE(log.Contains("level '7.txt' not loaded (")) << (log.Lines().empty() ? "" : log.Lines().back().text);
    EXPECT_TRUE(log.Contains(c.reason));
    EXPECT_TRUE(log.Contains("the board stays empty"));
  }
}

TEST_F(LevelLoader, AMissingTemplateOrGridRefusesBeforeAnythingIsBuilt) {
  LevelText text = Text(Board(2, 2, {{NodeType::Start, "0-0", 0}, {NodeType::Cross, "0-1", 0}, {NodeType::Goal, "1-1", 0}}));
  loader->pipeDataGroup.erase(NodeType::Cross);
  LogCapture log;
  EXPECT_FALSE(loader->LoadLevel(text));
  EXPECT_TRUE(log.Contains("no tile template is set for Cross"));
  loader->pipeDataGroup[NodeType::Cross] = "Pipe-Nowhere";
  EXPECT_FALSE(loader->LoadLevel(text));
  EXPECT_TRUE(log.Contains("the tile template 'Pipe-Nowhere' is not registered"));
  loader->pipeDataGroup[NodeType::Cross] = TileTemplateName(NodeType::Cross);
  grid->gridPlane = Ref<SpriteRenderer>();  // the grid cannot lay out its cells
  EXPECT_FALSE(loader->LoadLevel(text));
  EXPECT_TRUE(log.Contains("the grid could not build its cells"));
  EXPECT_EQ(root->ChildCount(), 0u);
  EXPECT_EQ(signals.starts, 0);
}

TEST_F(LevelLoader, DebugLevelLoadsTheTestAsset) {
  loader->testLevelAsset = Text(Board(2, 2, {{NodeType::Start, "1-0", 0}, {NodeType::Goal, "1-1", 0}}), "debug.txt");
  loader->LoadDebugLevel();
  EXPECT_EQ(signals.starts, 1);
  EXPECT_NE(TileIn("1-1"), nullptr);
}

class LevelFolder : public LevelBoardTest {
 protected:
  void SetUp() override {
    LevelBoardTest::SetUp();
    dir = std::filesystem::temp_directory_path() /
          ("ws_levels_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    LevelBoardTest::TearDown();
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  std::filesystem::path dir;
};

TEST_F(LevelFolder, GapsInTheNumberingMoveLaterLevelsUp) {
  Write("1.txt", "one");
  Write("2.txt", "two");
  Write("4.txt", "four");
  Write("0.txt", "zero");       // numbering starts at 1
  Write("1001.txt", "beyond");  // and ends at 1000
  Write("03.txt", "padded");
  Write("5.json", "other");
  loader->LoadLevelData(dir.string());
  ASSERT_EQ(loader->levels.size(), 3u);
  EXPECT_EQ(loader->levels[0].name, "1.txt");
  EXPECT_EQ(LevelManager::TextOf(loader->levels[1]), "two");
  EXPECT_EQ(loader->levels[2].name, "4.txt");
  EXPECT_EQ(LevelManager::TextOf(loader->levels[2]), "four");
}

TEST_F(LevelFolder, OversizedFilesAndAMissingFolderAddNothingAndSaySo) {
  Write("1.txt", "");
  Write("2.txt", std::string((1 << 20) + 1, ' '));
  Write("3.txt", "three");
  LogCapture log;
  loader->LoadLevelData(dir.string());
  ASSERT_EQ(loader->levels.size(), 2u);
  EXPECT_EQ(LevelManager::TextOf(loader->levels[0]), "");  // an empty file is a level; it is refused when played
  EXPECT_EQ(loader->levels[1].name, "3.txt");
  EXPECT_TRUE(log.Contains("2.txt: the file is 1048577 bytes, more than a level can be (1 MiB); skipped"));
  loader->LoadLevelData((dir / "nowhere").string());
  EXPECT_EQ(loader->levels.size(), 2u);
  EXPECT_TRUE(log.Contains("is not a folder; no levels added"));
}

// The list keeps where each level is, not its text: a level is read when it is played, so one
// whose file went away or grew past the limit after the list was made is refused by name, with
// the reason, and the board stays empty.
TEST_F(LevelFolder, ALevelIsReadFromItsFileWhenPlayed) {
  const std::string good = SerializeLevel(Board(3, 3, {{NodeType::Start, "0-0", 0}, {NodeType::Goal, "0-1", 0}}));
  Write("1.txt", good);
  Write("2.txt", good);
  Write("3.txt", good);
  loader->LoadLevelData(dir.string());
  ASSERT_EQ(loader->levels.size(), 3u);
  for (const LevelText& level : loader->levels) EXPECT_TRUE(level.text.empty()) << level.name;
  EXPECT_TRUE(loader->LoadLevel(loader->levels[0]));
  EXPECT_EQ(loader->levelData.totalRows, 3);

  std::filesystem::remove(dir / "2.txt");
  Write("3.txt", std::string((1 << 20) + 1, ' '));
  LogCapture log;
  EXPECT_FALSE(loader->LoadLevel(loader->levels[1]));
  EXPECT_TRUE(log.Contains("level '2.txt' not loaded (the file cannot be read (No such file or directory))"));
  EXPECT_FALSE(loader->LoadLevel(loader->levels[2]));
  EXPECT_TRUE(log.Contains("level '3.txt' not loaded (the file is 1048577 bytes, more than a level can be (1 MiB))"));
  EXPECT_EQ(loader->levelData.totalRows, 0);
  EXPECT_TRUE(loader->pipeDesigns.empty());
}

// The designer tools read levels and sources through the same reader: a file past the limit is
// refused by its size (a sparse 2 GiB file is never read), a stream without a size (a device) is
// read only one byte past the limit, and a file exactly at the limit is read whole.
TEST_F(LevelFolder, TheFileReaderNeverHoldsMoreThanTheLimit) {
  namespace fs = std::filesystem;
  Write("exact.txt", std::string(kMaxLevelFileBytes, 'x'));
  Write("huge.txt", "");
  fs::resize_file(dir / "huge.txt", std::uintmax_t{2} << 30);
  struct Case {
    fs::path path;
    std::string error;  // empty: read
  };
  const std::vector<Case> cases = {
      {dir / "exact.txt", ""},
      {dir / "huge.txt", "the file is 2147483648 bytes, more than a level can be (1 MiB)"},
      {"/dev/zero", "the file runs past 1 MiB, more than a level can be"},
      {dir, "it is a folder, not a file"},
      {dir / "missing.txt", "the file cannot be read (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    LevelFileRead read = ReadLevelFile(c.path);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.text.has_value(), c.error.empty());
  }
  EXPECT_EQ(ReadLevelFile(dir / "exact.txt").text->size(), kMaxLevelFileBytes);
}

}  // namespace
}  // namespace ws
