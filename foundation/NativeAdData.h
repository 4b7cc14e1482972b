// The records of an advert laid out as part of a screen (a native advert): the assets of one
// loaded advert, and the scene objects of one layout that shows them.
//
// NativeAdAssets travels on the event bus (OnNativeAdLoaded) from the unit that loaded it to the
// panels and the ad manager; any text may be empty and any sprite null when the network sent
// no such asset. NativeAdObjects names the parts of one layout instance; a part the layout
// lacks stays an empty reference and is skipped.
#pragma once

#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/ui/Sprite.h"

namespace ws {

class SceneObject;

struct NativeAdAssets {
  std::string textTitle;
  std::string textBody;
  std::string textAction;
  Sprite iconMain;
  std::vector<Sprite> imageAds;  // in the network's order; the layout shows the first
  Sprite iconAdChoice;

  bool operator==(const NativeAdAssets&) const = default;
};

struct NativeAdObjects {
  Ref<SceneObject> logoAdChoice;
  Ref<SceneObject> imageAd;
  Ref<SceneObject> iconMain;
  Ref<SceneObject> labelTitle;
  Ref<SceneObject> labelBody;
  Ref<SceneObject> labelAction;
  Ref<SceneObject> buttonAction;
};

}  // namespace ws
