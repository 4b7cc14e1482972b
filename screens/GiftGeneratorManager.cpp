// The notification reward: read, cleared, parsed strictly, paid.
#include "screens/GiftGeneratorManager.h"

#include <vector>

#include "engine/Log.h"
#include "foundation/NotificationController.h"
#include "platform/NotificationBridge.h"

namespace ws {
namespace {

// Starts with one empty part, so the result always has a front, even for empty text. Empty parts
// are kept: "coin-500" gives "coin" and "500", "coin-" gives "coin" and "", and "coin--5" gives
// three parts, which the parser refuses.
std::vector<std::string> SplitAtDash(const std::string& text) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == '-') parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// A whole number of 1 to 6 decimal digits (so at most 999,999: no overflow on the way).
std::optional<int32_t> ParseAmount(const std::string& digits) {
  // The limit counts digits, not value: "000500" is read as 500, while "0000500" is refused.
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  int32_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

void GiftGeneratorManager::Awake() {
  SingletonDontDestroyMono::Awake();
  // A duplicate stops here, before a gift component is looked up or added for it.
  if (IsDuplicate()) return;
  // A generator set beforehand wins, then one already on the object; a new one is added last.
  if (!generator) generator = Ref<GiftDefination_Flowrin>(Object().GetComponent<GiftDefination_Flowrin>());
  if (!generator) generator = Ref<GiftDefination_Flowrin>(Object().AddComponent<GiftDefination_Flowrin>());
}

// Reads the text alone and changes no manager state. `why` must not be null; it is written only
// when the result is empty. Kinds match exactly, so "Coin" is refused.
std::optional<GiftGeneratorManager::RewardRequest> GiftGeneratorManager::ParseRewardText(const std::string& text,
                                                                                         std::string* why) {
  const std::vector<std::string> parts = SplitAtDash(text);
  const std::string& kind = parts.front();
  RewardRequest request;
  if (kind == "coin") {
    if (parts.size() < 2) {
      *why = "\"coin\" needs an amount after '-'";
      return std::nullopt;
    }
    if (parts.size() > 2) {
      *why = "a coin reward is \"coin-N\" with nothing after the amount";
      return std::nullopt;
    }
    std::optional<int32_t> amount = ParseAmount(parts[1]);
    // Zero parses as a number but is refused here. A cap above 999,999 would also need a higher
    // digit limit in ParseAmount.
    if (!amount || *amount <= 0 || *amount > kMaxNotificationCoins) {
      *why = "the coin amount must be a whole number from 1 to " + std::to_string(kMaxNotificationCoins);
      return std::nullopt;
    }
    request.type = FlowrinGiftType::Coin;
    request.coins = *amount;
    return request;
  }
  if (kind == "pipe" || kind == "background") {
    // Even a bare trailing dash counts: "pipe-" splits into two parts and is refused.
    if (parts.size() > 1) {
      *why = "\"" + kind + "\" takes nothing after it";
      return std::nullopt;
    }
    request.type = kind == "pipe" ? FlowrinGiftType::Pipe : FlowrinGiftType::Background;
    return request;
  }
  *why = "the kind must be coin, pipe or background";
  return std::nullopt;
}

bool GiftGeneratorManager::HandleRewardData() {
  NotificationController* notifications = NotificationController::Instance();
  if (!notifications) return false;
  const std::string text = notifications->GetRewardData();
  notifications->ResetRewardData();  // taken once, paid or not
  // No waiting reward is the ordinary case, so it is not logged.
  if (text.empty()) return false;
  const std::string quoted = NotificationBridge::LogExcerpt(text);
  std::string why;
  std::optional<RewardRequest> request = ParseRewardText(text, &why);
  if (!request) {
    Log::Error(std::string(kErrorPrefix) + quoted + ": " + why + "; dropped, nothing paid");
    return false;
  }
  if (!generator) {
    Log::Error(std::string(kErrorPrefix) + quoted + ": the manager has no gift; nothing paid");
    return false;
  }
  // Replaces whatever gift the generator held. The item kinds keep their fall-backs, so a "pipe"
  // reward can end as a background or coins when no skin is left to give.
  switch (request->type) {
    case FlowrinGiftType::Coin: generator->CreateGiftCoin(request->coins); break;
    case FlowrinGiftType::Pipe: generator->CreateGiftPipe(); break;
    case FlowrinGiftType::Background: generator->CreateGiftBackground(); break;
  }
  if (!generator->ClaimGift()) {
    Log::Error(std::string(kErrorPrefix) + quoted + ": the gift could not be paid (logged above)");
    return false;
  }
  Log::Info("notification: paid the reward " + quoted);
  return true;
}

}  // namespace ws
