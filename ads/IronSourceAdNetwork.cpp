// The ironSource adapter.
#include "ads/IronSourceAdNetwork.h"

#include "ads/AdManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace ws {

void IronSourceAdNetwork::Awake() {
  if (AdSandbox* sandbox = AdSandbox::Current()) sdk_ = sandbox->IronSource();
  // Must be set before Subscribe, which copies it into the SDK handlers.
  toMain_ = MainThreadHop();
  if (!sdk_) {
    Log::Error("[AdManager]===Iron Source: no ad SDK in this build; ironSource adverts are off");
    return;
  }
  Subscribe();
}

void IronSourceAdNetwork::OnDestroy() {
  // The handlers made in Subscribe capture `this`, so the subscription must not outlive the
  // component.
  if (sdk_) sdk_->Unsubscribe(subscription_);
}

void IronSourceAdNetwork::Update() {
  // The desktop's "application paused" is the window losing focus.
  bool paused = !Engine::Current().GetInput().HasFocus();
  // Only a change is passed on. paused_ starts false, so a window that opens with focus sends
  // nothing, and one that opens without it sends a pause on the first update.
  if (paused != paused_) OnApplicationPause(paused);
}

void IronSourceAdNetwork::OnApplicationPause(bool paused) {
  paused_ = paused;
  if (sdk_) sdk_->OnApplicationPause(paused);
}

void IronSourceAdNetwork::Subscribe() {
  // The handlers take their own copy of the hop, so they don't have to read the member on the
  // SDK's thread.
  Poster toMain = toMain_;
  auto log = [toMain](std::string text) { toMain([text] { AdManager::DebugLog(text); }); };
  iron::IronSourceEvents e;
  e.onInterstitialAdReady = [log] { log("Iron Interstitial Ready!"); };
  e.onInterstitialAdLoadFailed = [log](iron::IronSourceError err) { log("Iron Interstitial Load Fail: " + err.description); };
  e.onInterstitialAdShowFailed = [this, toMain](iron::IronSourceError err) {
    // The text is built before the hop, so the queued action owns it and needs nothing from err
    // later.
    toMain([this, text = "Iron Interstitial Show Fail: " + err.description] {
      AdManager::DebugLog(text);
      ReportInterstitialShown(false);
    });
  };
  e.onInterstitialAdClosed = [this, toMain] { toMain([this] { LoadInterstitial(); }); };
  // This and the show-failed handler carry the real outcome of a show; the true from
  // ShowInterstitial says only that the SDK was asked.
  e.onInterstitialAdShowSucceeded = [this, toMain] { toMain([this] { ReportInterstitialShown(true); }); };
  e.onInterstitialAdClicked = [] {};
  e.onInterstitialAdOpened = [] {};
  e.onRewardedVideoAdOpened = [] {};
  // Closing the video pays nothing; payment hangs on the rewarded event alone.
  e.onRewardedVideoAdClosed = [] {};
  e.onRewardedVideoAvailabilityChanged = [](bool) {};
  e.onRewardedVideoAdStarted = [] {};
  e.onRewardedVideoAdEnded = [] {};
  e.onRewardedVideoAdRewarded = [this, toMain](iron::IronSourcePlacement) {
    toMain([this] {
      if (!onViewedRewardVideo) return;
      // The callback is taken out and the member cleared before the call. A second rewarded event
      // then finds nothing to pay, and a callback that starts another ShowReward keeps the one it
      // has just stored. The explicit nullptr is needed because a moved-from std::function is not
      // guaranteed to be empty.
      RewardCallback pay = std::move(onViewedRewardVideo);
      onViewedRewardVideo = nullptr;
      pay(true);
    });
  };
  e.onRewardedVideoAdShowFailed = [log](iron::IronSourceError err) { log("Iron Reward Show Fail: " + err.description); };
  e.onBannerAdLoaded = [this, toMain] {
    toMain([this] {
      AdManager::DebugLog("Iron Banner Ready!");
      // From here on ShowBanner displays the banner instead of loading it; until then it stays
      // hidden.
      isBannerLoaded = true;
      HideBanner();
    });
  };
  e.onBannerAdLoadFailed = [log](iron::IronSourceError err) { log("Iron Banner Load Fail: " + err.description); };
  subscription_ = sdk_->Subscribe(std::move(e));
}

void IronSourceAdNetwork::Init(const std::string& appId) {
  if (sdk_) {
    sdk_->Init(appId, {"rewardedvideo", "interstitial", "offerwall", "banner"});
    sdk_->ValidateIntegration();
    sdk_->SetConsent(true);
    // Asked for only after the SDK has been initialised, so that the first show attempt may
    // already find an advert.
    LoadInterstitial();
  }
  nameNetwork = "Iron Source";
}

void IronSourceAdNetwork::LoadInterstitial() {
  if (!sdk_) return;
  sdk_->LoadInterstitial();
  AdManager::DebugLog("Iron Interstitial try to load!");
}

bool IronSourceAdNetwork::ShowInterstitial(bool /*isContainVideo: the SDK serves what it has*/) {
  if (sdk_ && sdk_->IsInterstitialReady()) {
    sdk_->ShowInterstitial();
    return true;
  }
  AdManager::DebugLogError("Iron Interstitial is not ready!");
  LoadInterstitial();
  return false;
}

bool IronSourceAdNetwork::ShowReward(RewardCallback onComplete) {
  // Stored before the video starts, so the rewarded event finds it.
  onViewedRewardVideo = std::move(onComplete);
  if (sdk_ && sdk_->IsRewardedVideoAvailable()) {
    sdk_->ShowRewardedVideo();
    return true;
  }
  AdManager::DebugLogError("Iron Reward is not available!");
  return false;
}

void IronSourceAdNetwork::LoadBanner(int anchor) {
  // Only kAnchorLowerCentre gives a bottom banner; other anchor values put it at the top.
  if (sdk_)
    sdk_->LoadBanner(iron::kBannerSize, anchor == kAnchorLowerCentre ? iron::BannerPosition::Bottom : iron::BannerPosition::Top);
}

bool IronSourceAdNetwork::ShowBanner(int anchor) {
  if (isBannerLoaded) {
    // No null test is needed: the code here sets isBannerLoaded only in an SDK handler, and those
    // exist only when sdk_ does.
    sdk_->DisplayBanner();
    return true;
  }
  // The anchor counts only here, at the load. This call answers false even if the load succeeds,
  // as the banner arrives later and hidden; a later call displays it.
  LoadBanner(anchor);
  return false;
}

void IronSourceAdNetwork::HideBanner() {
  if (sdk_) sdk_->HideBanner();
}

}  // namespace ws
