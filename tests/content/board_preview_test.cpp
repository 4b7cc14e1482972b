// The board preview scene as a player first sees it: a real grid of labelled cells on the plane,
// all inside the screen, rendered to a real picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "content/Content.h"
#include "core/GridController.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"

namespace ws {
namespace {

TEST(BoardPreview, ShowsAnEightBySixGridOfNamedCellsInsideTheScreen) {
  Engine engine;
  RegisterContent(engine);
  engine.LoadScene("BoardPreview");
  HeadlessHost host(engine);
  host.RunFrames(3);
  GridController* grid = GridController::Instance();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GridNodes.size(), 48u);
  Camera* cam = Camera::Main();
  ASSERT_NE(cam, nullptr);
  for (const char* name : {"0-0", "0-5", "7-0", "7-5"}) {
    SceneObject* cell = grid->GridNodes.Find(name);
    ASSERT_NE(cell, nullptr) << name;
    EXPECT_EQ(cell->GetComponentInChildren<Label>()->text, name);
    Vec2 s = cam->WorldToScreen(cell->Position().xy());
    EXPECT_GT(s.x, 0);
    EXPECT_LT(s.x, 540);
    EXPECT_GT(s.y, 140);  // below the title
    EXPECT_LT(s.y, 960);
  }
  // One name per process: suites of several checkouts run at once on one machine.
  auto path = std::filesystem::temp_directory_path() / ("wellspring-board-preview-" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(host.Screenshot(path.string()));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  std::filesystem::remove(path);
  // A light cell face (cell 0-1 is fully opaque in the preview's checkerboard) sits where the
  // cell is drawn, clearly lighter than the dark board between cells.
  Vec2 c = cam->WorldToScreen(grid->GridNodes.Find("0-1")->Position().xy());
  auto cell = host.ReadPixel(static_cast<int>(c.x), static_cast<int>(c.y) + 16);
  Vec2 gap = cam->WorldToScreen((grid->GridNodes.Find("0-0")->Position().xy() + grid->GridNodes.Find("0-1")->Position().xy()) * 0.5f);
  auto board = host.ReadPixel(static_cast<int>(gap.x), static_cast<int>(gap.y));
  EXPECT_GT(cell.r + cell.g + cell.b, board.r + board.g + board.b + 200);
}

}  // namespace
}  // namespace ws
