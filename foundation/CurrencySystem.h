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
// A withdrawal pays for something, so it only succeeds when the new balance is stored: when the
// store cannot save it (disk full, file busy or unavailable), WithDraw reports false, raises
// nothing and the balance stays as it was, in memory too. AddCurrency keeps the new balance in
// memory even when it could not be saved yet (the store saves it with its next good write and
// shows the player that progress is not being saved).
//
// A change that goes with other stored values in one transaction (a won level's coins) is put
// into a store batch with AddToBatch, and its event raised by the caller after the commit.
//
// Main thread only. Each operation is a read followed by a write without a lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Events.h"
#include "foundation/SharedEnums.h"
#include "platform/PreferenceStore.h"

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
  // Kept from the design; nothing calls it yet.
  static bool IsEnoughCurrency(CurrencyType type, int amount);

  // Puts the new balance after adding `amount` (saturated like AddCurrency) into `batch` and
  // returns the event to raise once the batch is committed.
  static OnCurrencyChange AddToBatch(PreferenceStore::Batch& batch, CurrencyType type, int amount);

 private:
  // The event of a change computed in 64 bits (so -INT32_MIN is representable), saturating.
  static OnCurrencyChange Plan(CurrencyType type, int64_t change);
};

}  // namespace ws
