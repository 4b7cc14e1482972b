// Tells the player the coins do not suffice (a failed coin withdrawal), and offers coins for a
// rewarded video (the ButtonWatchAdsRewards on buttonWatchAds, which pays and announces itself).
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class PopupNotEnoughCoin : public Dialog<PopupNotEnoughCoin> {
 public:
  Ref<Button> buttonCancel;
  Ref<Button> buttonWatchAds;  // carries a ButtonWatchAdsRewards

  // Opens the popup, then asks for a banner at the lower centre.
  static void Show();
  static void Hide();
  void Start() override;  // buttonCancel -> Hide()
  void OnBackPressed() override { Hide(); }
};

}  // namespace ws
