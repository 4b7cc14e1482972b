// Sandbox of the AdMob (Google Mobile Ads) SDK: the operations and callbacks the AdMob adapter
// uses, and nothing more. Initialise with an application id; every load takes an ad request
// (which may name test devices); the rewarded-video object is one shared object; interstitial
// objects are made per unit id; a banner view is made per unit id with a size and a position.
//
// Callbacks are set with SetListener before the first load and arrive on the sandbox scheduler
// (not the main thread), as the phone SDK's do. A load with an empty unit id fails.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ads/AdSandbox.h"

namespace ws::gma {

struct AdRequest {
  std::vector<std::string> testDevices;
};

class AdRequestBuilder {
 public:
  AdRequestBuilder& AddTestDevice(std::string id) {
    request_.testDevices.push_back(std::move(id));
    return *this;
  }
  AdRequest Build() const { return request_; }

 private:
  AdRequest request_;
};

enum class AdPosition { Top, Center, Bottom };

struct AdSize {
  int width = 320, height = 50;
  static AdSize Banner() { return {320, 50}; }
};

struct AdListener {
  std::function<void()> onAdLoaded;
  std::function<void(const std::string&)> onAdFailedToLoad;
  std::function<void()> onAdClosed;
  std::function<void()> onAdRewarded;  // rewarded videos only
  // Interstitials only: the advert could not be shown (expired, no activity). Without this
  // handler a failed show is reported as a close, as older SDK versions do.
  std::function<void(const std::string&)> onAdFailedToShow;
};

// Common machinery of one advert object: loading state, the listener, the core share.
class AdObject : public std::enable_shared_from_this<AdObject> {
 public:
  AdObject(std::shared_ptr<SandboxCore> core, AdFormat format, std::string unitId);
  virtual ~AdObject() = default;
  void SetListener(AdListener listener);
  bool IsLoaded() const { return loaded_; }
  const std::string& UnitId() const { return unitId_; }
  // Sandbox internals: deliver one callback to the listener (scheduler thread).
  void Fire(std::function<void()> AdListener::*which);
  void FireFailed(const std::string& message);
  void FireFailedToShow(const std::string& message);  // falls back to onAdClosed when unset

 protected:
  void StartLoad(const AdRequest& request);
  std::shared_ptr<SandboxCore> core_;
  AdFormat format_;
  std::string unitId_;
  std::atomic<bool> loaded_{false};
  mutable std::mutex listenerMutex_;
  AdListener listener_;
};

class RewardBasedVideoAd : public AdObject {
 public:
  explicit RewardBasedVideoAd(std::shared_ptr<SandboxCore> core) : AdObject(std::move(core), AdFormat::Rewarded, "") {}
  void LoadAd(const AdRequest& request, const std::string& unitId);
  void Show();
};

class InterstitialAd : public AdObject {
 public:
  InterstitialAd(std::shared_ptr<SandboxCore> core, std::string unitId, bool video)
      : AdObject(std::move(core), AdFormat::Interstitial, std::move(unitId)), video_(video) {}
  void LoadAd(const AdRequest& request) { StartLoad(request); }
  void Show();

 private:
  bool video_;
};

class BannerView : public AdObject {
 public:
  BannerView(std::shared_ptr<SandboxCore> core, std::string unitId, AdSize size, AdPosition position)
      : AdObject(std::move(core), AdFormat::Banner, std::move(unitId)), size_(size), position_(position) {}
  void LoadAd(const AdRequest& request) { StartLoad(request); }
  void SetPosition(AdPosition position) { position_ = position; }
  AdPosition Position() const { return position_; }
  void Show();
  void Hide();

 private:
  AdSize size_;
  AdPosition position_;
};

class MobileAdsSdk {
 public:
  explicit MobileAdsSdk(std::shared_ptr<SandboxCore> core) : core_(std::move(core)) {}
  void Initialize(const std::string& appId) { appId_ = appId; }
  const std::string& AppId() const { return appId_; }
  // The one shared rewarded-video object.
  std::shared_ptr<RewardBasedVideoAd> RewardBasedVideo();
  // `video`: whether the sandbox plays this unit as a video (the AdMob console decides on a phone).
  std::shared_ptr<InterstitialAd> NewInterstitial(const std::string& unitId, bool video);
  std::shared_ptr<BannerView> NewBanner(const std::string& unitId, AdSize size, AdPosition position);

 private:
  std::shared_ptr<SandboxCore> core_;
  std::string appId_;
  std::shared_ptr<RewardBasedVideoAd> rewarded_;
};

}  // namespace ws::gma
