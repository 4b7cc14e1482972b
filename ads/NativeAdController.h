// The game's side of the Android-side native-ad bridge. At its first frame it hands the bridge
// every configured native placement to preload (once per run) and tells it the title and body
// colours; later it asks the bridge to show the advert of a named placement at a position and
// scale, or to hide it. The ad manager decides which native network to try and calls it.
//
// Network type codes passed to the bridge: 0 AdMob, 1 Facebook. Without a bridge object or an
// activity every operation is a no-op and ShowPanelNativeAd answers false.
#pragma once

#include <string>

#include "ads/AdTypes.h"
#include "engine/Math.h"
#include "foundation/Singleton.h"
#include "platform/AndroidBridge.h"

namespace ws {

class NativeAdController : public SingletonDontDestroyMono<NativeAdController> {
 public:
  static constexpr const char* TAG = "ZET-NativeAds";

  Color colorCodeTitle = Color::Rgb(0x1d2b36);  // scene-configured
  Color colorCodeBody = Color::Rgb(0x5b6b77);   // scene-configured
  std::string bridgeClassName;  // build setting; kNativeAdBridgeClass when empty
  AndroidObjectPtr mainActivity;
  AndroidObjectPtr javaObj;
  bool isLoaded = false;
  NativeAdUnitGroup facebookNatives;
  NativeAdUnitGroup admobNatives;

  void Awake() override;
  void Start() override;

  bool ShowPanelNativeAd(const std::string& unitName, int type, float positionX, float positionY, float scaleValue);
  void HidePanelNativeAd();
  void PreLoadNativeAds(const NativeAdUnitGroup& facebook, const NativeAdUnitGroup& admob);
  void PreloadFacebookNatives();
  void PreloadAdmobNatives();
  void Load(const std::string& id, int type, const std::string& name);
  std::string GetAdUnitIdByName(const std::string& name, int type) const;
  void LoadRemoteConfig();
  void SetColorTitle();
  void SetColorBody();
  void Init();

  // "#" and six upper-case hexadecimal digits (red, green, blue).
  static std::string ColourCode(Color c);

 private:
  // A bridge call that cannot throw past the frame: a failure is logged and answers nothing.
  BridgeValue Send(const std::string& method, const std::vector<BridgeValue>& args);
};

}  // namespace ws
