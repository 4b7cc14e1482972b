// Two buttons that any screen or popup can carry; each sits on the object of its own Button and
// wires it when it starts.
//
// ButtonWatchAdsRewards: "+500" (coin_reward_watch_ads, grouped). A press asks for a rewarded
// advert; only a reported reward pays, the amount the settings give at that moment, then the
// coin congratulation opens and "claim_free_coin_on_popup" is sent. There is no limit: every
// watched advert pays again, and a refused one can be tried again at once.
//
// ButtonShop: opens the shop.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"

namespace ws {

class ButtonWatchAdsRewards : public Component {
 public:
  static constexpr const char* kClaimEvent = "claim_free_coin_on_popup";

  Ref<Label> labelRewardAmount;

  void Start() override;
  // The rewarded advert's answer: true pays and announces.
  static void OnRewardResult(bool earned);
  // "+" and the amount, grouped: 500 -> "+500", 1500 -> "+1,500".
  static std::string RewardText(int amount);

 private:
  void OnPress();
};

class ButtonShop : public Component {
 public:
  void Start() override;
};

}  // namespace ws
