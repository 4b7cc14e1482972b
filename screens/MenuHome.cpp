#include "screens/MenuHome.h"

#include "ads/AdManager.h"
#include "foundation/GameConstants.h"
#include "screens/MenuChooseLevel.h"

namespace ws {

namespace {
constexpr int kBannerLowerCentre = 7;  // screen anchor code: lower centre
}  // namespace

void MenuHome::Show() {
  SimpleMenu<MenuHome>::Show();
  if (GameConfigs::isSplashShowed) {
    if (AdManager* ads = AdManager::Instance()) ads->ShowBanner(kBannerLowerCentre);
    return;
  }
  GameConfigs::isSplashShowed = true;
  // The first showing of the run hands out a pending notification reward; when there is none,
  // the welcome popup opens here once it exists. Neither exists yet, so nothing more happens
  // (and no banner is asked for on this first showing).
}

void MenuHome::Start() {
  Ref<MenuHome> self(this);
  if (buttonPlay) buttonPlay->AddListener([self] { if (self) self->GoToChooseLevel(); });
}

void MenuHome::GoToChooseLevel() {
  // Home closes first: closing a screen takes the adverts down, and it would take down the
  // native advert the selection screen has just asked for.
  MenuHome::Hide();
  MenuChooseLevel::Show();
}

}  // namespace ws
