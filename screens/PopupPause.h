// The pause popup: blocks the board while open, resumes it, restarts the level, leaves for
// level selection ("Levels") or opens the settings over it.
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class PopupPause : public SimpleMenu<PopupPause> {
 public:
  Ref<Button> buttonResume;
  Ref<Button> buttonRestart;
  Ref<Button> buttonHome;      // "Levels": back to level selection
  Ref<Button> buttonSettings;  // the settings popup, over the pause

  // Opens the popup, raises OnGamePause and asks for a native advert.
  static void Show();
  void Start() override;
  void OnEnable() override;  // the board stops taking presses (a turn in progress freezes)
  void OnResume();
  void OnBackPressed() override { OnResume(); }  // Escape resumes
  void RestartLevel();
  void BackToHome();
};

}  // namespace ws
