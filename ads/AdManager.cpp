// The ad manager: start-up, the network walk, the two switches and the host-bridge call.
#include "ads/AdManager.h"

#include <exception>

#include "ads/GoogleAdNetwork.h"
#include "ads/IronSourceAdNetwork.h"
#include "ads/NativeAdController.h"
#include "ads/RemoteAdValues.h"
#include "ads/UnityAdNetwork.h"
#include "engine/Log.h"
#include "foundation/MenuManager.h"
#include "foundation/EventManager.h"
#include "platform/HostBridge.h"
#include "platform/PreferenceStore.h"

namespace ws {

using adsview::AdNetwork;
using adsview::BannerAnchor;
using adsview::NativeAdNetworks;

void AdManager::DebugLog(const std::string& message) { Log::Info(kLogPrefix + message); }
void AdManager::DebugLogError(const std::string& message) { Log::Error(kLogPrefix + message); }

void AdManager::Awake() {
  SingletonDontDestroyMono::Awake();
  if (IsDuplicate()) return;
  // Every dialog that opens or closes hides the banner, and the native advert unless it says not to.
  DialogBase::HideAdverts() = [](bool hideNative) {
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    if (hideNative) ads->HideNative();
    ads->HideBanner();
  };
}

void AdManager::Start() {
  PreCacheNativeNetworks();
  PrecacheNetworkPriority();
  InitAdNetworks();
  EventManager::Instance().AddListener<ws::OnNativeAdLoaded>({this, &AdManager::OnNativeAdLoaded}, true);
}

void AdManager::OnDestroy() {
  if (!IsDuplicate() && Instance() == this) DialogBase::HideAdverts() = nullptr;
  EventManager::Instance().RemoveListener<ws::OnNativeAdLoaded>({this, &AdManager::OnNativeAdLoaded});
  SingletonDontDestroyMono::OnDestroy();
}

// ---------------------------------------------------------------------------------------------
// Start-up

void AdManager::PreCacheNativeNetworks() {
  if (Settings.nativePrioritys.empty()) Settings.nativePrioritys = {NativeAdNetworks::Facebook, NativeAdNetworks::Admob};
}

void AdManager::PrecacheNetworkPriority() {
  adNetworks.clear();
  if (Settings.prioritys.empty()) {
    adNetworks = {ironSourceNetwork, googleAdNetwork, unityAdNetwork};
    return;
  }
  for (AdNetwork n : Settings.prioritys) {
    switch (n) {
      case AdNetwork::Admob: adNetworks.push_back(googleAdNetwork); break;
      case AdNetwork::Unity: adNetworks.push_back(unityAdNetwork); break;
      case AdNetwork::IronSource: adNetworks.push_back(ironSourceNetwork); break;
      default: break;  // a value this build does not know is skipped
    }
  }
}

void AdManager::InitAdNetworks() {
  // An adapter missing from the scene is reported and left out; the others still start.
  if (!unityAdNetwork || !googleAdNetwork || !ironSourceNetwork)
    DebugLog("a network adapter is missing from the scene; it serves no adverts");
  if (unityAdNetwork) unityAdNetwork->Init(Settings.unityAdData.gameId);
  if (googleAdNetwork) googleAdNetwork->Init(Settings.googleAdData.appId);
  if (ironSourceNetwork) {
    ironSourceNetwork->Init(Settings.ironSourceAppId);
    ironSourceNetwork->LoadBanner(GetBannerAnchor());
  }
  if (googleAdNetwork) {
    googleAdNetwork->InitRewardUnit(Settings.googleAdData.rewardId);
    googleAdNetwork->InitInterstitial("", Settings.googleAdData.videoId);
    googleAdNetwork->InitBanner(Settings.googleAdData.bannerId);
  }
}

void AdManager::OnNativeAdLoaded(const ws::OnNativeAdLoaded& param) { NativeAdAssets = param.data; }

// ---------------------------------------------------------------------------------------------
// Switches

bool AdManager::IsDisableAds(bool isReward) const {
  if (ReadRemoteAdValues().is_disable_for_release) return true;
  if (isReward) return false;
  return PreferenceStore::Current().GetInt(kDisableAdsKey, 0) > 0;
}

// ---------------------------------------------------------------------------------------------
// Requests

int AdManager::GetBannerAnchor() const {
  return Settings.bannerAnchor == BannerAnchor::Top ? kAnchorUpperCentre : kAnchorLowerCentre;
}

bool AdManager::ShowBanner(int /*anchor: the settings decide*/) {
  if (IsDisableAds(false)) return false;
  int anchor = GetBannerAnchor();
  for (auto& network : adNetworks) {
    if (network && network->ShowBanner(anchor)) {
      DebugLog("ShowBanner - " + network->nameNetwork);
      return true;
    }
  }
  return false;
}

void AdManager::HideBanner() {
  if (adNetworks.empty()) return;
  for (auto& network : adNetworks)
    if (network) network->HideBanner();
  DebugLog("HideBanner");
}

bool AdManager::ShowInterstitialAd(bool isContainVideo) { return ShowInterstitialThen(isContainVideo, nullptr); }

bool AdManager::ShowInterstitialThen(bool isContainVideo, BaseAdNetwork::ShownCallback onShown) {
  if (IsDisableAds(false)) return false;
  for (auto& network : adNetworks) {
    if (!network) continue;
    // A plain request leaves the network's pending report alone; a network that does not show
    // gets back the one it had.
    BaseAdNetwork::ShownCallback previous;
    if (onShown) {
      previous = std::move(network->onInterstitialShown);
      network->onInterstitialShown = onShown;
    }
    if (network->ShowInterstitial(isContainVideo)) {
      DebugLog("ShowInterstitialAd - " + network->nameNetwork);
      return true;
    }
    if (onShown) network->onInterstitialShown = std::move(previous);
  }
  return false;
}

bool AdManager::ShowRewardAd(BaseAdNetwork::RewardCallback onCompleted) {
  if (IsDisableAds(true)) return false;
  for (auto& network : adNetworks) {
    if (network && network->ShowReward(onCompleted)) {
      DebugLog("ShowRewardAd - " + network->nameNetwork);
      return true;
    }
  }
  // No rewarded video anywhere: a video interstitial instead. It pays once the network reports
  // that it showed (closing it early still pays); a show that failed pays nothing and reports
  // false, as a failed video does.
  return ShowInterstitialThen(true, [onCompleted](bool shown) {
    if (onCompleted) onCompleted(shown);
  });
}

bool AdManager::ShowNative(float posX, float posY, float scale, const std::string& unitName) {
  if (IsDisableAds(false)) return false;
  NativeAdController* controller = NativeAdController::Instance();
  if (!controller) return false;
  for (NativeAdNetworks n : Settings.nativePrioritys) {
    int type = 0;
    if (n == NativeAdNetworks::Admob) type = 0;
    else if (n == NativeAdNetworks::Facebook) type = 1;
    else continue;
    if (controller->ShowPanelNativeAd(unitName, type, posX, posY, scale)) return true;
  }
  return false;
}

void AdManager::HideNative() {
  if (IsDisableAds(false)) return;
  if (NativeAdController* controller = NativeAdController::Instance()) controller->HidePanelNativeAd();
}

// ---------------------------------------------------------------------------------------------
// Removing adverts for good

void AdManager::DisableAllAds() {
  // Take down what is on screen first: once the flag is stored, HideNative no longer reaches the
  // native advert, and it would stay up for the rest of the run.
  HideBanner();
  HideNative();
  PreferenceStore::Current().SetInt(kDisableAdsKey, 1);
  DisableAdOnAndroid();
}

void AdManager::DisableAdOnAndroid() {
  try {
    std::unique_ptr<HostBridge> bridge = HostBridge::Create();
    if (!bridge) {
      DebugLogError("Java Obj is null");
      return;
    }
    std::optional<HostBridge::Activity> activity = HostBridge::CurrentActivity();
    if (!activity) {
      DebugLogError("Activity is null");
      return;
    }
    bridge->SetActivity(*activity);
    bridge->DisableAds();
  } catch (const std::exception& e) {
    DebugLogError(std::string("DisableAdOnAndroid active fail: ") + e.what());
  }
}

}  // namespace ws
