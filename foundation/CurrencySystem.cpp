// Balances over the preference store, with saturating arithmetic and the change event.
#include "foundation/CurrencySystem.h"

#include <algorithm>
#include <limits>

#include "engine/Log.h"
#include "foundation/Events.h"
#include "platform/PreferenceStore.h"

namespace ws {

const char* CurrencySystem::KeyOf(CurrencyType type) {
  return type == CurrencyType::Currency_Diamond ? "Currency_Diamond" : "Currency_Coin";
}

int CurrencySystem::GetCurrency(CurrencyType type) { return PreferenceStore::Current().GetInt(KeyOf(type), 0); }

void CurrencySystem::AddCurrency(CurrencyType type, int amount) { Apply(type, amount); }

void CurrencySystem::Apply(CurrencyType type, int64_t change) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  const int64_t balance = GetCurrency(type);
  // The change itself is held to 32 bits first, so the change reported in the event fits too
  // (only a withdrawal of INT32_MIN needs that).
  const int64_t total = std::clamp(balance + std::clamp(change, kMin, kMax), kMin, kMax);
  if (total != balance + change)
    Log::Warning(std::string("currency: ") + KeyOf(type) + " " + std::to_string(balance) + (change < 0 ? " - " : " + ") +
                 std::to_string(change < 0 ? -change : change) + " leaves the 32-bit range; the balance stays at " +
                 std::to_string(total));
  PreferenceStore::Current().SetInt(KeyOf(type), static_cast<int32_t>(total));
  // The change applied lies between 0 and the held change, so it fits 32 bits.
  EventManager::Instance().TriggerEvent(OnCurrencyChange(type, static_cast<int32_t>(total - balance), static_cast<int32_t>(total)));
}

void CurrencySystem::WithDraw(CurrencyType type, int amount, const OnWithdrawCompleted& onWithdrawCompleted) {
  bool result = false;
  if (GetCurrency(type) >= amount) {
    Apply(type, -static_cast<int64_t>(amount));
    result = true;
  }
  if (onWithdrawCompleted) onWithdrawCompleted(result);
}

bool CurrencySystem::IsEnoughCurrency(CurrencyType type, int amount) { return GetCurrency(type) >= amount; }

}  // namespace ws
