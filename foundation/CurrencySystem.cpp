// Balances over the preference store, with saturating arithmetic and the change event.
#include "foundation/CurrencySystem.h"

#include <algorithm>
#include <limits>

#include "engine/Log.h"
#include "foundation/EventManager.h"

namespace ws {

const char* CurrencySystem::KeyOf(CurrencyType type) {
  return type == CurrencyType::Currency_Diamond ? "Currency_Diamond" : "Currency_Coin";
}

int CurrencySystem::GetCurrency(CurrencyType type) { return PreferenceStore::Current().GetInt(KeyOf(type), 0); }

void CurrencySystem::AddCurrency(CurrencyType type, int amount) {
  PreferenceStore::Batch batch;
  OnCurrencyChange change = AddToBatch(batch, type, amount);
  PreferenceStore::Current().Commit(batch);  // held in memory even when it could not be saved yet
  EventManager::Instance().TriggerEvent(change);
}

OnCurrencyChange CurrencySystem::AddToBatch(PreferenceStore::Batch& batch, CurrencyType type, int amount) {
  OnCurrencyChange change = Plan(type, amount);
  batch.SetInt(KeyOf(type), change.total);
  return change;
}

OnCurrencyChange CurrencySystem::Plan(CurrencyType type, int64_t change) {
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
  // The change applied lies between 0 and the held change, so it fits 32 bits.
  return OnCurrencyChange(type, static_cast<int32_t>(total - balance), static_cast<int32_t>(total));
}

void CurrencySystem::WithDraw(CurrencyType type, int amount, const OnWithdrawCompleted& onWithdrawCompleted) {
  bool result = false;
  if (GetCurrency(type) >= amount) {
    PreferenceStore::Batch batch;
    OnCurrencyChange change = Plan(type, -static_cast<int64_t>(amount));
    batch.SetInt(KeyOf(type), change.total);
    result = PreferenceStore::Current().CommitOrDiscard(batch);
    if (result)
      EventManager::Instance().TriggerEvent(change);
    else
      Log::Warning(std::string("currency: the withdrawal of ") + std::to_string(amount) + " from " + KeyOf(type) +
                   " could not be saved; it is refused and the balance stays at " + std::to_string(GetCurrency(type)));
  }
  if (onWithdrawCompleted) onWithdrawCompleted(result);
}

bool CurrencySystem::IsEnoughCurrency(CurrencyType type, int amount) { return GetCurrency(type) >= amount; }

}  // namespace ws
