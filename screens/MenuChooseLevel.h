// Level selection: the game's levels as pages of buttons, 24 to a page.
#pragma once

#include "foundation/MenuManager.h"

namespace ws {

class MenuChooseLevel : public SimpleMenu<MenuChooseLevel> {
 public:
  static void Show();
  void BackToHome();
};

}  // namespace ws
