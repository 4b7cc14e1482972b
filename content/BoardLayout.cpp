// Building and sizing the board.
#include "content/BoardLayout.h"

#include <algorithm>

#include "content/TileTemplates.h"
#include "core/GridController.h"
#include "core/LevelMN.h"
#include "core/LevelManager.h"
#include "engine/Engine.h"
#include "foundation/Palette.h"

namespace ws {
namespace {

// Everything here shares the BackGround layer, so the order alone stacks the pieces: rim 0, plane
// 1, grid area 2.
SpriteRenderer* AddBoardSprite(SceneObject* o, Sprite s, Color c, int order) {
  auto* sr = o->AddComponent<SpriteRenderer>();
  sr->sprite = std::move(s);
  sr->color = c;
  sr->sortingLayer = SortingLayer::BackGround;
  sr->sortingOrder = order;
  return sr;
}

}  // namespace

// Makes the objects in the engine and wires them together, but gives the three sprites no board
// size: Fit does that once the level's rows and columns are known.
BoardLayout BoardLayout::Build(Engine& e, float centreY) {
  BoardLayout b;
  SceneObject* board = e.CreateObject("Board");
  board->SetLocalPosition({0, centreY, 0});
  b.rim = Ref<SpriteRenderer>(AddBoardSprite(board->AddChild("Rim"), Sprites::Rounded({512, 512}, 40),
                                             palette::kAqua.WithAlpha(0.35f), 0));
  b.plane = Ref<SpriteRenderer>(AddBoardSprite(board->AddChild("Plane"), Sprites::Rounded({512, 512}, 36),
                                               Color::Rgb(0x153a50), 1));
  b.area = Ref<SpriteRenderer>(AddBoardSprite(board->AddChild("GridArea"), Sprites::Solid(), Color::Clear(), 2));

  SceneObject* gridParent = e.CreateObject("GridParent");
  auto* grid = e.CreateObject("GridController")->AddComponent<GridController>();
  grid->gridParent = Ref<SceneObject>(gridParent);
  // The grid controller gets the clear area sprite, not the visible plane, so the rim's margin
  // never counts as room for cells.
  grid->gridPlane = b.area;
  b.grid = Ref<GridController>(grid);

  SceneObject* root = e.CreateObject("LevelRoot");
  auto* loader = root->AddComponent<LevelManager>();
  loader->gridNodeTemplate = kBoardCellTemplate;
  // Walks the node types by number, which relies on their values running from 0 to kNodeTypeCount
  // - 1 without gaps.
  for (int k = 0; k < kNodeTypeCount; ++k)
    loader->pipeDataGroup[static_cast<NodeType>(k)] = TileTemplateName(static_cast<NodeType>(k));
  root->AddComponent<LevelMN>();
  b.loader = Ref<LevelManager>(loader);
  return b;
}

void BoardLayout::Fit(int rows, int cols) {
  // Keeps zero out of the divisions below; the sprites then keep the sizes they had.
  if (rows < 1 || cols < 1) return;
  // The tightest of the three limits gives a square cell. For 8 rows by 6 columns, 5/6 = 0.83
  // beats 7/8 and 1, so the board is 5 wide and about 6.67 high; a 3 by 3 board stops at the
  // one-unit cap and is 3 by 3.
  float cell = std::min({kMaxWidth / cols, kMaxHeight / rows, kMaxCell});
  Vec2 size{cell * cols, cell * rows};
  if (area) area->size = size;
  // kRim counts once for each side, so the plane is 0.28 larger than the cells both ways; the rim
  // adds 0.06 more and shows as a 0.03 edge around it.
  if (plane) plane->size = size + Vec2{kRim * 2, kRim * 2};
  if (rim) rim->size = size + Vec2{kRim * 2 + 0.06f, kRim * 2 + 0.06f};
}

}  // namespace ws
