// The grid on the board plane: cell names, sizes, anchoring, the debug look, rebuilding.
#include <gtest/gtest.h>

#include "core/GridController.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace ws {
namespace {

// Builds a plane 6 wide and 4 high centred on (1, 2), so it spans x from -2 to 4 and y from 0 to
// 4; the expected positions in the tests follow from these numbers.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.RegisterTemplate("Cell", [](SceneObject& root) {
      auto* sr = root.AddComponent<SpriteRenderer>();
      sr->size = {0.5f, 0.5f};  // the template's sprite is half a unit wide
    });
    SceneObject* plane = engine.CreateObject("Plane");
    plane->SetLocalPosition({1, 2, 0});
    planeSprite = plane->AddComponent<SpriteRenderer>();
    planeSprite->size = {6, 4};
    parent = engine.CreateObject("GridParent");
    grid = engine.CreateObject("Grid")->AddComponent<GridController>();
    grid->gridParent = Ref<SceneObject>(parent);
    grid->gridPlane = Ref<SpriteRenderer>(planeSprite);
  }
  // The lookup result is used unchecked, so the named cell must exist in the current grid.
  float AlphaOf(const std::string& cell) { return grid->GridNodes.Find(cell)->GetComponent<SpriteRenderer>()->color.a; }

  Engine engine;
  SpriteRenderer* planeSprite = nullptr;
  SceneObject* parent = nullptr;
  GridController* grid = nullptr;
};

TEST_F(GridTest, ThreeByFourHasExactlyTheTwelveNamedCells) {
  grid->CreateGrid("Cell", 3, 4, false);
  ASSERT_EQ(grid->GridNodes.size(), 12u);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(grid->GridNodes.Contains(std::to_string(r) + "-" + std::to_string(c)));
  // Names count from zero, so these are one past the last row and the last column.
  EXPECT_FALSE(grid->GridNodes.Contains("3-0"));
  EXPECT_FALSE(grid->GridNodes.Contains("0-4"));
  EXPECT_EQ(grid->GridNodes.Entries().front().first, "0-0");  // row by row
  EXPECT_EQ(grid->GridNodes.Entries()[4].first, "1-0");
}

TEST_F(GridTest, CellSizeFollowsThePlaneWidthAndTheTopLeftCellSitsHalfACellIn) {
  grid->CreateGrid("Cell", 5, 5, false);
  // The plane's width of 6 shared by 5 columns; the height plays no part.
  EXPECT_FLOAT_EQ(grid->nodeSize, 1.2f);
  EXPECT_NEAR(grid->nodeScaleValue, 2.4f, 1e-5);  // 1.2 / 0.5
  Vec3 topLeft = grid->GridNodes.Find("0-0")->Position();
  EXPECT_NEAR(topLeft.x, (1 - 3) + 0.6f, 1e-5);  // plane left edge + 0.6
  EXPECT_NEAR(topLeft.y, (2 + 2) - 0.6f, 1e-5);  // plane top edge - 0.6
  Vec3 next = grid->GridNodes.Find("1-2")->Position();
  // Cell 1-2 lies two columns right and one row down, so x grows by 2 * 1.2 and y falls by 1.2.
  EXPECT_NEAR(next.x - topLeft.x, 2.4f, 1e-5);  // columns go right
  EXPECT_NEAR(next.y - topLeft.y, -1.2f, 1e-5); // rows go down
  // Rows beyond the plane's height run below it: five rows of 1.2 on a plane 4 high.
  EXPECT_LT(grid->GridNodes.Find("4-0")->Position().y, 2 - 2);
  EXPECT_NEAR(grid->GridNodes.Find("0-0")->LocalScale().x, 2.4f, 1e-5);
}

TEST_F(GridTest, DebugLookIsACheckerboardForEvenAndOddColumnCounts) {
  grid->CreateGrid("Cell", 2, 4, true);
  std::vector<float> even;
  for (auto& [name, cell] : grid->GridNodes) even.push_back(cell->GetComponent<SpriteRenderer>()->color.a);
  // Cells whose row and column add up to an even number are dimmed. With four columns the second
  // row must start at 1, which alternating by running index would get wrong, since index 4 is
  // even.
  EXPECT_EQ(even, (std::vector<float>{0.6f, 1, 0.6f, 1, 1, 0.6f, 1, 0.6f}));

  grid->nodeAlpha = 0.6f;
  grid->CreateGrid("Cell", 2, 3, true);
  EXPECT_FLOAT_EQ(AlphaOf("0-0"), 0.6f);
  EXPECT_FLOAT_EQ(AlphaOf("0-1"), 1);
  EXPECT_FLOAT_EQ(AlphaOf("0-2"), 0.6f);
  EXPECT_FLOAT_EQ(AlphaOf("1-0"), 1);

  // A build without the debug look also sets nodeAlpha itself to 0, not just the cells' colour.
  grid->CreateGrid("Cell", 2, 2, false);
  EXPECT_FLOAT_EQ(AlphaOf("0-0"), 0);  // invisible in play
  EXPECT_FLOAT_EQ(grid->nodeAlpha, 0);
}

TEST_F(GridTest, RebuildingLeavesOnlyTheSecondGridAndCallbacksRun) {
  // The callbacks hold references to these locals, so no grid may be built once the test body has
  // ended.
  int pre = 0, made = 0;
  grid->OnPreCreateGrid = [&] { ++pre; };
  grid->OnNodeCreated = [&](SceneObject*) { ++made; };
  grid->CreateGrid("Cell", 4, 4, false);
  grid->CreateGrid("Cell", 1, 2, false);
  EXPECT_EQ(pre, 2);
  // 16 cells from the first build plus 2 from the second.
  EXPECT_EQ(made, 18);
  EXPECT_EQ(grid->GridNodes.size(), 2u);
  // Counting the parent's children shows that the first grid's objects are gone too, not just
  // their names in GridNodes.
  EXPECT_EQ(parent->ChildCount(), 2u);
  grid->ClearGrid();
  EXPECT_EQ(parent->ChildCount(), 0u);
  EXPECT_TRUE(grid->GridNodes.empty());
}

TEST_F(GridTest, SizesFromOneCellToTheLargestBoardAndBadSizesBuildNothing) {
  for (auto [rows, cols] : std::vector<std::pair<int, int>>{{1, 1}, {1, 9}, {12, 9}}) {
    grid->CreateGrid("Cell", rows, cols, false);
    EXPECT_EQ(grid->GridNodes.size(), static_cast<size_t>(rows * cols));
  }
  // Has to exist before the refused build, so that its message is captured.
  LogCapture log;
  grid->CreateGrid("Cell", 0, 3, false);
  // The 12x9 grid from the loop was still standing, so a refused size also clears the previous
  // cells.
  EXPECT_TRUE(grid->GridNodes.empty());
  EXPECT_TRUE(log.Contains("grid: cannot build 0x3"));
}

TEST_F(GridTest, SceneSingletonIsFoundAndGoesStaleAfterSceneChange) {
  EXPECT_EQ(GridController::Instance(), grid);
  engine.RegisterScene("Empty", [](Engine&) {});
  // The fixture's raw pointers must not be followed after this load, as their objects belonged to
  // the scene left behind.
  engine.LoadScene("Empty");
  EXPECT_EQ(GridController::Instance(), nullptr);
}

}  // namespace
}  // namespace ws
