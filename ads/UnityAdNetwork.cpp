// The Unity Ads adapter.
#include "ads/UnityAdNetwork.h"

#include "ads/AdManager.h"
#include "engine/Log.h"

namespace ws {

void UnityAdNetwork::Awake() {
  if (AdSandbox* sandbox = AdSandbox::Current()) sdk_ = sandbox->Unity();
  // Both show methods copy this hop into their result callbacks, so it has to be set before the
  // first show.
  toMain_ = MainThreadHop();
  if (!sdk_) Log::Error("[AdManager]===Unity Ads: no ad SDK in this build; Unity adverts are off");
}

void UnityAdNetwork::Init(const std::string& gameId) {
  // An SDK that is already initialised is left alone, so calling Init again only sets the name.
  if (sdk_ && !sdk_->IsInitialized()) sdk_->Initialize(gameId, false);
  nameNetwork = "Unity Ads";
}

bool UnityAdNetwork::ShowInterstitial(bool isContainVideo) {
  // The flag picks one placement and there is no fall back to the other: if the video is not
  // ready, the call fails even when the static one is.
  const char* placement = isContainVideo ? video_id : static_id;
  if (sdk_ && sdk_->IsReady(placement)) {
    AdManager::DebugLog("UnityAds: ShowInterstitialAd");
    Poster toMain = toMain_;
    unityads::ShowOptions options;
    options.resultCallback = [this, toMain](unityads::ShowResult r) {
      toMain([this, r] { ReportInterstitialShown(r != unityads::ShowResult::Failed); });  // skipped: shown, closed early
    };
    sdk_->Show(placement, std::move(options));
    // True means the show was requested. The outcome comes later through ReportInterstitialShown:
    // false for Failed, true for Finished or Skipped.
    return true;
  }
  AdManager::DebugLog("UnityAds: Interstitial ads not ready");
  return false;
}

// This adapter has no banner, so the answer is a constant false and hiding has nothing to do.
bool UnityAdNetwork::ShowBanner(int) { return false; }
void UnityAdNetwork::HideBanner() {}

bool UnityAdNetwork::ShowReward(RewardCallback onComplete) {
  // Replaces the previous callback even when no video turns out to be ready.
  onCompleteReward = std::move(onComplete);
  if (sdk_ && sdk_->IsReady(reward_id)) {
    Poster toMain = toMain_;
    unityads::ShowOptions options;
    options.resultCallback = [this, toMain](unityads::ShowResult r) { toMain([this, r] { HandleShowResult(r); }); };
    sdk_->Show(reward_id, std::move(options));
    AdManager::DebugLog("UnityAds: Reward ads showed success!");
    return true;
  }
  AdManager::DebugLog("UnityAds: Reward ads not ready");
  return false;
}

// Finished pays true and Failed pays false. Skipped calls nothing, and the callback stays stored
// until the next ShowReward replaces it.
void UnityAdNetwork::HandleShowResult(unityads::ShowResult result) {
  bool report = true;
  bool value = false;
  switch (result) {
    case unityads::ShowResult::Failed:
      AdManager::DebugLog("The ad failed to be shown.");
      break;
    case unityads::ShowResult::Skipped:
      AdManager::DebugLog("The ad was skipped before reaching the end.");
      report = false;
      break;
    case unityads::ShowResult::Finished:
      AdManager::DebugLog("Unity Video Ad played done!");
      value = true;
      break;
  }
  if (!report || !onCompleteReward) return;
  // Emptied before the call, so that a callback which starts another ShowReward does not have its
  // new callback wiped afterwards.
  RewardCallback pay = std::move(onCompleteReward);
  onCompleteReward = nullptr;
  pay(value);
}

}  // namespace ws
