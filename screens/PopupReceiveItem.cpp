// The received-item dialog: picture, heading, chime and the native advert under the card.
#include "screens/PopupReceiveItem.h"

#include "ads/AdManager.h"
#include "foundation/SoundManager.h"

namespace ws {
namespace {

// The card ends above the advert asked for here (its card reaches about 210 px up at 0.9).
constexpr float kNativeX = 0.5f, kNativeY = 0.98f, kNativeScale = 0.9f;

void ChimeAndAdvert() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(SoundType::Sfx_Congrat, 1);
  if (AdManager* ads = AdManager::Instance()) ads->ShowNative(kNativeX, kNativeY, kNativeScale, "default");
}

}  // namespace

void PopupReceiveItem::Show(const Sprite& icon, const std::string& message) {
  Open();
  PopupReceiveItem* popup = Instance();
  if (!popup) return;  // no template: the menu manager has said so
  if (popup->imageItem) popup->imageItem->sprite = icon;
  if (popup->label) popup->label->SetText(message);
  ChimeAndAdvert();
}

void PopupReceiveItem::Start() {
  if (buttonClaim) buttonClaim->AddListener([] { Hide(); });
}

}  // namespace ws
