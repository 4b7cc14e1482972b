// The Unity Ads adapter. The SDK keeps its placements loaded by itself, so the adapter never
// requests a load. The rewarded show passes a result callback: finished pays true, failed pays
// false, skipped pays nothing (the stored callback waits for the next show to replace it);
// the result is handled on the main thread and the stored callback cleared once called.
// Unity Ads serves no banners here: ShowBanner is always false.
#pragma once

#include <memory>

#include "ads/BaseAdNetwork.h"
#include "platform/ads/UnityAdsSdk.h"

namespace ws {

class UnityAdNetwork : public BaseAdNetwork {
 public:
  static constexpr const char* static_id = "static_ad";
  static constexpr const char* video_id = "video";
  static constexpr const char* reward_id = "rewardedVideo";

  void Awake() override;
  void Init(const std::string& gameId);

  bool ShowInterstitial(bool isContainVideo) override;
  bool ShowBanner(int anchor) override;
  void HideBanner() override;
  bool ShowReward(RewardCallback onComplete) override;

 private:
  void HandleShowResult(unityads::ShowResult result);
  std::shared_ptr<unityads::UnityAdsSdk> sdk_;
  Poster toMain_;
};

}  // namespace ws
