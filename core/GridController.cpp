// Grid layout on the board plane.
#include "core/GridController.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace ws {

// ---- GridNodeMap ----

SceneObject* GridNodeMap::Find(const std::string& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : order_[it->second].second.Get();
}

// Adding a name again replaces its cell but keeps its place in the order. The stored indexes stay
// valid because entries are removed only all together, by Clear.
void GridNodeMap::Add(const std::string& name, SceneObject* cell) {
  auto it = index_.find(name);
  if (it != index_.end()) {
    order_[it->second].second = Ref<SceneObject>(cell);
    return;
  }
  index_[name] = order_.size();
  order_.emplace_back(name, Ref<SceneObject>(cell));
}

void GridNodeMap::Clear() {
  order_.clear();
  index_.clear();
}

// ---- GridController ----

std::string GridController::CellName(int row, int column) { return std::to_string(row) + "-" + std::to_string(column); }

void GridController::CreateGrid(const std::string& cellTemplate, int rows, int columns, bool isDebug) {
  nodeTemplate = cellTemplate;
  isDebugNode = isDebug;
  // Runs before the old cells are destroyed, so a listener can still reach them.
  if (OnPreCreateGrid) OnPreCreateGrid();
  GridNodes.Clear();
  ClearGrid();
  // Checked after clearing, so a refused size leaves an empty board, not the previous one.
  if (rows < 1 || columns < 1) {
    Log::Error("grid: cannot build " + std::to_string(rows) + "x" + std::to_string(columns) +
               " cells; the board stays empty");
    return;
  }
  if (!gridParent || !gridPlane) {
    Log::Error("grid: the grid parent or the board plane is missing from the scene; the board stays empty");
    return;
  }
  Vec2 plane = gridPlane->DrawSize();
  Vec2 lossy = gridPlane->Object().LossyScale();
  float W = plane.x * lossy.x, H = plane.y * lossy.y;
  // Cells are square and sized by the width alone; the height only places the top row. A 6 x 8
  // plane centred on the origin with 6 columns has cells of 1 and its first centre at (-2.5, 3.5).
  nodeSize = W / static_cast<float>(columns);
  Vec3 p = gridPlane->Object().Position();
  gridParent->SetPosition({p.x - W / 2 + nodeSize / 2, p.y + H / 2 - nodeSize / 2, 0});
  nodeScaleValue = 1;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      CreateNode(row, column);
      AdvanceAlpha(column, columns);
    }
}

// Picks the next cell's shade for the debug checkerboard. An even column count needs a second
// toggle at the row's end, or each row would repeat the one above: with 4 columns, a row starting
// at 0.6 is followed by one starting at 1.
void GridController::AdvanceAlpha(int column, int columns) {
  if (!isDebugNode) {
    nodeAlpha = 0;
    return;
  }
  auto toggle = [this] { nodeAlpha = nodeAlpha >= 1 ? 0.6f : 1.0f; };
  toggle();
  if (columns % 2 == 0 && column == columns - 1) toggle();
}

void GridController::CreateNode(int row, int column) {
  Engine& engine = Engine::Current();
  SceneObject* cell = engine.Instantiate(nodeTemplate);
  if (!cell) return;  // the engine has logged the missing template
  auto* sprite = cell->GetComponent<SpriteRenderer>();
  // Measured once, while the first cell still has the template's scale, and reused for the rest. A
  // missing sprite or zero width gives scale 1.
  if (row == 0 && column == 0) {
    // The template's sprite width in world units decides the scale of every cell.
    float width = sprite ? sprite->Bounds().w : 0;
    nodeScaleValue = width > 0 ? nodeSize / width : 1;
  }
  Vec3 g = gridParent->Position();
  cell->SetPosition({g.x + nodeSize * static_cast<float>(column), g.y - nodeSize * static_cast<float>(row), 0});
  if (sprite) sprite->SetAlpha(isDebugNode ? nodeAlpha : 0);
  cell->SetParent(gridParent.Get(), true);
  cell->SetLocalScale(nodeScaleValue);
  std::string name = CellName(row, column);
  cell->SetName(name);
  GridNodes.Add(name, cell);
  // Called last, so the listener gets a cell that is placed, scaled, named and findable in
  // GridNodes.
  if (OnNodeCreated) OnNodeCreated(cell);
}

void GridController::ClearGrid() {
  if (gridParent) {
    // The children are copied first because destroying one can change the list being walked.
    std::vector<SceneObject*> children;
    for (auto& c : gridParent->Children()) children.push_back(c.get());
    for (SceneObject* c : children) Engine::Current().DestroyNow(c);
  }
  GridNodes.Clear();
}

}  // namespace ws
