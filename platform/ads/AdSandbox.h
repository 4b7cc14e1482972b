// The desktop sandbox behind the three ad SDKs and the native-ad bridge. It owns the behaviour
// file, the scheduler the SDKs run on and the presenter that draws adverts, and it counts loads
// so tests can check reload rules. SDK objects hold a share of the core; once the sandbox is
// shut down their loads and shows quietly do nothing, so nothing calls back into a dead game.
//
// Threads: loads complete on the scheduler (a background thread in the game) and the SDK
// callbacks run there, as a phone SDK's do. Shows and banner calls come from the main thread and
// reach the presenter at once; the callbacks that follow a show (closed, rewarded, the show
// result) again come from the scheduler.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "platform/ads/AdPresenter.h"
#include "platform/ads/SandboxConfig.h"
#include "platform/ads/SdkScheduler.h"

namespace ws {

namespace gma { class MobileAdsSdk; }
namespace iron { class IronSourceSdk; }
namespace unityads { class UnityAdsSdk; }

struct PresentResult {
  enum class Kind { ShowFailed, Finished, ClosedEarly } kind = Kind::Finished;
  std::string message;  // ShowFailed: the SDK's description
};

class SandboxCore : public std::enable_shared_from_this<SandboxCore> {
 public:
  SandboxCore(SandboxConfig config, std::unique_ptr<SdkScheduler> scheduler, uint64_t seed);

  // Any thread. After the load delay, calls `done(filled, message)` on the scheduler.
  void ScheduleLoad(const std::string& network, AdFormat format, std::function<void(bool, std::string)> done);
  // Main thread. Shows a full-screen advert (or fails, as configured); `done` runs on the
  // scheduler once the advert has closed.
  void Present(const std::string& network, AdFormat format, bool video, std::function<void(PresentResult)> done);
  // Any thread: runs `task` on the scheduler with no delay.
  void Post(std::function<void()> task);

  // Main thread: reach the presenter, if any.
  void ShowBanner(const std::string& network, BannerSpot spot);
  void HideBanner(const std::string& network);
  void ShowNative(const NativeCard& card);
  void HideNative();

  FormatBehaviour Behaviour(const std::string& network, AdFormat format) const;
  // The behaviour file's native advert, if it names one (the AdMob native loader serves it).
  std::optional<NativeContent> NativeContentOverride() const;
  void SetNativeContent(std::optional<NativeContent> content);
  void SetBehaviour(const std::string& network, AdFormat format, FormatBehaviour b);
  void SetPresenter(AdPresenter* presenter) { presenter_ = presenter; }
  AdPresenter* Presenter() const { return presenter_; }
  // Loads requested so far for a network and format (tests: reload rules).
  int LoadCount(const std::string& network, AdFormat format) const;
  bool IsShutDown() const { return shutDown_; }
  void Shutdown();

 private:
  bool RollFill(const FormatBehaviour& b);
  mutable std::mutex mutex_;
  SandboxConfig config_;
  std::mt19937_64 rng_;
  std::map<std::pair<std::string, AdFormat>, int> loads_;
  std::unique_ptr<SdkScheduler> scheduler_;
  AdPresenter* presenter_ = nullptr;
  std::atomic<bool> shutDown_{false};
};

// The handle the game and the tests hold. Exactly one may be current; the adapters and the
// native-ad bridge take the current one when they are created. Destroying it stops the
// scheduler (joining its thread) before anything else goes.
class AdSandbox {
 public:
  AdSandbox(SandboxConfig config, std::unique_ptr<SdkScheduler> scheduler, uint64_t seed = 1);
  ~AdSandbox();
  AdSandbox(const AdSandbox&) = delete;
  AdSandbox& operator=(const AdSandbox&) = delete;

  static AdSandbox* Current();

  SandboxCore& Core() { return *core_; }
  const std::shared_ptr<SandboxCore>& CoreShare() const { return core_; }
  gma::MobileAdsSdk& Google() { return *google_; }
  const std::shared_ptr<iron::IronSourceSdk>& IronSource() { return iron_; }
  const std::shared_ptr<unityads::UnityAdsSdk>& Unity() { return unity_; }

 private:
  std::shared_ptr<SandboxCore> core_;
  std::unique_ptr<gma::MobileAdsSdk> google_;
  std::shared_ptr<iron::IronSourceSdk> iron_;
  std::shared_ptr<unityads::UnityAdsSdk> unity_;
  AdSandbox* previous_ = nullptr;
};

}  // namespace ws
