// Sandbox of the ironSource SDK: one SDK object with init, consent, interstitial, rewarded video
// and banner calls, and one set of callbacks subscribed when the adapter is created. The SDK
// keeps a rewarded video loaded by itself (after init and after every show); interstitials and
// the banner load when asked. Callbacks arrive on the sandbox scheduler, not the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ads/AdSandbox.h"

namespace ws::iron {

struct IronSourceError {
  int code = 0;
  std::string description;
};

struct IronSourcePlacement {
  std::string placementName = "DefaultRewardedVideo";
  std::string rewardName = "Virtual Item";
  int rewardAmount = 1;
};

enum class BannerPosition { Top, Bottom };
inline constexpr const char* kBannerSize = "BANNER";

struct IronSourceEvents {
  std::function<void()> onInterstitialAdReady;
  std::function<void(IronSourceError)> onInterstitialAdLoadFailed;
  std::function<void()> onInterstitialAdShowSucceeded;
  std::function<void(IronSourceError)> onInterstitialAdShowFailed;
  std::function<void()> onInterstitialAdClicked;
  std::function<void()> onInterstitialAdOpened;
  std::function<void()> onInterstitialAdClosed;
  std::function<void()> onRewardedVideoAdOpened;
  std::function<void()> onRewardedVideoAdClosed;
  std::function<void(bool)> onRewardedVideoAvailabilityChanged;
  std::function<void()> onRewardedVideoAdStarted;
  std::function<void()> onRewardedVideoAdEnded;
  std::function<void(IronSourcePlacement)> onRewardedVideoAdRewarded;
  std::function<void(IronSourceError)> onRewardedVideoAdShowFailed;
  std::function<void()> onBannerAdLoaded;
  std::function<void(IronSourceError)> onBannerAdLoadFailed;
};

class IronSourceSdk : public std::enable_shared_from_this<IronSourceSdk> {
 public:
  explicit IronSourceSdk(std::shared_ptr<SandboxCore> core) : core_(std::move(core)) {}
  // Replaces every subscription at once; returns a token for Unsubscribe.
  int Subscribe(IronSourceEvents events);
  // Drops the subscriptions, if they are still the ones made under `token`.
  void Unsubscribe(int token);

  void Init(const std::string& appKey, const std::vector<std::string>& adUnits);
  void ValidateIntegration() {}
  void SetConsent(bool consent) { consent_ = consent; }
  void LoadInterstitial();
  bool IsInterstitialReady() const { return interstitialReady_; }
  void ShowInterstitial();
  // The SDK keeps a rewarded video loaded by itself; after a failed load, asking starts another.
  bool IsRewardedVideoAvailable();
  void ShowRewardedVideo();
  void LoadBanner(const std::string& size, BannerPosition position);
  void DisplayBanner();
  void HideBanner();
  void OnApplicationPause(bool paused) { paused_ = paused; }

  bool Initialised() const { return initialised_; }
  bool Paused() const { return paused_; }
  const std::string& AppKey() const { return appKey_; }
  const std::vector<std::string>& AdUnits() const { return adUnits_; }

 private:
  template <typename F, typename... A>
  void Fire(F IronSourceEvents::*which, A... args);
  void LoadRewarded();
  std::shared_ptr<SandboxCore> core_;
  std::mutex eventsMutex_;
  IronSourceEvents events_;
  int token_ = 0;
  std::string appKey_;
  std::vector<std::string> adUnits_;
  bool initialised_ = false;
  bool consent_ = false;
  std::atomic<bool> paused_{false};
  std::atomic<bool> interstitialReady_{false};
  std::atomic<bool> rewardedAvailable_{false};
  std::atomic<bool> rewardedLoading_{false};
  std::atomic<bool> bannerLoaded_{false};
  BannerPosition bannerPosition_ = BannerPosition::Bottom;
};

}  // namespace ws::iron
