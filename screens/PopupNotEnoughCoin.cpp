// The not-enough-coins popup.
#include "screens/PopupNotEnoughCoin.h"

#include "ads/AdManager.h"

namespace ws {
namespace {
constexpr int kBannerLowerCentre = 7;
}  // namespace

void PopupNotEnoughCoin::Show() {
  Open();
  if (AdManager* ads = AdManager::Instance()) ads->ShowBanner(kBannerLowerCentre);
}

void PopupNotEnoughCoin::Hide() { Close(); }

void PopupNotEnoughCoin::Start() {
  if (buttonCancel) buttonCancel->AddListener([] { Hide(); });
}

}  // namespace ws
