// The random gift the gift box, the free-gift popup and a notification reward hand out: coins, a
// pipe skin not yet owned or a background not yet owned, shown on an optional label and icon and
// paid through the shop's managers and the reward dialogs.
//
//   GiftDefination_Flowrin* gift = obj->AddComponent<GiftDefination_Flowrin>();
//   gift->Init(label, icon);     // either may be null: nothing is shown there
//   gift->CreateRandomGift();    // drawn once; stays as drawn until claimed
//   if (!gift->ClaimGift()) ...  // not paid (logged)
//
// The draw: a in [0, 100); a < gift_box_chance_get_item gives a pipe skin or a background, one
// of the two with equal odds; otherwise gift_box_free_coin_big coins. So at 90: skin 45 %,
// background 45 %, coins 10 %; at 0 always coins; at 100 never. Fall-backs: a skin draw with
// every skin owned becomes a background, and with every background owned too, coins; a
// background draw mirrors it.
//
// Labels: "+1000 coin", "Free Pipe!!!", "Free Background!!!". Icons: the coin picture, sprite 1
// of the skin's full look (its icon), the background's icon.
//
// ClaimGift pays and announces: coins then "You earned: N"; a skin (owned and worn) then "New
// pipe!"; a background then "New background!". It reports whether the gift was paid: false --
// logged, and no announcement -- when a manager is missing, the key is not in the catalogue, the
// amount is not positive, or the store could not save the reward now. Coins are added all or
// nothing (a failed save leaves the balance as it was); an item whose owned list could not be
// saved stays owned for this run (the store saves it with its next good write) and is still
// reported as not paid, so no caller announces or counts it.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Sprite.h"

namespace ws {

enum class FlowrinGiftType : int32_t { Coin = 0, Pipe = 1, Background = 2 };

// The base of a gift: every operation does nothing.
class FreeGiftDefination : public Component {
 public:
  virtual void CreateRandomGift() {}
  // True when the gift was paid.
  virtual bool ClaimGift() { return false; }
  // Kept from the design; nothing overrides or calls it.
  virtual void GiveFreeCoin(std::function<void()> onDone) { (void)onDone; }
};

class GiftDefination_Flowrin : public FreeGiftDefination {
 public:
  static constexpr const char* kPipeLabel = "Free Pipe!!!";
  static constexpr const char* kBackgroundLabel = "Free Background!!!";
  static constexpr const char* kCoinIcon = "art/coin.svg";

  Sprite spriteCoin;  // unset: art/coin.svg
  FlowrinGiftType giftType = FlowrinGiftType::Coin;
  Ref<Label> labelInfor;
  Ref<Image> iconItem;
  int32_t coinValue = 0;
  std::string itemKey;

  void Init(Label* label, Image* icon);
  void CreateRandomGift() override;
  bool ClaimGift() override;

  // A coin gift of gift_box_free_coin_big coins, or of `amount`.
  void CreateGiftCoin();
  void CreateGiftCoin(int32_t amount);
  // An item gift, with the fall-backs above.
  void CreateGiftPipe();
  void CreateGiftBackground();
  // "+1000 coin".
  static std::string CoinLabel(int32_t amount);

 private:
  void MakePipe(const std::string& key);
  void MakeBackground(const std::string& key);
  void Show(const std::string& text, const Sprite& icon);
  bool PayCoins();
  bool PayPipe();
  bool PayBackground();
};

}  // namespace ws
