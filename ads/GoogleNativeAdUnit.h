// The AdMob native unit: loads unified native adverts through the AdMob SDK, turns the loaded
// advert's texts and textures into NativeAdAssets (textures become whole-picture sprites; a
// missing texture is no sprite) and raises OnNativeAdLoaded with them.
//
//   auto* unit = object->AddComponent<GoogleNativeAdUnit>();
//   unit->Load("ws-admob-native-0001");        // later: OnNativeAdLoaded on the bus
//   unit->Show(panel->content);                // registers the layout with the loaded advert
//
// The SDK answers on its own thread; the unit takes the answer on the main thread, in a later
// frame, and only while it is alive. Lines start with "[Admob] ": "Native ads loaded!", or the
// error "Native ads load fail: <the SDK's message>".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/BaseNativeAdUnit.h"
#include "platform/ads/GoogleMobileAdsSdk.h"

namespace ws {

class GoogleNativeAdUnit : public BaseNativeAdUnit {
 public:
  std::shared_ptr<gma::UnifiedNativeAd> nativeAdObj;
  NativeAdObjects adContent;
  NativeAdAssets adAssets;
  // Told the SDK's message when a load fails (after the error line), so a screen waiting for
  // the advert can say it is not coming.
  std::function<void(const std::string& message)> onLoadFailed;

  bool Load(const std::string& adId) override;
  bool Show(const NativeAdObjects& content) override;
  bool IsLoaded() const { return nativeAdObj != nullptr; }

  // "[Admob] " + message.
  static void DebugLog(const std::string& message);
  static void DebugLogError(const std::string& message);

 private:
  void HandleAdLoaded(std::shared_ptr<gma::UnifiedNativeAd> ad);
  void HandleAdFailedToLoad(const std::string& message);
  std::optional<NativeAdAssets> GetHandledAdAssets() const;
  std::shared_ptr<gma::AdLoader> loader_;
};

}  // namespace ws
