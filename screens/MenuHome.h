// The home screen, the first screen of a run: from it the player goes to level selection.
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class MenuHome : public SimpleMenu<MenuHome> {
 public:
  Ref<Button> buttonPlay;
  Ref<SceneObject> moreGamesSlot;  // where the more-games button goes (bottom row)

  // Opens the screen. From the second showing of the run on, a banner is asked for.
  static void Show();
  void Start() override;  // connects the play button
  void GoToChooseLevel();
};

}  // namespace ws
