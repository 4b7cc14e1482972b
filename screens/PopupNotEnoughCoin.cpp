// The not-enough-coins popup.
#include "screens/PopupNotEnoughCoin.h"

#include "ads/AdManager.h"

namespace ws {
void PopupNotEnoughCoin::Show() {
  Open();
  if (AdManager* ads = AdManager::Instance()) ads->ShowBanner(kAnchorLowerCentre);
}

void PopupNotEnoughCoin::Hide() { Close(); }

void PopupNotEnoughCoin::Start() {
  // Only Cancel is wired here; the watch button gets its behaviour from the component it carries,
  // not from this popup.
  if (buttonCancel) buttonCancel->AddListener([] { Hide(); });
}

}  // namespace ws
