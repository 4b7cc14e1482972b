// The sandbox Unity Ads SDK.
#include "platform/ads/UnityAdsSdk.h"

namespace ws::unityads {
namespace {

// Keeps a ready and a loading flag for each placement and moves them through load, show and
// reload. Initialize starts the first loads, a filled load sets ready, and Show clears it and
// loads again once the show has reported its result. mutex_ guards both maps and is released
// before calls into SandboxCore. The load and show callbacks hold the SDK weakly, so waiting
// callbacks do not keep it alive.
constexpr const char* kPlacements[] = {"rewardedVideo", "video", "static_ad"};

AdFormat FormatOf(const std::string& placement) {
  return placement == "rewardedVideo" ? AdFormat::Rewarded : AdFormat::Interstitial;
}

bool Known(const std::string& placement) {
  for (const char* p : kPlacements)
    if (placement == p) return true;
  return false;
}

}  // namespace

void UnityAdsSdk::Initialize(const std::string& gameId, bool testMode) {
  ++initializeCalls_;
  testMode_ = testMode;
  // The call count and the test mode are updated even when the call stops here.
  if (gameId.empty() || initialised_) return;  // an empty game id never initialises
  initialised_ = true;
  for (const char* p : kPlacements) LoadPlacement(p);
}

bool UnityAdsSdk::IsReady(const std::string& placementId) {
  bool reload = false;
  {
    std::lock_guard lock(mutex_);
    if (ready_[placementId]) return true;
    reload = initialised_ && Known(placementId) && !loading_[placementId];
  }
  if (reload) LoadPlacement(placementId);
  return false;
}

void UnityAdsSdk::LoadPlacement(const std::string& placementId) {
  {
    std::lock_guard lock(mutex_);
    // Set before the load is scheduled, so that IsReady does not start a second load meanwhile.
    loading_[placementId] = true;
  }
  std::weak_ptr<UnityAdsSdk> weak = weak_from_this();
  core_->ScheduleLoad(kSandboxUnity, FormatOf(placementId), [weak, placementId](bool filled, std::string) {
    auto self = weak.lock();
    if (!self) return;
    std::lock_guard lock(self->mutex_);
    self->loading_[placementId] = false;
    if (filled) self->ready_[placementId] = true;
  });
}

void UnityAdsSdk::Show(const std::string& placementId, ShowOptions options) {
  auto report = [](const ShowOptions& o, ShowResult r) {
    if (o.resultCallback) o.resultCallback(r);
  };
  // IsReady may also start a new load here, so a show that fails for want of an advert can prepare
  // a later one.
  if (!IsReady(placementId)) {
    core_->Post([options, report] { report(options, ShowResult::Failed); });
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // One filled load serves one show; the placement stays unready until the reload fills.
    ready_[placementId] = false;
  }
  std::weak_ptr<UnityAdsSdk> weak = weak_from_this();
  AdFormat format = FormatOf(placementId);
  bool repeat = core_->Behaviour(kSandboxUnity, format).repeatsReward;
  core_->Present(kSandboxUnity, format, placementId != "static_ad",
                 [weak, options, report, placementId, repeat](PresentResult r) {
                   ShowResult result = r.kind == PresentResult::Kind::ShowFailed    ? ShowResult::Failed
                                       : r.kind == PresentResult::Kind::ClosedEarly ? ShowResult::Skipped
                                                                                    : ShowResult::Finished;
                   // The result is reported even if the SDK object is gone; only the reload needs
                   // it.
                   report(options, result);
                   if (repeat) report(options, result);
                   if (auto self = weak.lock()) self->LoadPlacement(placementId);
                 });
}

}  // namespace ws::unityads
