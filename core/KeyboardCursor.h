// The board's keyboard cursor: a highlighted cell that the arrow keys move (engine/ui/FocusRing
// decides when the arrows are the board's). Enter or Space becomes a tap at the cell's centre,
// so the tile there turns, or the ice block over it cracks, exactly as under a finger — and a
// popup or advert over the cell takes the press instead.
#pragma once

#include <optional>

#include "engine/Ref.h"
#include "engine/ui/FocusRing.h"

namespace ws {

class SceneObject;
class SpriteRenderer;
class Engine;

class KeyboardCursor : public KeyboardBoard {
 public:
  Ref<SpriteRenderer> highlight;
  int row = 0, column = 0;

  void Update() override;
  bool TakesArrows() const override;
  void MoveCursor(int dx, int dy) override;
  std::optional<Vec2> CursorScreenPoint() const override;
  void ShowCursor(bool shown) override;

 private:
  SceneObject* Cell() const;  // the grid cell under the cursor, or nullptr
  bool shown_ = false;
};

// The cursor and its highlight in the play scene, wired to a focus ring over the screens.
void AddKeyboardControls(Engine& e);

}  // namespace ws
