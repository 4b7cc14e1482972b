// The free-gift popup: the gift is drawn when the popup is made and shown (its label and icon)
// before the player decides; Claim asks for a rewarded advert and, on a reward, pays the gift,
// sends "claim_free_gift_on_popup" and closes; Cancel (or the back key) closes. A refused
// advert, or a gift that could not be paid (logged), leaves the popup open as it was.
//
//   PopupFreeGift::Show();   // also asks for the banner at the lower centre
//
// While the popup exists the gift box ignores presses.
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"
#include "screens/GiftDefination.h"

namespace ws {

class PopupFreeGift : public SimpleMenu<PopupFreeGift> {
 public:
  static constexpr const char* kClaimEvent = "claim_free_gift_on_popup";

  Ref<FreeGiftDefination> defination;
  Ref<Button> buttonClaim;
  Ref<Button> buttonCancel;
  Ref<Label> labelInfor;
  Ref<Image> iconItem;

  static void Show();
  void Awake() override;
  void OnBackPressed() override { Hide(); }
  void OnClaim();
  void OnRewardResult(bool earned);
};

}  // namespace ws
