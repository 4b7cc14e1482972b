// The board's keyboard cursor.
#include "core/KeyboardCursor.h"

#include <algorithm>

#include "core/GridController.h"
#include "core/LevelManager.h"
#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRaycast.h"

namespace ws {

SceneObject* KeyboardCursor::Cell() const {
  GridController* grid = GridController::Instance();
  if (!grid || grid->GridNodes.empty()) return nullptr;
  return grid->GridNodes.Find(GridController::CellName(row, column));
}

std::optional<Vec2> KeyboardCursor::CursorScreenPoint() const {
  SceneObject* cell = Cell();
  Camera* cam = Camera::Main();
  if (!cell || !cam) return std::nullopt;
  return cam->WorldToScreen(cell->Position().xy());
}

// The board has the arrows when a tap at the cursor would reach the world: no screen element
// takes the press there (home and level selection cover the board with their sky, popups with
// their shade, full-screen adverts with their page).
bool KeyboardCursor::TakesArrows() const {
  std::optional<Vec2> at = CursorScreenPoint();
  return at && RaycastUi(Engine::Current(), *at) == nullptr;
}

void KeyboardCursor::MoveCursor(int dx, int dy) {
  LevelManager* loader = LevelManager::Instance();
  if (!loader) return;
  const LevelDataModel& lvl = loader->levelData;
  row = std::clamp(row + dy, 0, std::max(0, lvl.totalRows - 1));
  column = std::clamp(column + dx, 0, std::max(0, lvl.totalColumns - 1));
  shown_ = true;
}

void KeyboardCursor::ShowCursor(bool shown) { shown_ = shown; }

void KeyboardCursor::Update() {
  SceneObject* cell = Cell();
  if (!cell && GridController::Instance() && !GridController::Instance()->GridNodes.empty()) {
    row = column = 0;  // a smaller board came: back to its first cell
    cell = Cell();
  }
  if (!highlight) return;
  bool visible = shown_ && cell;
  if (highlight->Object().ActiveSelf() != visible) highlight->Object().SetActive(visible);
  if (!visible) return;
  Vec3 at = cell->Position();
  if (!(highlight->Object().Position() == at)) highlight->Object().SetPosition(at);
  highlight->size = Vec2{GridController::Instance()->nodeSize, GridController::Instance()->nodeSize} * 1.04f;
}

void AddKeyboardControls(Engine& e) {
  SceneObject* cursorObj = e.CreateObject("KeyboardCursor");
  auto* cursor = cursorObj->AddComponent<KeyboardCursor>();
  SceneObject* highlightObj = cursorObj->AddChild("Highlight");
  auto* highlight = highlightObj->AddComponent<SpriteRenderer>();
  highlight->sprite = Sprites::FromFile("art/cursor.svg", 128);
  highlight->sortingOrder = 6;  // above the tiles (0..4), under the ice blocks (10 and up)
  highlightObj->SetActive(false);
  cursor->highlight = Ref<SpriteRenderer>(highlight);
  e.CreateObject("FocusRing")->AddComponent<FocusRing>()->board = Ref<KeyboardBoard>(cursor);
}

}  // namespace ws
