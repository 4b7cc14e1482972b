// Every event type the game raises on the bus. An event is a small object made fresh for each
// raise; handlers get it as `const T&` and must not keep a reference to it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/Math.h"
#include "foundation/EventManager.h"
#include "foundation/NativeAdData.h"
#include "foundation/SharedEnums.h"

namespace ws {

// A level has been loaded and built.
class OnGameStart : public IEventParameterBase {};

// The path from the start valve reached the goal.
class OnGameCompleted : public IEventParameterBase {};

// The level manager cleared the board.
class OnGameClear : public IEventParameterBase {};

// The pre-end-of-level screen was shown.
class OnGameOver : public IEventParameterBase {};

// The pause popup was shown.
class OnGamePause : public IEventParameterBase {};

// A pipe tile finished a quarter turn.
class OnRotatedPipe : public IEventParameterBase {};

// A tile left the board (burst away or shrunk to nothing) at a 2D world position; the play
// scene shows its burst effect there.
class OnTileBurst : public IEventParameterBase {
 public:
  OnTileBurst() = default;
  explicit OnTileBurst(Vec2 at) : position(at) {}
  Vec2 position{};
};

// Water reached the goal container.
class OnContainerFill : public IEventParameterBase {
 public:
  OnContainerFill() = default;
  explicit OnContainerFill(ContainerWaterDirectionIn from) : directionIn(from) {}
  ContainerWaterDirectionIn directionIn = ContainerWaterDirectionIn::Left;
};

// An ice-coin blocker broke.
class OnBlockerIceCoinBroken : public IEventParameterBase {};

// A balance changed by `amount` to `total`.
class OnCurrencyChange : public IEventParameterBase {
 public:
  OnCurrencyChange() = default;
  OnCurrencyChange(CurrencyType currency, int32_t change, int32_t balance) : type(currency), amount(change), total(balance) {}
  CurrencyType type = CurrencyType::Currency_Coin;
  int32_t amount = 0;
  int32_t total = 0;
};

// A volume was stored.
class OnVolumeChange : public IEventParameterBase {
 public:
  OnVolumeChange() = default;
  explicit OnVolumeChange(VolumeType which) : volumeType(which) {}
  VolumeType volumeType = VolumeType::Sound;
};

// A pipe skin was selected.
class OnItemSelected : public IEventParameterBase {
 public:
  OnItemSelected() = default;
  explicit OnItemSelected(std::string itemKey) : key(std::move(itemKey)) {}
  std::string key;
};

// A background was selected.
class OnBackGroundSelected : public IEventParameterBase {
 public:
  OnBackGroundSelected() = default;
  explicit OnBackGroundSelected(std::string backgroundKey) : key(std::move(backgroundKey)) {}
  std::string key;
};

// A native advert finished loading.
class OnNativeAdLoaded : public IEventParameterBase {
 public:
  OnNativeAdLoaded() = default;
  explicit OnNativeAdLoaded(NativeAdAssets loaded) : data(std::move(loaded)) {}
  NativeAdAssets data;
};

// Remote settings were fetched and applied.
class OnRemoteConfigLoaded : public IEventParameterBase {};

// A dialog opened: `type` is its class name, `isAcceptFullAd` its IsAcceptFullAd.
class OnDialogOpen : public IEventParameterBase {
 public:
  OnDialogOpen() = default;
  OnDialogOpen(std::string dialogType, bool acceptsFullAd) : type(std::move(dialogType)), isAcceptFullAd(acceptsFullAd) {}
  std::string type;
  bool isAcceptFullAd = false;
};

// A dialog started closing.
class OnDialogClose : public IEventParameterBase {};

}  // namespace ws
