// The level design editor's cells, palette, order labels and manager.
#include "editor/LevelDesign.h"

#include <algorithm>
#include <cmath>

#include "core/GridController.h"
#include "engine/Engine.h"
#include "engine/ui/UiRaycast.h"
#include "screens/MenuDesignLevel.h"

namespace ws {

// ---- angles ----

int NextQuarterTurn(int angle) {
  int folded = ((angle % 360) + 360) % 360;  // 0, 90, 180, 270 for quarter turns
  int next = folded - 90;                    // one quarter clockwise
  // A positive result drops by a full turn, which keeps quarter turns within -270 to 0. Starting
  // at 0 the steps are -90, -180, -270 and back to 0: -270 folds to 90, and 90 - 90 is 0.
  return next <= -360 ? next + 360 : (next > 0 ? next - 360 : next);
}

float FoldRotation(float degrees) {
  // fmod keeps the sign of its input, so -450 gives -90 and the next line lifts it to 270.
  float z = std::fmod(degrees, 360.0f);
  if (z < 0) z += 360.0f;
  // Adding 360 to a tiny negative value can round to exactly 360 in a float; returning 0 keeps the
  // result below 360.
  return z >= 360.0f ? 0.0f : z;
}

float SaveableAngle(float rotation) {
  const float z = FoldRotation(rotation);
  // Moves the rotation into the range above -360 up to 0: a face at 90 is saved as -270, one at
  // 270 as -90.
  const float saved = z <= 0 ? z : z - 360.0f;
  // Snaps to the nearest quarter, so float drift in a face's rotation never reaches the record:
  // 268 becomes -92 and is saved as -90.
  float quarter = std::round(saved / 90.0f) * 90.0f;
  if (quarter <= -360.0f) quarter += 360.0f;  // 0.004 saved as -359.996 is a face at 0
  return quarter == 0 ? 0.0f : quarter;       // never -0.0
}

// ---- NodeDesignComponent ----

void NodeDesignComponent::Awake() { spriteRenderer = Ref<SpriteRenderer>(Object().GetComponent<SpriteRenderer>()); }

std::optional<NodeDataModel> NodeDesignComponent::GetNodeData() const {
  // A cell counts only when it has both a kind and a face. The angle is read from the face, not
  // from nodeDesign, so later turns are included, and the object's name serves as the grid
  // position.
  if (!nodeDesign || !face) return std::nullopt;
  return NodeDataModel{nodeDesign->nodeType, Object().Name(), SaveableAngle(face->LocalRotation())};
}

void NodeDesignComponent::CreateNodeFace(const NodeDesignModel* designModel, float faceAngle) {
  if (!designModel) return;
  // Copies the palette entry, so the angle set next belongs to this cell alone. It must be set
  // before CreateFace, which turns the new face by it.
  nodeDesign = *designModel;
  nodeDesign->angle = faceAngle;
  CreateFace();
  // TurnQuarter steps from this value, so it has to match the face just made.
  angle = static_cast<int32_t>(faceAngle);
}

// Needs nodeDesign to be set, since it reads the angle and sprite from it. The old face is
// destroyed first, so a cell never holds two; if the template cannot be made, the cell keeps its
// kind but GetNodeData returns nothing.
void NodeDesignComponent::CreateFace() {
  Engine& engine = Engine::Current();
  if (face) engine.DestroyNow(face.Get());
  face.Reset();
  SceneObject* made = engine.Instantiate(designPipeTemplate, &Object());
  if (!made) return;  // the engine has logged the missing template
  made->SetLocalPosition({0, 0, 0});
  made->SetLocalScale(1);
  made->SetLocalRotation(nodeDesign->angle);
  // The face's own renderer is the tile plate; the picture is the child that shows the kind.
  SpriteRenderer* picture = nullptr;
  if (SceneObject* body = made->FindChild("Body")) picture = body->GetComponent<SpriteRenderer>();
  if (!picture) picture = made->GetComponent<SpriteRenderer>();
  if (picture) picture->sprite = nodeDesign->sprite;
  face = Ref<SceneObject>(made);
  // The new face comes with its template's colours, so a locked cell has to be tinted again.
  if (isLocked) TintLock();
}

void NodeDesignComponent::Erase() {
  // The cell object and its lock stay; only the kind and the face go, which leaves the cell open
  // to painting.
  nodeDesign.reset();
  if (face) Engine::Current().DestroyNow(face.Get());
  face.Reset();
}

void NodeDesignComponent::TurnQuarter() {
  angle = NextQuarterTurn(angle);
  if (face) face->SetLocalRotation(static_cast<float>(angle));
}

void NodeDesignComponent::Lock() {
  isLocked = true;
  TintLock();
}

void NodeDesignComponent::Unlock() {
  isLocked = false;
  TintLock();
}

// Red while locked, white otherwise, the cell's own alpha kept (the grid's alternating shade).
// The face plate takes a lighter red, since it covers most of the cell.
void NodeDesignComponent::TintLock() {
  if (spriteRenderer) spriteRenderer->color = isLocked ? Color{1, 0, 0, spriteRenderer->color.a} : Color{1, 1, 1, spriteRenderer->color.a};
  if (face)
    if (auto* plate = face->GetComponent<SpriteRenderer>()) plate->color = isLocked ? Color{1, 0.55f, 0.55f, 1} : Color::White();
  Engine::Current().MarkDirty();
}

namespace {

// Held, or pressed this frame: a quick click can press and release within one frame, and it
// must paint, record or lock as a longer press does.
bool Held(const Input& input, int button) { return input.GetMouseButton(button) || input.GetMouseButtonDown(button); }

}  // namespace

// Applies this frame's buttons to one cell. The lock mode comes first and excludes everything
// else; otherwise the buttons paint, erase and turn, or record the order while IsSetOrder is on.
// `passing` marks a cell the pointer swept over without resting on it, and such a cell ignores
// right-button turns and repeated order entries.
void NodeDesignComponent::HandlePointer(const Input& input, bool overUi, bool passing) {
  LevelDesignManager* manager = LevelDesignManager::Instance();
  if (!manager || overUi) return;
  // Wraps each edit so that the manager hears of it before the cell changes and again afterwards.
  // Branches that change nothing never call it and so start no undo step.
  auto change = [manager](auto&& edit) {
    manager->BeginChange();
    edit();
    manager->EndChange();
  };
  DecoyPipeEditor* decoy = DecoyPipeEditor::Instance();
  if (decoy && decoy->IsFixDecoy) {
    // Left unlocks and right locks, each only when it alters the state, so holding the button over
    // one cell makes a single change.
    if (isLocked && Held(input, 0)) change([this] { Unlock(); });
    else if (!isLocked && Held(input, 1)) change([this] { Lock(); });
    return;
  }
  if (!isLocked && !manager->IsSetOrder) {
    const NodeDesignModel* selected = manager->GetSelectedNodeDesign();
    // Painting fills empty cells only, so dragging across placed pipes leaves them as they are.
    // Locked cells are not painted, erased or turned.
    if (Held(input, 0) && !nodeDesign && selected) {
      change([this, selected] {
        nodeDesign = *selected;
        CreateFace();
      });
    } else if (Held(input, 2) && nodeDesign) {
      change([this] { Erase(); });
    } else if (!passing && input.GetMouseButtonDown(1) && nodeDesign) {
      change([this] { TurnQuarter(); });
    }
  }
  if (!nodeDesign || !manager->IsSetOrder) return;
  if (Held(input, 0)) {
    // The button may stay down for many frames, so a name already recorded is skipped here. The
    // right button below has no such test: each press adds the cell again, which lets the order
    // pass through one cell twice.
    if (!manager->IsOrderSaved(Object().Name())) change([this, manager] { manager->SaveOrder(this); });
  } else if (!passing && input.GetMouseButtonDown(1)) {
    change([this, manager] { manager->SaveOrder(this); });
  }
}

// ---- UINodeSelectable ----

void UINodeSelectable::Awake() {
  button = Ref<Button>(Object().GetComponent<Button>());
  if (!background) background = Ref<Image>(Object().GetComponent<Image>());
  if (button) button->AddListener([this] { OnClick(); });
}

void UINodeSelectable::Init(size_t model, std::function<void(UINodeSelectable*)> select) {
  // The index and the callback are stored before the early return, so a node without an icon or
  // manager still reports its clicks once it can.
  nodeModel = model;
  onSelect = std::move(select);
  auto* manager = LevelDesignManager::Instance();
  if (!manager || model >= manager->nodeDesignCollection.size() || !image) return;
  // The icon is the plate with the kind's picture on a child, as a placed face is.
  Image* picture = image.Get();
  if (SceneObject* body = image->Object().FindChild("Body"))
    if (auto* i = body->GetComponent<Image>()) picture = i;
  picture->sprite = manager->nodeDesignCollection[model].sprite;
}

void UINodeSelectable::OnClick() {
  auto* manager = LevelDesignManager::Instance();
  if (!manager || nodeModel >= manager->nodeDesignCollection.size()) return;
  // Carries the icon's present rotation into the palette entry before selecting it, so a painted
  // pipe starts at the angle shown; without an icon it starts at 0.
  manager->nodeDesignCollection[nodeModel].angle = image ? FoldRotation(image->Object().LocalRotation()) : 0;
  manager->SelectNode(nodeModel);
  if (onSelect) onSelect(this);
}

void UINodeSelectable::Select() {
  isSelected = true;
  if (background) background->SetColor(MenuDesignLevel::kOn);
}

void UINodeSelectable::DeSelect() {
  isSelected = false;
  if (background) background->SetColor(Color{1, 1, 1, 0});
}

bool UINodeSelectable::PointerOver(Vec2 screen) const {
  // Climbs from the object that was hit through its parents, so hitting a child such as the icon
  // counts as being over this node. No hit gives false.
  for (SceneObject* o = RaycastUi(Engine::Current(), screen); o; o = o->Parent())
    if (o == &Object()) return true;
  return false;
}

void UINodeSelectable::Update() {
  const Input& input = Engine::Current().GetInput();
  if (!isSelected || !input.GetMouseButtonDown(1) || !PointerOver(input.PointerPosition())) return;
  auto* manager = LevelDesignManager::Instance();
  if (!manager || nodeModel >= manager->nodeDesignCollection.size()) return;
  angle = NextQuarterTurn(angle);
  if (image) image->Object().SetLocalRotation(static_cast<float>(angle));
  // The icon is set from the -270 to 0 form while the entry stores the folded one: -90 is kept as
  // 270, the same orientation.
  manager->nodeDesignCollection[nodeModel].angle = FoldRotation(static_cast<float>(angle));
  Engine::Current().MarkDirty();
}

// ---- DesignPanelSelectNode ----

void DesignPanelSelectNode::Start() {
  auto* manager = LevelDesignManager::Instance();
  if (!manager || !parent) return;
  Engine& engine = Engine::Current();
  for (size_t i = 0; i < manager->nodeDesignCollection.size(); ++i) {
    SceneObject* made = engine.Instantiate(uiNodeTemplate, parent.Get());
    auto* node = made ? made->GetComponent<UINodeSelectable>() : nullptr;
    // A node that could not be made is skipped but its slot stays empty, because the offset
    // follows the palette index.
    if (!node) continue;
    made->SetLocalScale(1);
    // Centres the row on the parent: with four entries the offsets are -1.5, -0.5, 0.5 and 1.5
    // times the spacing.
    const float offset = (static_cast<float>(i) - static_cast<float>(manager->nodeDesignCollection.size() - 1) / 2) * spacing;
    made->SetLocalPosition({offset, 0, 0});
    node->Init(i, [this](UINodeSelectable* clicked) { OnSelect(clicked); });
    nodeUIs.emplace_back(node);
  }
  // Clicks the first node in code, so the manager has a selection and the panel a highlight before
  // the user touches anything.
  if (!nodeUIs.empty() && nodeUIs.front()) nodeUIs.front()->OnClick();
}

void DesignPanelSelectNode::OnSelect(UINodeSelectable* clicked) {
  // Clears every node before marking the clicked one, so at most one is highlighted.
  for (auto& node : nodeUIs)
    if (node) node->DeSelect();
  if (clicked) clicked->Select();
}

// ---- LevelDesignManager ----

void LevelDesignManager::Start() {
  MenuDesignLevel* menu = MenuDesignLevel::Instance();
  if (!menu) return;
  menu->switchOrder = [this] { ToggleOrderDesign(); };
  // Flips the lock mode and returns its new state; without a decoy editor it is false.
  menu->switchLock = [] {
    DecoyPipeEditor* decoy = DecoyPipeEditor::Instance();
    if (!decoy) return false;
    decoy->IsFixDecoy = !decoy->IsFixDecoy;
    return decoy->IsFixDecoy;
  };
  menu->ShowOrderState(IsSetOrder);
  menu->ShowLockState(DecoyPipeEditor::Instance() && DecoyPipeEditor::Instance()->IsFixDecoy);
}

void LevelDesignManager::Update() {
  const Input& input = Engine::Current().GetInput();
  bool any = false;
  // Presses are tested along with held buttons, so a click that begins and ends within one frame
  // is still handled.
  for (int b = 0; b < 3; ++b) any = any || input.GetMouseButton(b) || input.GetMouseButtonDown(b);
  if (!any) {
    changeInPress_ = false;  // the next change starts a new undo step
    pressIgnored_ = false;
    lastPointer_.reset();
    return;
  }
  bool held = false;
  for (int b = 0; b < 3; ++b) held = held || input.GetMouseButton(b);
  // While this flag is set no cell receives the press. It ends once none of the three buttons is
  // held.
  if (pressIgnored_) {
    if (!held) pressIgnored_ = false;
    return;
  }
  const Vec2 screen = input.PointerPosition();
  // The first frame of a press has no earlier position, so the segment shrinks to a point and
  // touches just the cell under it.
  const Vec2 from = lastPointer_.value_or(screen);
  lastPointer_ = screen;
  Engine& engine = Engine::Current();
  std::vector<NodeDesignComponent*> cells = CellsCrossed(from, screen);
  for (size_t i = 0; i < cells.size(); ++i) {
    NodeDesignComponent* cell = cells[i];
    // CellsCrossed returns nothing without a main camera, so inside this loop the camera can be
    // used unchecked.
    const Vec2 at = Camera::Main()->WorldToScreen(cell->Object().Position().xy());
    // The last cell crossed is the current one only if the pointer is still over it; a drag that
    // ran off the board ends on a cell already left behind. The current cell is tested for
    // covering UI at the pointer, the others at their centres.
    const bool current = i + 1 == cells.size() && cell == CellUnderPointer(screen);
    cell->HandlePointer(input, RaycastUi(engine, current ? screen : at) != nullptr, !current);
  }
  // A press that ended in this frame (a quick click) ends here: an idle window runs no frame
  // before the next press, which must not draw a line from this one as if it were a drag.
  if (!held) {
    changeInPress_ = false;
    lastPointer_.reset();
  }
}

std::vector<NodeDesignComponent*> LevelDesignManager::CellsCrossed(Vec2 from, Vec2 to) const {
  std::vector<NodeDesignComponent*> cells;
  GridController* grid = GridController::Instance();
  Camera* camera = Camera::Main();
  if (!grid || !camera || grid->nodeSize <= 0) return cells;
  // Samples a third of a cell apart, so no cell the segment crosses by more than a corner is
  // missed.
  const float cellPixels = grid->nodeSize / camera->WorldUnitsPerScreenPixel();
  const float length = (to - from).Length();
  // With cells 30 pixels wide, a 100 pixel move takes 10 steps of 10 pixels. The minimum of 1
  // keeps the division below valid when the pointer has not moved.
  const int steps = std::max(1, static_cast<int>(std::ceil(length / (cellPixels / 3))));
  for (int i = 0; i <= steps; ++i) {
    NodeDesignComponent* cell = CellUnderPointer(from + (to - from) * (static_cast<float>(i) / steps));
    // Only neighbouring repeats are dropped, so a cell that the segment leaves is not listed again
    // for each sample inside it.
    if (cell && (cells.empty() || cells.back() != cell)) cells.push_back(cell);
  }
  return cells;
}

void LevelDesignManager::CreateDesignGrid() {
  GridController* grid = GridController::Instance();
  if (!grid) return;
  if (fitBoard) fitBoard(rows, columns);
  // Both callbacks must be in place before CreateGrid runs: the first drops the references to the
  // old cells, the second collects the new ones.
  grid->OnPreCreateGrid = [this] { nodeDesigns.clear(); };
  grid->OnNodeCreated = [this](SceneObject* cell) {
    if (auto* design = cell->GetComponent<NodeDesignComponent>()) nodeDesigns.emplace_back(design);
  };
  RemoveAllLabels();
  grid->CreateGrid(gridNodeTemplate, rows, columns, true);
  // pipeOrder names positions, so it points at the new cells; their labels are re-made.
  if (IsSetOrder) EnableSetOrder();
}

void LevelDesignManager::SelectNode(size_t model) {
  // An index past the end is ignored and the earlier selection stays.
  if (model < nodeDesignCollection.size()) selectedNode = model;
}

NodeDesignModel* LevelDesignManager::GetSelectedNodeDesign() {
  // The index is checked again because the collection can shrink after the selection. The pointer
  // leads into that collection and is good only until it is resized.
  return selectedNode && *selectedNode < nodeDesignCollection.size() ? &nodeDesignCollection[*selectedNode] : nullptr;
}

const NodeDesignModel* LevelDesignManager::ModelFor(NodeType kind) const {
  for (const auto& model : nodeDesignCollection)
    if (model.nodeType == kind) return &model;
  return nullptr;
}

void LevelDesignManager::EnableSetOrder() {
  IsSetOrder = true;
  // Labels are rebuilt from pipeOrder, so the ones already there go first or their numbers would
  // be added twice. A recorded name with no cell on the present board keeps its place in the order
  // but gets no label.
  RemoveAllLabels();
  for (size_t i = 0; i < pipeOrder.size(); ++i)
    for (auto& cell : nodeDesigns)
      if (cell && cell->Object().Name() == pipeOrder[i]) {
        AddLabel(cell.Get(), i);
        break;
      }
  if (auto* menu = MenuDesignLevel::Instance()) menu->ShowOrderState(true);
  Engine::Current().MarkDirty();
}

void LevelDesignManager::DisableSetOrder() {
  IsSetOrder = false;
  RemoveAllLabels();
  if (auto* menu = MenuDesignLevel::Instance()) menu->ShowOrderState(false);
  Engine::Current().MarkDirty();
}

void LevelDesignManager::ToggleOrderDesign() {
  if (IsSetOrder) DisableSetOrder();
  else EnableSetOrder();
}

void LevelDesignManager::SaveOrder(NodeDesignComponent* cell) {
  if (!cell) return;
  // The label is made before the name is added, so the current size is the position the name is
  // about to take, counted from 0.
  AddLabel(cell, pipeOrder.size());
  pipeOrder.push_back(cell->Object().Name());
}

bool LevelDesignManager::IsOrderSaved(const std::string& name) const {
  if (pipeOrder.empty()) return false;
  for (const auto& entry : pipeOrder)
    if (entry == name) return true;
  return false;
}

void LevelDesignManager::ClearPipeOder() {
  pipeOrder.clear();
  RemoveAllLabels();
}

void LevelDesignManager::RemoveAllLabels() {
  if (textOrderParent) {
    // Collects the children first, because destroying one alters the list being walked.
    std::vector<SceneObject*> children;
    for (auto& c : textOrderParent->Children()) children.push_back(c.get());
    for (SceneObject* c : children) Engine::Current().DestroyNow(c);
  }
  orderTexts.clear();
}

void LevelDesignManager::AddLabel(NodeDesignComponent* cell, size_t index) {
  const std::string& name = cell->Object().Name();
  auto found = orderTexts.find(name);
  // A cell has one label however often it is recorded: a second visit adds its position on a new
  // line, so entries 2 and 5 read "2" above "5".
  if (found != orderTexts.end() && found->second && found->second->labelIndex) {
    found->second->Init(found->second->labelIndex->text + "\n" + std::to_string(index));
    return;
  }
  SceneObject* made = Engine::Current().Instantiate(labelOrderTemplate, textOrderParent.Get());
  auto* label = made ? made->GetComponent<LabelIndex>() : nullptr;
  if (!label) return;
  made->SetPosition(cell->Object().Position());
  const float scale = PipeOrderEditor::Instance() ? PipeOrderEditor::Instance()->labelOrderScale : 1.0f;
  made->SetLocalScale(scale * cell->Object().LossyScale().x);
  label->Init(std::to_string(index));
  orderTexts[name] = Ref<LabelIndex>(label);
}

NodeDesignComponent* LevelDesignManager::Cell(const std::string& name) const {
  for (const auto& cell : nodeDesigns)
    if (cell && cell->Object().Name() == name) return cell.Get();
  return nullptr;
}

NodeDesignComponent* LevelDesignManager::CellUnderPointer(Vec2 screen) const {
  GridController* grid = GridController::Instance();
  Camera* camera = Camera::Main();
  if (!grid || !camera || !grid->gridParent || grid->nodeSize <= 0) return nullptr;
  const Vec2 world = camera->ScreenToWorld(screen);
  const Vec3 origin = grid->gridParent->Position();  // the centre of cell 0-0
  // Rounding picks the nearest cell centre: with a node size of 2 and the origin at x = -3, a
  // point at x = 0.5 gives 1.75 and so column 2. Rows grow downwards, hence the reversed
  // subtraction for y.
  const float column = std::round((world.x - origin.x) / grid->nodeSize);
  const float row = std::round((origin.y - world.y) / grid->nodeSize);
  // The range is tested while the values are still floats, so a pointer far off the board is never
  // cast to an int.
  if (column < 0 || row < 0 || column >= static_cast<float>(columns) || row >= static_cast<float>(rows)) return nullptr;
  SceneObject* cell = grid->GridNodes.Find(GridController::CellName(static_cast<int>(row), static_cast<int>(column)));
  return cell ? cell->GetComponent<NodeDesignComponent>() : nullptr;
}

void LevelDesignManager::BeginChange() {
  // onBeforeEdit runs once per press, ahead of its first edit, so a whole drag is undone as one
  // step. Update clears the flag when the buttons are released.
  if (changeInPress_) return;
  changeInPress_ = true;
  if (onBeforeEdit) onBeforeEdit();
}

void LevelDesignManager::EndChange() {
  // Unlike onBeforeEdit, this part runs after every single edit, so a drag over five empty cells
  // calls onChanged five times.
  Engine::Current().MarkDirty();
  if (onChanged) onChanged();
}

}  // namespace ws
