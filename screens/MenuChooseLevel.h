// Level selection: the game's levels as pages of buttons, 24 to a page.
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class PanelLevelManager;

class MenuChooseLevel : public SimpleMenu<MenuChooseLevel> {
 public:
  Ref<PanelLevelManager> panelLevelManager;
  Ref<Button> buttonHome;

  // Opens the screen and asks for the "default" native advert at the top.
  static void Show();
  // Builds the pages for the level manager's levels (the page controller has woken first).
  void Awake() override;
  void Start() override;  // connects the home button
  void OnBackPressed() override { BackToHome(); }
  void BackToHome();
};

}  // namespace ws
