// The ironSource adapter. It subscribes to every SDK callback when it is created, keeps one
// interstitial loading (at Init, after a show attempt that found none ready, after every close)
// and loads its banner once through the ad manager; the SDK keeps its own rewarded video. Its
// reward callback is `onViewedRewardVideo`, replaced at every ShowReward (even when no video is
// available) and paid on the main thread, once.
#pragma once

#include <memory>

#include "ads/BaseAdNetwork.h"
#include "platform/ads/IronSourceSdk.h"

namespace ws {

class IronSourceAdNetwork : public BaseAdNetwork {
 public:
  RewardCallback onViewedRewardVideo;
  bool isBannerLoaded = false;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void Init(const std::string& appId);
  void LoadBanner(int anchor);

  bool ShowInterstitial(bool isContainVideo) override;
  bool ShowBanner(int anchor) override;
  void HideBanner() override;
  bool ShowReward(RewardCallback onComplete) override;
  // The application was paused (true) or resumed (false); passed on to the SDK.
  void OnApplicationPause(bool paused);

 private:
  void LoadInterstitial();
  void Subscribe();
  std::shared_ptr<iron::IronSourceSdk> sdk_;
  Poster toMain_;
  bool paused_ = false;
  int subscription_ = 0;
};

}  // namespace ws
