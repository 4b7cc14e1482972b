// The single entry point through which every screen asks for an advert.
//
//   AdManager::Instance()->ShowBanner(kAnchorLowerCentre); // anchor from the settings, not the argument
//   AdManager::Instance()->HideBanner();
//   AdManager::Instance()->ShowInterstitialAd(true);
//   AdManager::Instance()->ShowRewardAd([](bool earned) { if (earned) Pay(); });
//   AdManager::Instance()->ShowNative(0.5f, 0.99f, 0.9f, "default");
//
// A request walks `adNetworks` in order until one adapter reports that it showed the advert.
// The reward callback runs on the main thread, in a later frame, at most once per show: true
// when the player earned the reward, false when a network reports that the video failed. A
// rewarded request that finds no video falls back to a video interstitial, which pays true once
// the network reports it showed (closed early too) and false when its show failed.
//
// Two switches turn adverts off: the remote advert switch (every advert, rewarded included) and
// the stored "disable_ads" flag (banners, interstitials and native adverts; set for good by
// DisableAllAds). Every log line of the manager and its adapters starts with "[AdManager]===".
//
// A persistent singleton of the first scene: later copies remove themselves, and it survives
// every scene load with its three adapters (components on its object, scene-configured).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ads/AdTypes.h"
#include "ads/BaseAdNetwork.h"
#include "engine/Ref.h"
#include "foundation/Events.h"
#include "foundation/NativeAdData.h"
#include "foundation/Singleton.h"

namespace ws {

class GoogleAdNetwork;
class UnityAdNetwork;
class IronSourceAdNetwork;

class AdManager : public SingletonDontDestroyMono<AdManager> {
 public:
  static constexpr const char* kLogPrefix = "[AdManager]===";
  static constexpr const char* kDisableAdsKey = "disable_ads";

  Ref<GoogleAdNetwork> googleAdNetwork;
  Ref<UnityAdNetwork> unityAdNetwork;
  Ref<IronSourceAdNetwork> ironSourceNetwork;
  AdSettingsView Settings;
  ws::NativeAdAssets NativeAdAssets;
  std::vector<Ref<BaseAdNetwork>> adNetworks;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  bool ShowBanner(int anchor);
  void HideBanner();
  int GetBannerAnchor() const;
  bool ShowInterstitialAd(bool isContainVideo);
  bool ShowRewardAd(BaseAdNetwork::RewardCallback onCompleted);
  bool ShowNative(float posX, float posY, float scale, const std::string& unitName);
  void HideNative();
  void DisableAllAds();
  bool IsDisableAds(bool isReward) const;

  static void DebugLog(const std::string& message);
  static void DebugLogError(const std::string& message);

  void OnNativeAdLoaded(const ws::OnNativeAdLoaded& param);
  void PreCacheNativeNetworks();
  void PrecacheNetworkPriority();
  void InitAdNetworks();

 private:
  // ShowInterstitialAd; `onShown` (may be null) goes to the network that starts showing.
  bool ShowInterstitialThen(bool isContainVideo, BaseAdNetwork::ShownCallback onShown);
  void DisableAdOnAndroid();
};

}  // namespace ws
