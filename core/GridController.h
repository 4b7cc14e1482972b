// The board's empty cells: a rectangle of rows and columns fitted to the width of the board
// plane, one invisible cell object per grid position, named "row-column" (0-based, row 0 at
// the top) so level files and the design editor can address cells by name. Tiles, decoys and
// ice blocks copy a cell's position and size; the cells themselves stay empty.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphics.h"
#include "foundation/Singleton.h"

namespace ws {

// Cells by name, enumerated in creation order (row by row).
class GridNodeMap {
 public:
  SceneObject* Find(const std::string& name) const;
  bool Contains(const std::string& name) const { return index_.count(name) > 0; }
  size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  void Add(const std::string& name, SceneObject* cell);
  void Clear();
  const std::vector<std::pair<std::string, Ref<SceneObject>>>& Entries() const { return order_; }
  auto begin() const { return order_.begin(); }
  auto end() const { return order_.end(); }

 private:
  std::vector<std::pair<std::string, Ref<SceneObject>>> order_;
  std::unordered_map<std::string, size_t> index_;
};

class GridController : public SingletonMono<GridController> {
 public:
  // Scene-configured.
  Ref<SceneObject> gridParent;
  Ref<SpriteRenderer> gridPlane;

  GridNodeMap GridNodes;
  std::function<void(SceneObject*)> OnNodeCreated;
  std::function<void()> OnPreCreateGrid;

  std::string nodeTemplate;
  float nodeAlpha = 0.6f;
  float nodeSize = 0;
  float nodeScaleValue = 1;
  bool isDebugNode = false;

  // Builds a fresh grid of rows x columns from the cell template (a registered template whose
  // root carries a SpriteRenderer). Sizes below 1 build nothing and log why.
  void CreateGrid(const std::string& cellTemplate, int rows, int columns, bool isDebug);
  // Destroys every cell at once and empties GridNodes.
  void ClearGrid();

  static std::string CellName(int row, int column);

 private:
  void CreateNode(int row, int column);
  void AdvanceAlpha(int column, int columns);
};

}  // namespace ws
