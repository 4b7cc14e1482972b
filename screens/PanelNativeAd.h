// Panels that lay a native advert's assets onto a layout of their own.
//
// A panel holds a loading part (`panelLoading`) and, while enabled, one instance of its layout
// template (`adObjectsTemplate`, whose root carries a NativeAdAssetTemplate naming its parts).
// Enabling it makes a fresh layout and shows the loading part ("[Native Ads] Init Panel");
// disabling it destroys the layout. Each OnNativeAdLoaded on the bus (the panel listens from its
// first frame until it is destroyed, across scene loads) goes to HandleAdAssets.
//
// PanelNativeAdUGUI fills the layout: title, body and call-to-action texts into their labels,
// the icon, the first image and the AdChoices logo into their images, then shows the layout in
// place of the loading part. Assets without an image are refused with
// "[Native Ads] HandleAdAssets - Ad asset is null!" and the loading part stays.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "foundation/Events.h"
#include "foundation/NativeAdData.h"

namespace ws {

// On the root of a native layout template: which of its objects shows what.
class NativeAdAssetTemplate : public Component {
 public:
  NativeAdObjects content;
};

class PanelNativeAd : public Component {
 public:
  std::string adObjectsTemplate;  // template name; its root carries a NativeAdAssetTemplate
  NativeAdObjects content;        // the parts of the current layout instance
  Ref<SceneObject> panelLoading;
  Ref<SceneObject> panelMain;

  void Start() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;

  void SetActivePanelMain(bool enable);
  bool Show() { return false; }
  void Load() {}
  // `data` may be null (nothing loaded).
  virtual void HandleAdAssets(const NativeAdAssets* data) = 0;

 private:
  void HandleNativeAdLoaded(const OnNativeAdLoaded& loaded) { HandleAdAssets(&loaded.data); }
  void CreateLayout();
};

class PanelNativeAdUGUI : public PanelNativeAd {
 public:
  void HandleAdAssets(const NativeAdAssets* data) override;
};

}  // namespace ws
