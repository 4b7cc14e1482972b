// The announcement of coins the player has just been paid: "You earned: 1500" (plain digits,
// as the amount is counted, not a balance), a congratulation chime and the native advert along
// the bottom. It only announces: the caller has credited the coins before showing it.
//
//   CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, 1500);
//   PopupReceiveCoinCongrat::Show(1500);
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class PopupReceiveCoinCongrat : public Dialog<PopupReceiveCoinCongrat> {
 public:
  static constexpr const char* kPrefix = "You earned: ";

  Ref<Label> labelCoin;
  Ref<Button> buttonClaim;

  // Opens the dialog showing the amount, plays Sfx_Congrat and asks for the native advert
  // "default" at (0.5, 0.98), scale 0.9.
  static void Show(int totalCoin);
  static void Hide() { Close(); }
  // "You earned: " and the amount in plain decimal digits (1500, not 1,500).
  static std::string Text(int totalCoin);
  void Start() override;  // buttonClaim -> Hide()
  void OnBackPressed() override { Hide(); }
};

}  // namespace ws
