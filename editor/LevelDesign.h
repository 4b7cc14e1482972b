// The level design editor's pieces: the palette entries, the editable grid cell, the palette
// button and panel, the order labels, the order and lock modes, and the manager that holds the
// design (the cells, the recorded path order) and routes the mouse to the cell under it.
//
// Mouse buttons are 0 left, 1 right, 2 middle. Painting mode: left held paints the selected
// entry on an empty cell, middle held erases, right pressed turns a placed tile a quarter turn
// clockwise. Order mode: left held records each placed cell once, right pressed records it again
// (a tile the water passes twice). Lock mode: right held locks a cell (red), left held unlocks it.
// Nothing on the board reacts while the pointer is over a user-interface element (a button, a
// popup), so a press on a button never edits the cell beneath it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/LevelData.h"
#include "core/NodeType.h"
#include "engine/Input.h"
#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Sprite.h"
#include "foundation/Singleton.h"
#include "screens/LevelSelection.h"  // LabelIndex, the order labels

namespace ws {

// One palette entry: the tile picture, its kind and the rotation it is painted with.
struct NodeDesignModel {
  Sprite sprite;
  NodeType nodeType = NodeType::Straight;
  float angle = 0;  // degrees
};

// The quarter-turn counter's next value: 0 -> -90 -> -180 -> -270 -> 0 (any other whole quarter
// turn first reads as the one of these that looks the same).
int NextQuarterTurn(int angle);
// A rotation in degrees folded into [0, 360).
float FoldRotation(float degrees);
// The angle a face at `rotation` degrees saves as: folded into [0, 360), then z when z <= 0 and
// z - 360 otherwise, rounded to the nearest quarter turn (a face left at 269.9999 by float
// arithmetic saves as -90, not -90.0001). Always one of 0, -90, -180, -270.
float SaveableAngle(float rotation);

// One editable grid cell (named "row-column" by the grid).
class NodeDesignComponent : public Component {
 public:
  std::string designPipeTemplate;  // the face of a placed tile
  bool isLocked = false;
  Ref<SpriteRenderer> spriteRenderer;
  std::optional<NodeDesignModel> nodeDesign;
  Ref<SceneObject> face;
  int32_t angle = 0;  // quarter-turn counter: 0, -90, -180 or -270

  void Awake() override;
  // The cell as a level node, or nothing for an empty cell.
  std::optional<NodeDataModel> GetNodeData() const;
  // Places `designModel` with the rotation `angle` (nothing for null); the counter takes the
  // angle truncated to a whole number.
  void CreateNodeFace(const NodeDesignModel* designModel, float angle);
  void Lock();
  void Unlock();
  // Forgets the entry and destroys the face.
  void Erase();
  // One frame of mouse input while the pointer is over this cell. `passing`: the pointer only
  // crossed the cell on its way between two frames' positions, so only what a held button does
  // happens (painting, erasing, recording, locking), not a right click's turn.
  void HandlePointer(const Input& input, bool overUi, bool passing = false);

 private:
  void CreateFace();
  void TurnQuarter();
  void TintLock();
};

// One palette button; its object carries a Button and a background Image.
class UINodeSelectable : public Component {
 public:
  Ref<Image> image;   // the tile icon, turned to the entry's rotation
  Ref<Button> button;
  Ref<Image> background;
  size_t nodeModel = 0;  // index into the manager's nodeDesignCollection
  std::function<void(UINodeSelectable*)> onSelect;
  int32_t angle = 0;
  bool isSelected = false;

  void Awake() override;
  void Update() override;
  void Init(size_t model, std::function<void(UINodeSelectable*)> select);
  void OnClick();
  void Select();
  void DeSelect();

 private:
  bool PointerOver(Vec2 screen) const;
};

// The palette: one button per entry of the manager's collection, the first one selected.
class DesignPanelSelectNode : public Component {
 public:
  std::string uiNodeTemplate;
  Ref<SceneObject> parent;
  float spacing = 84;  // logical pixels between the buttons' centres, in one centred row
  std::vector<Ref<UINodeSelectable>> nodeUIs;

  void Start() override;

 private:
  void OnSelect(UINodeSelectable* clicked);
};

class PipeOrderEditor : public SingletonMono<PipeOrderEditor> {
 public:
  float labelOrderScale = 1;
};

// Lock mode: instead of painting, the buttons lock and unlock cells.
class DecoyPipeEditor : public SingletonMono<DecoyPipeEditor> {
 public:
  bool IsFixDecoy = false;
};

class LevelDesignManager : public SingletonMono<LevelDesignManager> {
 public:
  std::vector<NodeDesignModel> nodeDesignCollection;
  std::vector<std::string> pipeOrder;
  std::string gridNodeTemplate;
  bool IsSetOrder = false;
  std::string labelOrderTemplate;
  Ref<SceneObject> textOrderParent;
  int32_t columns = 5, rows = 5;
  std::vector<Ref<NodeDesignComponent>> nodeDesigns;
  std::map<std::string, Ref<LabelIndex>> orderTexts;
  std::optional<size_t> selectedNode;  // index into nodeDesignCollection

  // Scene hooks: sizing the board for rows x columns before the grid is built; before the
  // first change of a press (the undo step); after every change.
  std::function<void(int rows, int columns)> fitBoard;
  std::function<void()> onBeforeEdit;
  std::function<void()> onChanged;

  void Start() override;  // wires the menu bar's buttons to the order and lock modes
  void Update() override;

  void CreateDesignGrid();
  void SelectNode(size_t model);
  NodeDesignModel* GetSelectedNodeDesign();
  // The first palette entry of a kind, or null.
  const NodeDesignModel* ModelFor(NodeType kind) const;
  void EnableSetOrder();
  void DisableSetOrder();
  void ToggleOrderDesign();
  void SaveOrder(NodeDesignComponent* cell);
  bool IsOrderSaved(const std::string& name) const;
  void ClearPipeOder();

  NodeDesignComponent* Cell(const std::string& name) const;
  NodeDesignComponent* CellUnderPointer(Vec2 screen) const;
  // Called by the cells around each change they make.
  void BeginChange();
  void EndChange();
  // The press in progress was taken by a screen element that then went away (a popup button
  // that closes its popup): the board leaves it alone until every button is up, or a quick
  // click on the button would also paint the cell under it.
  void IgnoreCurrentPress() { pressIgnored_ = true; }

 private:
  void RemoveAllLabels();
  void AddLabel(NodeDesignComponent* cell, size_t index);
  // The cells a pointer held down crossed since the last frame, in order, ending at the one
  // under it now: a quick drag moves several cells between two frames.
  std::vector<NodeDesignComponent*> CellsCrossed(Vec2 from, Vec2 to) const;
  bool changeInPress_ = false;
  bool pressIgnored_ = false;
  std::optional<Vec2> lastPointer_;  // while a button is held
};

}  // namespace ws
