// Sandbox of the Unity Ads SDK: initialise with a game id (test mode on or off), ask whether a
// placement is ready, show a placement with or without a result callback. The SDK loads its
// placements by itself, after initialising, again after each show, and after a failed load
// when next asked. Placements:
// "rewardedVideo" (rewarded), "video" (video interstitial), "static_ad" (static interstitial);
// any other placement is never ready. Result callbacks arrive on the sandbox scheduler.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ads/AdSandbox.h"

namespace ws::unityads {

enum class ShowResult { Failed, Skipped, Finished };

struct ShowOptions {
  std::function<void(ShowResult)> resultCallback;
};

class UnityAdsSdk : public std::enable_shared_from_this<UnityAdsSdk> {
 public:
  explicit UnityAdsSdk(std::shared_ptr<SandboxCore> core) : core_(std::move(core)) {}
  bool IsInitialized() const { return initialised_; }
  void Initialize(const std::string& gameId, bool testMode);
  // A placement that is neither ready nor loading starts loading again when asked (the SDK
  // keeps trying by itself on a phone; here the next question is the trigger).
  bool IsReady(const std::string& placementId);
  void Show(const std::string& placementId) { Show(placementId, ShowOptions{}); }
  void Show(const std::string& placementId, ShowOptions options);
  int InitializeCalls() const { return initializeCalls_; }
  bool TestMode() const { return testMode_; }

 private:
  void LoadPlacement(const std::string& placementId);
  std::shared_ptr<SandboxCore> core_;
  bool initialised_ = false;
  bool testMode_ = false;
  int initializeCalls_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, bool> ready_;
  std::map<std::string, bool> loading_;
};

}  // namespace ws::unityads
