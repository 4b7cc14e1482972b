// Tells the player the coins do not suffice (a failed coin withdrawal).
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class PopupNotEnoughCoin : public Dialog<PopupNotEnoughCoin> {
 public:
  Ref<Button> buttonCancel;

  static void Show();
  static void Hide();
};

}  // namespace ws
