// The pause popup: blocks the board while open, resumes it, or restarts the level.
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class PopupPause : public SimpleMenu<PopupPause> {
 public:
  Ref<Button> buttonResume;
  Ref<Button> buttonRestart;

  // Opens the popup and raises OnGamePause.
  static void Show();
  void Start() override;
  void OnEnable() override;  // the board stops taking presses (a turn in progress freezes)
  void OnResume();
  void RestartLevel();
};

}  // namespace ws
