// A unit that loads native adverts of one network and registers a layout with the advert it
// loaded. Load(id) asks the network for an advert (true when a request went out); a filled load
// announces its assets on the event bus (OnNativeAdLoaded). Show(content) hands the layout's
// objects to the loaded advert, so its taps reach the network; false before anything loaded.
#pragma once

#include <string>

#include "engine/Component.h"
#include "foundation/NativeAdData.h"

namespace ws {

class BaseNativeAdUnit : public Component {
 public:
  virtual bool Load(const std::string& id) = 0;
  virtual bool Show(const NativeAdObjects& content) = 0;
};

}  // namespace ws
