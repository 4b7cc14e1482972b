// The received-coins dialog: the amount, chime and the native advert under the card.
#include "screens/PopupReceiveCoinCongrat.h"

#include "ads/AdManager.h"
#include "foundation/SoundManager.h"

namespace ws {

std::string PopupReceiveCoinCongrat::Text(int totalCoin) { return kPrefix + std::to_string(totalCoin); }

void PopupReceiveCoinCongrat::Show(int totalCoin) {
  Open();
  PopupReceiveCoinCongrat* popup = Instance();
  if (!popup) return;
  if (popup->labelCoin) popup->labelCoin->SetText(Text(totalCoin));
  // As the item dialog does: the chime, and the native advert under the card.
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(SoundType::Sfx_Congrat, 1);
  if (AdManager* ads = AdManager::Instance()) ads->ShowNative(0.5f, 0.98f, 0.9f, "default");
}

void PopupReceiveCoinCongrat::Start() {
  if (buttonClaim) buttonClaim->AddListener([] { Hide(); });
}

}  // namespace ws
