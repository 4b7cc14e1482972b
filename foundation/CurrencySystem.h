// The coin balance (and the unused diamond balance) in the preference store, announcing every
// change on the event bus.
//
//   CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, 50);
//   CurrencySystem::WithDraw(CurrencyType::Currency_Coin, price, [this](bool paid) { ... });
//   int coins = CurrencySystem::GetCurrency(CurrencyType::Currency_Coin);
//
// A balance lives under the name of its type ("Currency_Coin", "Currency_Diamond"). There is no
// lower or upper bound other than the 32-bit range: a change that would leave it is saturated at
// INT32_MAX or INT32_MIN and logged, and the event then carries the change actually applied.
// OnCurrencyChange is raised after the store write, so handlers that read the balance see the
// new value. A negative WithDraw amount succeeds and adds to the balance.
//
// Main thread only. Each operation is a read followed by a write without a lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/SharedEnums.h"

namespace ws {

class CurrencySystem {
 public:
  using OnWithdrawCompleted = std::function<void(bool)>;

  // "Currency_Coin" or "Currency_Diamond".
  static const char* KeyOf(CurrencyType type);

  // The stored balance, 0 when absent.
  static int GetCurrency(CurrencyType type);
  // Adds `amount` (may be negative) and raises OnCurrencyChange.
  static void AddCurrency(CurrencyType type, int amount);
  // When the balance is at least `amount`: takes it (raising OnCurrencyChange) and reports true;
  // otherwise changes nothing, raises nothing and reports false. The callback, if given, runs
  // synchronously after the balance and the event.
  static void WithDraw(CurrencyType type, int amount, const OnWithdrawCompleted& onWithdrawCompleted = nullptr);
  // Whether the balance is at least `amount`.
  static bool IsEnoughCurrency(CurrencyType type, int amount);

 private:
  // Applies a change computed in 64 bits (so -INT32_MIN is representable), saturating.
  static void Apply(CurrencyType type, int64_t change);
};

}  // namespace ws
