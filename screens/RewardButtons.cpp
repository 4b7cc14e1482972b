// The watch-for-coins button and the shop button.
#include "screens/RewardButtons.h"

#include "ads/AdManager.h"
#include "engine/Log.h"
#include "foundation/CurrencySystem.h"
#include "remote/CustomEventTracker.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/LabelCurrency.h"
#include "screens/MenuShop.h"
#include "screens/PopupReceiveCoinCongrat.h"

namespace ws {

// ---- ButtonWatchAdsRewards ----

std::string ButtonWatchAdsRewards::RewardText(int amount) { return "+" + LabelCurrency::FormatGrouped(amount); }

// The label is filled once, here, while OnRewardResult reads the setting again when it pays. If
// the settings change in between, the payout follows the new amount and the label keeps the old
// text.
void ButtonWatchAdsRewards::Start() {
  if (labelRewardAmount) labelRewardAmount->SetText(RewardText(RemoteSettingsManager::Settings().coin_reward_watch_ads));
  auto* button = Object().GetComponent<Button>();
  if (!button) {
    Log::Error("ButtonWatchAdsRewards on " + Object().Name() + ": no Button on the object; it does nothing");
    return;
  }
  // The listener holds a Ref instead of a bare this and tests it before the call, so a press that
  // comes after this component is gone does nothing.
  Ref<ButtonWatchAdsRewards> self(this);
  button->AddListener([self] {
    if (self) self->OnPress();
  });
}

void ButtonWatchAdsRewards::OnPress() {
  AdManager* ads = AdManager::Instance();
  if (!ads) {
    Log::Info("ButtonWatchAdsRewards: no ad manager, no rewarded advert");
    return;
  }
  // Needs nothing of this button: a reward that arrives after its popup has closed still pays.
  ads->ShowRewardAd(&ButtonWatchAdsRewards::OnRewardResult);
}

void ButtonWatchAdsRewards::OnRewardResult(bool earned) {
  if (!earned) return;  // skipped or failed: nothing paid, nothing shown
  // Read once into a local, so the coins added and the number in the congratulation are the same.
  const int amount = RemoteSettingsManager::Settings().coin_reward_watch_ads;
  CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, amount);
  PopupReceiveCoinCongrat::Show(amount);
  CustomEventTracker::Instance().TriggerEvent(kClaimEvent);
}

// ---- ButtonShop ----

void ButtonShop::Start() {
  auto* button = Object().GetComponent<Button>();
  if (!button) {
    Log::Error("ButtonShop on " + Object().Name() + ": no Button on the object; it does nothing");
    return;
  }
  // Captures nothing, since MenuShop::Show is static; there is no lifetime to guard as there is in
  // the watch button.
  button->AddListener([] { MenuShop::Show(); });
}

}  // namespace ws
