// The rating prompt, its panel and its buttons.
#include "screens/PopupRate.h"

#include "foundation/PlayerPrefManager.h"
#include "platform/UrlOpener.h"
#include "remote/CustomEventTracker.h"
#include "remote/RemoteClientData.h"
#include "remote/RemoteSettingsManager.h"

namespace ws {

// ---- PopupRate ----

void PopupRate::Start() {
  if (!buttonCancel) return;
  Ref<PopupRate> self(this);
  buttonCancel->AddListener([self] {
    if (self) self->Cancel();
  });
}

void PopupRate::Cancel() { Hide(); }

// ---- PanelRate ----

bool PanelRate::PlayerCountsAsRated() {
  // A rating panel switched off in the settings counts as rated, so OnEnable() then shows the
  // decoration even to a player who never rated.
  return !RemoteSettingsManager::Settings().is_enable_rate_panel || PlayerPrefManager::IsRated();
}

void PanelRate::OnEnable() {
  bool rated = PlayerCountsAsRated();
  if (decorate) decorate->SetActive(rated);
  if (panelRate) panelRate->SetActive(!rated);
}

// ---- ButtonRate ----

std::string ButtonRate::StorePage() { return std::string(kStorePagePrefix) + RemoteClientData::kPackageId; }

void ButtonRate::Start() {
  // Returns before wiring the press, so in this mode the button is both hidden and without a
  // listener.
  if (RemoteSettingsManager::Settings().is_disable_for_release) {
    Object().SetActive(false);
    return;
  }
  if (auto* button = Object().GetComponent<Button>()) {
    Ref<ButtonRate> self(this);
    button->AddListener([self] {
      if (self) self->OnPress();
    });
  }
}

void ButtonRate::OnPress() {
  UrlOpener::Open(StorePage());
  CustomEventTracker::Instance().TriggerEvent(kNormalEvent + eventName);
  // The rating is saved before the panel is refreshed at the end, because PanelRate::OnEnable()
  // reads it back to choose which part to show. Without isSaveRated the press opens the store page
  // and sends one event, but the player still counts as unrated.
  if (isSaveRated) {
    PlayerPrefManager::SetRated();
    CustomEventTracker::Instance().TriggerEvent(kHighlightEvent + eventName);
  }
  if (PopupRate::Instance()) PopupRate::Hide();
  // A panel around this button shows its thank-you at once, not only on its next showing.
  if (isSaveRated)
    if (auto* panel = Object().GetComponentInParent<PanelRate>()) panel->OnEnable();
}

}  // namespace ws
