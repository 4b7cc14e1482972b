// The more-games popup and its button.
#include "screens/PopupMoreGame.h"

#include "ads/AdManager.h"
#include "remote/RemoteSettingsManager.h"

namespace ws {
void PopupMoreGame::Show() {
  SimpleMenu<PopupMoreGame>::Show();
  if (AdManager* ads = AdManager::Instance()) ads->ShowBanner(kAnchorLowerCentre);
}

void PopupMoreGame::Hide() { SimpleMenu<PopupMoreGame>::Hide(); }

void PopupMoreGame::Start() {
  // Without a close button there is nothing to wire; the back key still reaches Cancel() through
  // OnBackPressed().
  if (!buttonClose) return;
  Ref<PopupMoreGame> self(this);
  buttonClose->AddListener([self] {
    if (self) self->Cancel();
  });
}

void PopupMoreGame::Cancel() { Hide(); }

// The release switch wins: when it is set, the promotion setting makes no difference.
bool ButtonMoreGames::Allowed() {
  const GameSettings& s = RemoteSettingsManager::Settings();
  return !s.is_disable_for_release && s.is_enable_promotion_panel;
}

void ButtonMoreGames::Start() {
  // Uses the assigned button, then one already on the object, and only then adds one.
  if (!button) button = Ref<Button>(Object().GetComponent<Button>());
  if (!button) button = Ref<Button>(Object().AddComponent<Button>());
  button->AddListener([] { PopupMoreGame::Show(); });
}

void ButtonMoreGames::OnEnable() {
  // Checked each time the object is enabled, so settings that change while it is showing have no
  // effect until then.
  if (!Allowed()) Object().SetActive(false);
}

}  // namespace ws
