// Enumerations that several subsystems and the event types share.
#pragma once

namespace ws {

// The two balances of the coin store.
enum class CurrencyType { Currency_Coin = 0, Currency_Diamond = 1 };

// The two stored volumes of the sound manager.
enum class VolumeType { Sound = 0, Music = 1 };

// The side through which water enters the goal container.
enum class ContainerWaterDirectionIn { Left = 0, Right = 1, Top = 2, Bottom = 3 };

}  // namespace ws
