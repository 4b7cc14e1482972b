// The sandbox core: behaviour lookups, load scheduling, presentation and the current handle.
#include "platform/ads/AdSandbox.h"

#include "engine/Log.h"
#include "platform/ads/GoogleMobileAdsSdk.h"
#include "platform/ads/IronSourceSdk.h"
#include "platform/ads/UnityAdsSdk.h"

namespace ws {
namespace {
// Plays the part of the ad networks: loads that answer after a delay, and adverts that finish,
// close early or fail. One core is shared by the three SDK objects; load requests and results go
// through its scheduler, while drawing goes to the presenter when there is one. Configuration,
// random generator and load counts are guarded by the core's mutex. Shutting the core down makes
// later requests do nothing.
AdSandbox* gCurrent = nullptr;
}

SandboxCore::SandboxCore(SandboxConfig config, std::unique_ptr<SdkScheduler> scheduler, uint64_t seed)
    : config_(std::move(config)), rng_(seed), scheduler_(std::move(scheduler)) {}

// Returns a copy made under the lock, so a caller keeps a consistent set of values while
// SetBehaviour changes the configuration.
FormatBehaviour SandboxCore::Behaviour(const std::string& network, AdFormat format) const {
  std::lock_guard lock(mutex_);
  return config_.For(network, format);
}

void SandboxCore::SetBehaviour(const std::string& network, AdFormat format, FormatBehaviour b) {
  std::lock_guard lock(mutex_);
  config_.Set(network, format, std::move(b));
}

std::optional<NativeContent> SandboxCore::NativeContentOverride() const {
  std::lock_guard lock(mutex_);
  return config_.nativeContent;
}

void SandboxCore::SetNativeContent(std::optional<NativeContent> content) {
  std::lock_guard lock(mutex_);
  config_.nativeContent = std::move(content);
}

int SandboxCore::LoadCount(const std::string& network, AdFormat format) const {
  std::lock_guard lock(mutex_);
  auto it = loads_.find({network, format});
  return it == loads_.end() ? 0 : it->second;
}

bool SandboxCore::RollFill(const FormatBehaviour& b) {
  // Certain outcomes return before the generator is touched, so they do not shift the sequence a
  // seed produces. Otherwise the draw lies in [0, 1): with fill 0.25, a draw of 0.1 fills and 0.25
  // does not.
  if (b.fill >= 1) return true;
  if (b.fill <= 0) return false;
  std::lock_guard lock(mutex_);
  return std::uniform_real_distribution<double>(0, 1)(rng_) < b.fill;
}

void SandboxCore::ScheduleLoad(const std::string& network, AdFormat format, std::function<void(bool, std::string)> done) {
  if (shutDown_) return;
  FormatBehaviour b = Behaviour(network, format);
  {
    std::lock_guard lock(mutex_);
    // Counts requests, not fills, so a load that later fails is included.
    ++loads_[{network, format}];
  }
  // The fill is decided when the load completes, so a test may change the behaviour meanwhile.
  std::weak_ptr<SandboxCore> weak = weak_from_this();
  // The delay is fixed at the request: if loadSeconds goes from 2 to 5 meanwhile, the answer still
  // comes after 2, but with the new fill and message.
  scheduler_->After(b.loadSeconds, [weak, network, format, done = std::move(done)] {
    auto self = weak.lock();
    if (!self || self->shutDown_) return;
    FormatBehaviour now = self->Behaviour(network, format);
    bool filled = self->RollFill(now);
    done(filled, filled ? std::string() : now.failMessage);
  });
}

void SandboxCore::Post(std::function<void()> task) {
  if (!shutDown_) scheduler_->After(0, std::move(task));
}

void SandboxCore::Present(const std::string& network, AdFormat format, bool video, std::function<void(PresentResult)> done) {
  if (shutDown_) return;
  FormatBehaviour b = Behaviour(network, format);
  std::weak_ptr<SandboxCore> weak = weak_from_this();
  // Results travel through the scheduler instead of calling done directly. Once the core is gone
  // or shut down the result is dropped and done is not called.
  auto finish = [weak, done](PresentResult r) {
    if (auto self = weak.lock()) self->Post([done, r] { done(r); });
  };
  // Checked before the presenter, so a configured failure draws nothing even when a window is
  // there.
  if (b.showFails) {
    finish(PresentResult{PresentResult::Kind::ShowFailed, b.showFailMessage});
    return;
  }
  if (!presenter_) {
    finish(PresentResult{b.closesEarly ? PresentResult::Kind::ClosedEarly : PresentResult::Kind::Finished, ""});
    return;
  }
  // Filled by position, so the order must match the fields of FullscreenAd; swapping the two
  // durations would still compile.
  FullscreenAd ad{network, format, video, b.playSeconds, b.closableAfter, b.closesEarly};
  presenter_->ShowFullscreen(ad, [finish](AdOutcome o) {
    finish(PresentResult{o == AdOutcome::Finished ? PresentResult::Kind::Finished : PresentResult::Kind::ClosedEarly, ""});
  });
}

void SandboxCore::ShowBanner(const std::string& network, BannerSpot spot) {
  if (presenter_ && !shutDown_) presenter_->ShowBanner(network, spot);
}

void SandboxCore::HideBanner(const std::string& network) {
  if (presenter_ && !shutDown_) presenter_->HideBanner(network);
}

void SandboxCore::ShowNative(const NativeCard& card) {
  if (presenter_ && !shutDown_) presenter_->ShowNative(card);
}

void SandboxCore::HideNative() {
  if (presenter_ && !shutDown_) presenter_->HideNative();
}

void SandboxCore::Shutdown() {
  // Set first, so that work requested while the scheduler stops is already refused.
  shutDown_ = true;
  scheduler_->Shutdown();
  presenter_ = nullptr;
}

AdSandbox::AdSandbox(SandboxConfig config, std::unique_ptr<SdkScheduler> scheduler, uint64_t seed)
    : core_(std::make_shared<SandboxCore>(std::move(config), std::move(scheduler), seed)),
      google_(std::make_unique<gma::MobileAdsSdk>(core_)),
      iron_(std::make_shared<iron::IronSourceSdk>(core_)),
      unity_(std::make_shared<unityads::UnityAdsSdk>(core_)),
      previous_(gCurrent) {
  gCurrent = this;
}

AdSandbox::~AdSandbox() {
  // Runs before the SDK members are destroyed, so a load completing from here on returns without
  // calling back into them.
  core_->Shutdown();
  // With sandbox B created while A is current, destroying B makes A current again.
  if (gCurrent == this) gCurrent = previous_;
}

AdSandbox* AdSandbox::Current() { return gCurrent; }

}  // namespace ws
