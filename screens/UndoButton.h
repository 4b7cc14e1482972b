// The in-level undo button (core/PlayAids.h): a tap, Ctrl+Z or Backspace takes the newest turn
// of the level back. It is greyed while there is nothing to undo (a new level, after the win,
// the cleaner or the hint). The keys press it through the engine's hit test at its centre, so
// a popup or advert over it takes them as it would take a finger.
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/Events.h"

namespace ws {

class UndoButton : public Component {
 public:
  Ref<Button> button;
  static constexpr float kLockedAlpha = 0.45f;  // as the cleaner's button when it cannot be used

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Refresh();
  void HandleGameStart(const OnGameStart&);

 private:
  bool shownUsable_ = true;
  bool refreshed_ = false;
};

}  // namespace ws
