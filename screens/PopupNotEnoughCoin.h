// Tells the player the coins do not suffice (a failed coin withdrawal).
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class PopupNotEnoughCoin : public Dialog<PopupNotEnoughCoin> {
 public:
  Ref<Button> buttonCancel;

  // Opens the popup, then asks for a banner at the lower centre.
  static void Show();
  static void Hide();
  void Start() override;  // buttonCancel -> Hide()
  void OnBackPressed() override { Hide(); }
};

}  // namespace ws
