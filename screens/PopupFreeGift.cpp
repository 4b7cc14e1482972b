// The free-gift popup.
#include "screens/PopupFreeGift.h"

#include "ads/AdManager.h"
#include "ads/AdTypes.h"
#include "engine/Log.h"
#include "remote/CustomEventTracker.h"

namespace ws {

void PopupFreeGift::Show() {
  SimpleMenu<PopupFreeGift>::Show();
  if (AdManager* ads = AdManager::Instance()) ads->ShowBanner(kAnchorLowerCentre);
}

void PopupFreeGift::Awake() {
  SimpleMenu<PopupFreeGift>::Awake();
  if (!defination) return;  // the buttons stay unwired
  // Only this gift type is given the popup's label and icon and drawn here. Init() comes first so
  // that the draw has somewhere to show its result.
  if (auto* gift = dynamic_cast<GiftDefination_Flowrin*>(defination.Get())) {
    gift->Init(labelInfor.Get(), iconItem.Get());
    gift->CreateRandomGift();
  }
  Ref<PopupFreeGift> self(this);
  if (buttonCancel) buttonCancel->AddListener([] { Hide(); });
  if (buttonClaim) buttonClaim->AddListener([self] {
    if (self) self->OnClaim();
  });
}

void PopupFreeGift::OnClaim() {
  AdManager* ads = AdManager::Instance();
  if (!ads) {
    Log::Info("free gift: no ad manager, no rewarded advert");
    return;
  }
  // The advert's answer comes through a callback, and the popup may have closed by then; the Ref
  // lets the callback notice.
  Ref<PopupFreeGift> self(this);
  ads->ShowRewardAd([self](bool earned) {
    if (self) self->OnRewardResult(earned);
    else if (earned) Log::Error("free gift: the popup was gone when the advert paid out; nothing is paid");
  });
}

// The event is sent only after ClaimGift() succeeds, and the popup closes last. Either early
// return leaves it open, so the player can press Claim again.
void PopupFreeGift::OnRewardResult(bool earned) {
  if (!earned || !defination) return;
  if (!defination->ClaimGift()) return;  // logged; the popup stays with its gift
  CustomEventTracker::Instance().TriggerEvent(kClaimEvent);
  Hide();
}

}  // namespace ws
