// The editor's level files: a drawn level saved, checked like the shipped ones, played and won;
// shipped levels opened and saved back byte for byte; saving never replaces another level and
// a failed save changes nothing; unsaved work is never dropped without asking; undo; the live
// check panel.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "app/Subcommands.h"
#include "content/EditorCheck.h"
#include "content/LevelSolver.h"
#include "content/PlayScene.h"
#include "content/TileGeometry.h"
#include "content/TileTemplates.h"
#include "foundation/EventManager.h"
#include "support/GameDataTest.h"
#include "core/ThePie.h"
#include "support/ReplayDriver.h"
#include "support/ScreenDriver.h"
#include "core/LevelManager.h"
#include "editor/EditorFixture.h"
#include "editor/LevelDesignFile.h"

namespace ws {
namespace {

// What the drawing below makes: the valve pours right through a straight (drawn upright, so it
// needs a tap) into a curve turned down to the goal, which takes water from above; a cross,
// locked, is the designer's decoy.
LevelDataModel DrawnLevel() {
  LevelDataModel level;
  level.totalRows = 3;
  level.totalColumns = 3;
  level.nodeDataModels = {{NodeType::Start, "0-0", 0},
                          {NodeType::Goal, "1-2", -90},
                          {NodeType::Straight, "0-1", -90},
                          {NodeType::Curve, "0-2", -90}};
  level.pipeOrder = std::vector<std::string>{"0-0", "0-1", "0-2", "1-2"};
  level.decoyDatas = std::vector<NodeDataModel>{{NodeType::Cross, "2-0", 0}};
  return level;
}

using EditorFiles = EditorTest;

TEST_F(EditorFiles, ADrawnLevelSavesInTheLoadersFormatAndPassesCheckLevels) {
  OpenEditor(Board(3, 3));
  EXPECT_NE(WaitForCheck().find("the board is empty"), std::string::npos) << LabelText("Check");
  Paint("0-0", NodeType::Start);
  EXPECT_NE(WaitForCheck().find("goal missing"), std::string::npos);
  Paint("0-1", NodeType::Straight);
  Click("0-1", 1);
  Paint("1-2", NodeType::Goal);
  Click("1-2", 1);
  EXPECT_NE(WaitForCheck().find("no path from the valve"), std::string::npos) << LabelText("Check");
  Paint("0-2", NodeType::Curve);
  Click("0-2", 1);
  EXPECT_NE(WaitForCheck().find("Solvable</color>: path 2, fewest taps 1"), std::string::npos) << LabelText("Check");
  Paint("2-0", NodeType::Cross);
  host.KeyChar('l');
  Click("2-0", 1);
  host.KeyChar('l');
  host.KeyChar('o');
  Drag({"0-0", "0-1", "0-2", "1-2"}, 0);
  EXPECT_NE(LabelText("File").find("(unsaved)"), std::string::npos);

  host.KeyChar('s', true);
  const auto saved = out / "designs" / "1.txt";
  ASSERT_TRUE(std::filesystem::exists(saved)) << LabelText("Status");
  EXPECT_EQ(ReadText(saved), SerializeLevel(DrawnLevel()));
  EXPECT_EQ(LabelText("File").find("(unsaved)"), std::string::npos);
  EXPECT_EQ(RunCheckLevels({(out / "designs").string()}), 0);
  // Only the level file is left in the folder: the temporary file went into its place.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out / "designs"), {}), 1);
}

// The drawn level in the game itself: an asset folder whose only level is the drawn one (the
// art and the shop's data are the real ones), the play scene opened on it, and the tiles tapped
// round to the fewest-taps solution as a player would.
class DrawnLevelInPlay : public GameDataTest {
 protected:
  ThePie* TileInCell(const std::string& cell) {
    SceneObject* c = GridController::Instance()->GridNodes.Find(cell);
    if (!c) return nullptr;
    for (ThePie* t : Engine::Current().FindObjectsOfType<ThePie>())
      if ((t->Object().Position().xy() - c->Position().xy()).Length() < 1e-3f) return t;
    return nullptr;
  }
  static int Quarter(float degrees) { return ((static_cast<int>(std::lround(degrees / 90)) % 4) + 4) % 4; }
};

TEST_F(DrawnLevelInPlay, LoadsIntoTheSameBoardAndIsWonByTaps) {
  const auto assets = dir / "assets";
  std::filesystem::create_directories(assets / "Levels");
  for (const auto& entry : std::filesystem::directory_iterator(Sprites::AssetDir()))
    if (entry.path().filename() != "Levels") std::filesystem::create_directory_symlink(entry.path(), assets / entry.path().filename());
  const LevelDataModel level = DrawnLevel();
  std::ofstream(assets / "Levels" / "1.txt") << SerializeLevel(level);
  Sprites::SetAssetDir(assets.string());

  struct Won {
    int count = 0;
    void On(const OnGameCompleted&) { ++count; }
  } won;
  Engine engine;
  HeadlessHost host(engine);
  RegisterContent(engine);
  SetPlayStartLevel(0);
  engine.LoadScene(kPlaySceneName);
  host.RunFrames(2);
  EventManager::Instance().AddListener<OnGameCompleted>({&won, &Won::On});
  ASSERT_EQ(LevelManager::Instance()->levels.size(), 1u);

  // The same board: its size, and the drawn kind in every drawn cell; the locked decoy is
  // carried, not placed (its cell holds a random decoy or nothing).
  EXPECT_EQ(LevelManager::Instance()->levelData, level);
  for (const auto& node : level.nodeDataModels) {
    ThePie* tile = TileInCell(node.gridPosition);
    ASSERT_NE(tile, nullptr) << node.gridPosition;
    EXPECT_EQ(tile->completeRotation, node.angle) << node.gridPosition;
    EXPECT_EQ(tile->Object().Name(), TileTemplateName(node.nodeType)) << node.gridPosition;
  }
  TapCount plan = MinimumTaps(level);
  ASSERT_TRUE(plan.solvable);
  for (size_t i = 0; i < level.nodeDataModels.size() && won.count == 0; ++i) {
    const NodeDataModel& node = level.nodeDataModels[i];
    if (node.nodeType == NodeType::Start) continue;
    ThePie* tile = TileInCell(node.gridPosition);
    const int symmetry = ShapeOf(node.nodeType).symmetry;
    for (int tap = 0; tap < 4 && won.count == 0; ++tap) {
      if ((Quarter(tile->Object().Rotation()) - Quarter(static_cast<float>(plan.angles[i]))) % symmetry == 0) break;
      host.TapWorld(tile->Object().Position().xy());
      host.RunFrames(10);
    }
  }
  EXPECT_TRUE(RunUntil(host, [&] { return won.count > 0; }, 3));
  EXPECT_EQ(won.count, 1);
  EventManager::Instance().RemoveListener<OnGameCompleted>({&won, &Won::On});
}

TEST_F(EditorFiles, EveryShippedLevelSavesBackByteForByte) {
  OpenEditor();
  std::vector<std::filesystem::path> files = LevelFilesOf(Sprites::AssetDir() + "/Levels");
  ASSERT_GE(files.size(), 30u);
  int different = 0;
  for (const auto& file : files) {
    OpenedDesign opened = ReadDesignFile(file);
    ASSERT_TRUE(opened.level) << opened.error;
    std::vector<std::string> order = PlaceDesign(*manager, *opened.level);
    const std::string again = SerializeLevel(LevelOfDesign(*manager, order));
    if (again != opened.text) ++different;
    EXPECT_EQ(again, opened.text) << file;
  }
  EXPECT_EQ(different, 0);
}

TEST_F(EditorFiles, OpenedThroughThePopupAndSavedItIsTheSameFile) {
  OpenEditor();
  host.KeyChar('o', true);
  ASSERT_NE(LabelText("Question").find("/1.txt"), std::string::npos) << LabelText("Question");
  Tap("Next");
  ASSERT_NE(LabelText("Question").find("/2.txt"), std::string::npos) << LabelText("Question");
  Tap("Open");
  EXPECT_EQ(manager->rows * manager->columns, 9);
  host.KeyChar('s', true);
  EXPECT_EQ(ReadText(out / "designs" / "2.txt"), ReadText(Sprites::AssetDir() + "/Levels/2.txt"));
}

TEST_F(EditorFiles, SavingNeverReplacesAnotherLevelWithoutAsking) {
  std::filesystem::create_directories(out / "designs");
  const auto mine = out / "designs" / "1.txt";
  std::ofstream(mine) << "another designer's level\n";
  OpenEditor(Opening(Sprites::AssetDir() + "/Levels/1.txt"));
  host.KeyChar('s', true);
  ASSERT_TRUE(FindButton("Save as 2")) << LabelText("Question");
  Tap("Save as 2");
  EXPECT_EQ(ReadText(mine), "another designer's level\n");
  EXPECT_EQ(ReadText(out / "designs" / "2.txt"), ReadText(Sprites::AssetDir() + "/Levels/1.txt"));

  // 2.txt is this design's own now: the next save replaces it without a question...
  Paint("2-2", NodeType::Cross);
  host.KeyChar('s', true);
  EXPECT_FALSE(FindButton("Replace"));
  EXPECT_NE(ReadText(out / "designs" / "2.txt").find("\"2-2\""), std::string::npos);
  // ...until somebody else changes it.
  std::ofstream(out / "designs" / "2.txt") << "edited elsewhere\n";
  Click("2-2", 1);
  host.KeyChar('s', true);
  ASSERT_TRUE(FindButton("Replace"));
  Tap("Cancel");
  EXPECT_EQ(ReadText(out / "designs" / "2.txt"), "edited elsewhere\n");
  host.KeyChar('s', true);
  Tap("Replace");
  EXPECT_NE(ReadText(out / "designs" / "2.txt").find("\"2-2\""), std::string::npos);
}

TEST_F(EditorFiles, AFolderThatCannotBeMadeSavesNothingAndSaysSo) {
  std::ofstream(out / "plain-file") << "x";
  OpenEditor(SavingIn((out / "plain-file" / "designs").string()));
  Paint("0-0", NodeType::Start);
  host.KeyChar('s', true);
  EXPECT_NE(LabelText("Status").find("not saved: the folder"), std::string::npos) << LabelText("Status");
  EXPECT_NE(LabelText("Status").find("the design stays open"), std::string::npos);
  EXPECT_NE(LabelText("File").find("(unsaved)"), std::string::npos);
  EXPECT_EQ(ReadText(out / "plain-file"), "x");
}

TEST(LevelDesignFiles, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
  const auto dir = FreshFolder("full-disk");
  std::ofstream(dir / "1.txt") << "old level\n";
  // A real child process whose files may not grow past 64 bytes: its write fails as on a
  // full disk (EFBIG instead of ENOSPC), through the same calls.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    SaveOutcome outcome = SaveLevelText(dir, 1, std::string(4096, 'x'), true);
    const bool clear = outcome.kind == SaveOutcome::Kind::Failed &&
                       outcome.message.find("File too large") != std::string::npos &&
                       outcome.message.find("nothing on disk changed") != std::string::npos;
    _exit(clear ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadText(dir / "1.txt"), "old level\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  std::filesystem::remove_all(dir);
}

// A folder the saving user may not write (root is let through any mode, so the child drops to
// the unprivileged user first): nothing is written, the old file stays, and the message says so.
TEST(LevelDesignFiles, AReadOnlyFolderLeavesTheOldFileAndSaysWhy) {
  const auto dir = FreshFolder("read-only");
  std::ofstream(dir / "1.txt") << "old level\n";
  std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                        std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                        std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    SaveOutcome replaced = SaveLevelText(dir, 1, "new level\n", true);
    SaveOutcome added = SaveLevelText(dir, 2, "new level\n", false);
    const bool clear = replaced.kind == SaveOutcome::Kind::Failed && added.kind == SaveOutcome::Kind::Failed &&
                       replaced.message.find("Permission denied") != std::string::npos;
    _exit(clear ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child exit " << WEXITSTATUS(status);
  EXPECT_EQ(ReadText(dir / "1.txt"), "old level\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  std::filesystem::remove_all(dir);
}

TEST(LevelDesignFiles, NumbersAndExistingFiles) {
  const auto dir = FreshFolder("numbers");
  EXPECT_EQ(NextFreeLevelNumber(dir / "missing"), 1);
  EXPECT_EQ(SaveLevelText(dir, 1, "a\n", false).kind, SaveOutcome::Kind::Written);
  EXPECT_EQ(SaveLevelText(dir, 1, "a\n", false).kind, SaveOutcome::Kind::Unchanged);
  EXPECT_EQ(SaveLevelText(dir, 1, "b\n", false).kind, SaveOutcome::Kind::Exists);
  EXPECT_EQ(ReadText(dir / "1.txt"), "a\n");
  EXPECT_EQ(SaveLevelText(dir, 5, "c\n", false).kind, SaveOutcome::Kind::Written);
  EXPECT_EQ(NextFreeLevelNumber(dir), 6);  // after the highest: a gap would move later levels
  EXPECT_EQ(SaveLevelText(dir, kLastLevelNumber + 1, "d\n", false).kind, SaveOutcome::Kind::Failed);
  std::ofstream(dir / (std::to_string(kLastLevelNumber) + ".txt")) << "e";
  EXPECT_EQ(NextFreeLevelNumber(dir), std::nullopt);
  std::filesystem::remove_all(dir);
}

// ---- unsaved work, undo, size ----

using EditorCommands = EditorTest;

TEST_F(EditorCommands, UnsavedWorkIsNeverDroppedWithoutAsking) {
  OpenEditor();
  EXPECT_FALSE(engine.HoldClose());  // nothing to lose: the window just closes
  Paint("1-1", NodeType::Curve);
  host.KeyChar('n', true);
  ASSERT_TRUE(FindButton("Discard"));
  Tap("Cancel");
  EXPECT_TRUE(Cell("1-1")->GetNodeData());
  host.KeyChar('o', true);
  Tap("Cancel");
  EXPECT_TRUE(Cell("1-1")->GetNodeData());
  EXPECT_TRUE(engine.HoldClose());  // closing the window asks
  ASSERT_TRUE(FindButton("Discard"));
  Tap("Cancel");
  EXPECT_FALSE(engine.QuitRequested());
  host.Back();
  Tap("Discard");
  EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(EditorCommands, SaveFromTheQuestionThenGoesOn) {
  OpenEditor();
  Paint("1-1", NodeType::Curve);
  host.KeyChar('n', true);
  Tap("Save");
  EXPECT_TRUE(std::filesystem::exists(out / "designs" / "1.txt"));
  EXPECT_FALSE(Cell("1-1")->GetNodeData());  // and the new design started
}

// A window click presses and releases within one frame: the popup's button closes the popup
// before the board's turn, and the board under the button must not take the same press.
TEST_F(EditorCommands, AQuickClickOnAPopupButtonPaintsNothingUnderIt) {
  struct Case {
    const char* choice;
    int tilesAfter;  // Cancel keeps the design; Discard starts a new one; Save saves, then starts it
  };
  for (const Case& c : {Case{"Cancel", 1}, Case{"Discard", 0}, Case{"Save", 0}}) {
    SCOPED_TRACE(c.choice);
    OpenEditor();
    Paint("0-0", NodeType::Straight);
    host.KeyChar('n', true);
    Button* button = FindButton(c.choice);
    ASSERT_TRUE(button);
    const Vec2 p = ScreenPointOf(button->Object());
    ASSERT_TRUE(manager->CellUnderPointer(p)) << "the button should stand over a cell";
    engine.GetInput().Queue({InputEvent::Type::PointerDown, p});
    engine.GetInput().Queue({InputEvent::Type::PointerUp, p});
    host.Step();
    host.Step();
    int tiles = 0;
    for (const auto& cell : manager->nodeDesigns) tiles += cell && cell->GetNodeData() ? 1 : 0;
    EXPECT_EQ(tiles, c.tilesAfter);
    EXPECT_FALSE(manager->CellUnderPointer(p)->GetNodeData());
    std::filesystem::remove_all(out);
  }
}

// A design opened from a deep folder: its line under the order status draws within its own
// box (one line, inside the screen), not over the status above nor past the screen's edges.
TEST_F(EditorCommands, ALongFilePathStaysOnItsOwnLine) {
  const auto deep = out / "designs-of-the-spring-collection" / "second-draft-for-the-review-of-this-week";
  std::filesystem::create_directories(deep);
  std::filesystem::copy_file(Sprites::AssetDir() + "/Levels/12.txt", deep / "12.txt");
  OpenEditor(Opening((deep / "12.txt").string()));
  SceneObject* file = engine.FindObject("File");
  ASSERT_TRUE(file);
  const Rect box = ScreenRectOf(*file);
  auto band = [&] {
    host.RenderFrame();
    std::vector<Rgba8> pixels;
    for (int y = static_cast<int>(box.y) - 30; y < static_cast<int>(box.y + box.h) + 10; ++y)
      for (int x = 0; x < 540; ++x) pixels.push_back(host.ReadPixel(x, y));
    return pixels;
  };
  const std::vector<Rgba8> with = band();
  file->SetActive(false);
  const std::vector<Rgba8> without = band();
  int outside = 0, inside = 0;
  size_t i = 0;
  for (int y = static_cast<int>(box.y) - 30; y < static_cast<int>(box.y + box.h) + 10; ++y)
    for (int x = 0; x < 540; ++x, ++i) {
      const bool differs = with[i].r != without[i].r || with[i].g != without[i].g || with[i].b != without[i].b;
      const bool inBox = x >= box.x && x < box.x + box.w && y >= box.y - 2 && y < box.y + box.h + 2;
      (inBox ? inside : outside) += differs ? 1 : 0;
    }
  EXPECT_GT(inside, 100) << "the file line is drawn";
  EXPECT_EQ(outside, 0) << "the file line runs out of its box";
  const std::string& shown = file->GetComponent<Label>()->text;
  EXPECT_EQ(shown.rfind("\u2026", 0), 0u) << shown;  // the path's start gave way to its end
  EXPECT_NE(shown.find("-of-this-week/12.txt   5 x 5"), std::string::npos) << shown;
}

TEST_F(EditorCommands, UndoTakesBackOnePressAtATime) {
  OpenEditor();
  SelectKind(NodeType::Straight);
  Drag({"0-0", "0-1", "0-2"}, 0);
  Click("0-1", 1);
  host.KeyChar('l');
  Click("0-2", 1);
  host.KeyChar('l');
  host.KeyChar('z', true);
  EXPECT_FALSE(Cell("0-2")->isLocked);
  host.KeyChar('z', true);
  EXPECT_EQ(Cell("0-1")->GetNodeData()->angle, 0);
  EXPECT_EQ(Cell("0-1")->angle, 0);
  host.KeyChar('z', true);  // the whole drag
  for (const char* name : {"0-0", "0-1", "0-2"}) EXPECT_FALSE(Cell(name)->GetNodeData()) << name;
  EXPECT_EQ(LabelText("File").find("(unsaved)"), std::string::npos);
}

// Keys as the window and a replay deliver them: Ctrl+Z (and Backspace) arrive as the undo key,
// not as the character z with Ctrl, so the editor's undo must take that key.
TEST_F(EditorCommands, TheUndoKeyOfTheWindowTakesBackTheLastEdit) {
  OpenEditor();
  SelectKind(NodeType::Straight);
  Click("0-0", 0);
  Click("0-1", 0);
  std::string why;
  ASSERT_TRUE(PlayReplay(host, "0 key Ctrl+Z\n", &why)) << why;
  EXPECT_TRUE(Cell("0-0")->GetNodeData());
  EXPECT_FALSE(Cell("0-1")->GetNodeData());
  ASSERT_TRUE(PlayReplay(host, "0 key Backspace\n", &why)) << why;
  EXPECT_FALSE(Cell("0-0")->GetNodeData());
}

TEST_F(EditorCommands, ResizingKeepsTheTilesThatStillFit) {
  OpenEditor(Board(3, 3));
  Paint("0-0", NodeType::Start);
  Paint("2-2", NodeType::Goal);
  host.KeyChar(']');
  host.KeyChar('=');
  EXPECT_EQ(manager->rows, 4);
  EXPECT_EQ(manager->columns, 4);
  EXPECT_TRUE(Cell("0-0")->GetNodeData());
  EXPECT_TRUE(Cell("2-2")->GetNodeData());
  host.KeyChar('[');
  host.KeyChar('[');
  EXPECT_EQ(manager->rows, 2);
  EXPECT_FALSE(Cell("2-2"));
  host.KeyChar('z', true);
  EXPECT_EQ(manager->rows, 3);
  EXPECT_TRUE(Cell("2-2")->GetNodeData());
}

// A board of curves with the goal walled off: the water can wander a very long way, so the
// search runs past the in-frame budget and finishes on the worker with check-levels' budget.
TEST_F(EditorCommands, ABigBoardIsCheckedOffTheFrameWithTheFullBudget) {
  LevelDataModel level;
  level.totalRows = kMaxBoardRows;
  level.totalColumns = kMaxBoardColumns;
  level.nodeDataModels = {{NodeType::Start, "0-0", 0}, {NodeType::Goal, "15-11", 0}};
  for (int r = 0; r < level.totalRows; ++r)
    for (int c = 0; c < level.totalColumns; ++c) {
      const std::string cell = GridController::CellName(r, c);
      if (cell != "0-0" && cell != "15-11" && cell != "14-11" && cell != "15-10")
        level.nodeDataModels.push_back({NodeType::Curve, cell, 0});
    }
  std::filesystem::create_directories(out);
  std::ofstream(out / "7.txt") << SerializeLevel(level);
  OpenEditor(Opening((out / "7.txt").string()));
  EXPECT_NE(WaitForCheck().find("Undecided</color>: the search stopped after 2000000 steps"), std::string::npos)
      << LabelText("Check");
}

TEST(DesignCheckReasons, SayWhatIsMissingOrWhereTheWaterStops) {
  auto board = [](std::vector<NodeDataModel> nodes) {
    LevelDataModel level;
    level.totalRows = 2;
    level.totalColumns = 3;
    level.nodeDataModels = std::move(nodes);
    return level;
  };
  const NodeDataModel valve{NodeType::Start, "0-0", 0}, goal{NodeType::Goal, "0-2", 0};
  const struct {
    LevelDataModel level;
    const char* says;
  } cases[] = {
      {board({}), "the board is empty"},
      {board({{NodeType::Straight, "0-1", 0}, goal}), "valve missing"},
      {board({valve}), "goal missing"},
      {board({valve, goal, {NodeType::Start, "1-0", 0}}), "2 valves"},
      {board({valve, goal}), "no path from the valve to the goal"},
      {board({valve, goal}), "no tile in 0-1"},
      {board({valve, {NodeType::Straight, "0-1", -90}, goal}), "Solvable</color>: path 1, fewest taps 1"},
  };
  for (const auto& c : cases) {
    const std::string text = DescribeCheck(CheckDesign(c.level));
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace ws
