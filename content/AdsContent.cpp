// The advert objects: the ad manager with its three adapters and the native-ad controller.
#include "content/AdsContent.h"

#include "ads/AdManager.h"
#include "ads/GoogleAdNetwork.h"
#include "ads/IronSourceAdNetwork.h"
#include "ads/NativeAdController.h"
#include "ads/UnityAdNetwork.h"
#include "engine/Engine.h"

namespace ws {

AdSettingsView DefaultAdSettings() {
  AdSettingsView s;
  s.googleAdData.appId = "ws-admob-app-0001";
  s.googleAdData.rewardId = "ws-admob-rewarded-0001";
  s.googleAdData.bannerId = "ws-admob-banner-0001";
  s.googleAdData.videoId = "ws-admob-video-0001";
  s.googleAdData.nativeId = "ws-admob-native-0001";
  s.unityAdData.gameId = "4400001";
  s.ironSourceAppId = "ws-iron-0001";
  s.bannerAnchor = adsview::BannerAnchor::Bottom;
  s.AdmobNatives.Set("default", "ws-admob-native-0001");
  s.FacebookNatives.Set("default", "ws-fb-native-0001");
  return s;
}

SceneObject* CreateAdManagers(Engine& e, const AdSettingsView& settings) {
  std::unique_ptr<SceneObject> root = e.CreateDetached("AdManager");
  // The manager wakes first: a later copy then removes its object before its adapters wake and
  // subscribe to the SDKs that the live adapters use.
  auto* manager = root->AddComponent<AdManager>();
  auto* google = root->AddComponent<GoogleAdNetwork>();
  auto* unity = root->AddComponent<UnityAdNetwork>();
  auto* iron = root->AddComponent<IronSourceAdNetwork>();
  manager->googleAdNetwork = Ref<GoogleAdNetwork>(google);
  manager->unityAdNetwork = Ref<UnityAdNetwork>(unity);
  manager->ironSourceNetwork = Ref<IronSourceAdNetwork>(iron);
  manager->Settings = settings;
  SceneObject* attached = e.Attach(std::move(root));

  std::unique_ptr<SceneObject> native = e.CreateDetached("NativeAdController");
  native->AddComponent<NativeAdController>();
  e.Attach(std::move(native));
  return attached;
}

}  // namespace ws
