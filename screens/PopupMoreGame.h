// The more-games popup and the button that opens it. The popup lists the studio's other games
// through the PromotionPanel its template holds (screens/PromotionSystem.h); while that has no
// icon to show, the popup shows its empty state.
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class PopupMoreGame : public SimpleMenu<PopupMoreGame> {
 public:
  Ref<Button> buttonClose;  // bound to Cancel()

  // Opens the popup, then asks for a banner at the lower centre.
  static void Show();
  static void Hide();
  void Start() override;
  void Cancel();  // Hide()
  void OnBackPressed() override { Cancel(); }
};

// Opens the more-games popup; hidden when the settings turn promotion off (or for release).
class ButtonMoreGames : public Component {
 public:
  Ref<Button> button;

  static bool Allowed();
  void Start() override;     // the object's button (added when missing) opens the popup
  void OnEnable() override;  // hides its object when not Allowed()
};

}  // namespace ws
