// Pays the reward a tapped local notification carried, once, on the home screen's first showing
// in a run (screens/MenuHome.cpp).
//
//   GiftGeneratorManager* gifts = GiftGeneratorManager::Instance();
//   bool paid = gifts && gifts->HandleRewardData();   // false: the welcome popup opens instead
//
// The reward text is read from the notification bridge and cleared there before anything is
// paid, so a text is taken once, whether it pays or not. It comes from outside the game and is
// read strictly:
//   "coin-N"       N coins; N is 1 to 6 decimal digits (no sign, no spaces) with
//                  0 < N <= kMaxNotificationCoins; the balance saturates at 2^31 - 1
//   "pipe"         a pipe skin not yet owned (with the gift's fall-backs: a background, coins)
//   "background"   a background not yet owned (fall-backs: a skin, coins)
// Anything else -- another word ("gem-5"), "coin" alone, a non-number ("coin-abc"), an amount
// of 0 or past the cap ("coin-99999999999"), a further part ("coin-5-x", "pipe-3") -- is logged
// as "Error when handle notification reward: " and the reason, with the text cut to 64
// printable characters, and dropped: nothing is paid and false is returned. A gift that could
// not be paid (see GiftDefination.h) returns false too.
//
// A persistent singleton made with the first scene; its gift has no display targets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Ref.h"
#include "foundation/Singleton.h"
#include "screens/GiftDefination.h"

namespace ws {

class GiftGeneratorManager : public SingletonDontDestroyMono<GiftGeneratorManager> {
 public:
  static constexpr int32_t kMaxNotificationCoins = 100000;
  static constexpr const char* kErrorPrefix = "Error when handle notification reward: ";

  Ref<GiftDefination_Flowrin> generator;

  void Awake() override;
  // Pays a pending notification reward; true when one was paid.
  bool HandleRewardData();

  // What a reward text asks for, or why it is refused.
  struct RewardRequest {
    FlowrinGiftType type = FlowrinGiftType::Coin;
    int32_t coins = 0;
  };
  static std::optional<RewardRequest> ParseRewardText(const std::string& text, std::string* why);
};

}  // namespace ws
