// The home screen, the first screen of a run: from it the player goes to level selection.
#pragma once

#include "foundation/MenuManager.h"

namespace ws {

class MenuHome : public SimpleMenu<MenuHome> {
 public:
  static void Show();
  void GoToChooseLevel();
};

}  // namespace ws
