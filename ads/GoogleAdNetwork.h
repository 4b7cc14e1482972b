// The AdMob adapter: one shared rewarded-video object, a video and a static interstitial unit,
// and one banner view. It keeps them loaded by the reload rules below and hands the reward to
// the caller's callback on the main thread, once.
//
// Reloads: the rewarded video after every close and on a show attempt while not loaded; every
// interstitial after an interstitial closes, and one interstitial on a show attempt while it is
// not loaded; the banner on a show attempt while it has never loaded. A failed load is only
// logged; the next show attempt asks again. A loaded banner is hidden at once and counts as
// loaded for the rest of the run.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ads/BaseAdNetwork.h"
#include "platform/ads/GoogleMobileAdsSdk.h"

namespace ws {

class GoogleAdNetwork : public BaseAdNetwork {
 public:
  static constexpr const char* key_video = "video";
  static constexpr const char* key_static = "static";
  // The one test device every request names (a build setting).
  static constexpr const char* kTestDeviceId = "5A1D0B3C7E9F42A68B1C0D2E3F405162";

  std::shared_ptr<gma::RewardBasedVideoAd> unitReward;
  std::shared_ptr<gma::BannerView> unitBanner;
  std::vector<std::pair<std::string, std::shared_ptr<gma::InterstitialAd>>> interstitialUnits;  // in creation order
  std::string idReward;
  std::string idBanner;
  bool isBannerLoaded = false;

  void Awake() override;
  void Init(const std::string& appId);
  void InitRewardUnit(const std::string& id);
  void InitInterstitial(const std::string& idStatic, const std::string& idVideo);
  void InitBanner(const std::string& id);

  bool ShowInterstitial(bool isContainVideo) override;
  bool ShowBanner(int anchor) override;
  void HideBanner() override;
  bool ShowReward(RewardCallback onComplete) override;

  // "[Admob] " + message through the ad manager's log.
  static void DebugLog(const std::string& message);
  static void DebugLogError(const std::string& message);

 private:
  gma::AdRequest NewRequest() const;
  void RequestRewardVideo();
  void CreateInterstitial(const std::string& key, const std::string& id, bool video);
  void RequestInterstitial(const std::string& key);
  void RequestBanner();
  gma::InterstitialAd* Unit(const std::string& key) const;
  gma::MobileAdsSdk* sdk_ = nullptr;
  Poster toMain_;
};

}  // namespace ws
