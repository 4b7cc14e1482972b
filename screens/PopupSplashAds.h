// The welcome popup of a run: "+2,000" coins paid as it starts, and a native advert under its
// card. The home screen opens it on its first showing in a run when no notification reward was
// paid, so the bonus is paid at most once a run; a second popup in the same run (nothing opens
// one) shows the same card and pays nothing, with a log line.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class PopupSplashAds : public SimpleMenu<PopupSplashAds> {
 public:
  Ref<Button> buttonClose;
  Ref<Label> labelCoin;
  int32_t coinBonus = 2000;

  // Pays the bonus (once a run), sets the label, wires Close and asks for the native advert
  // "default" at (0.5, 0.9), scale 1.
  void Start() override;
  void OnBackPressed() override { Hide(); }
  // "+" and the amount with thousands separators: 2000 -> "+2,000".
  static std::string BonusText(int32_t amount);
  // Whether this run has paid the bonus.
  static bool BonusPaid();
};

}  // namespace ws
