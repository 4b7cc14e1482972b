// The sandbox AdMob objects.
#include "platform/ads/GoogleMobileAdsSdk.h"

namespace ws::gma {
namespace {

BannerSpot SpotOf(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return BannerSpot::Top;
    case AdPosition::Center: return BannerSpot::Centre;
    case AdPosition::Bottom: return BannerSpot::Bottom;
  }
  return BannerSpot::Bottom;
}

}  // namespace

AdObject::AdObject(std::shared_ptr<SandboxCore> core, AdFormat format, std::string unitId)
    : core_(std::move(core)), format_(format), unitId_(std::move(unitId)) {}

void AdObject::SetListener(AdListener listener) {
  std::lock_guard lock(listenerMutex_);
  listener_ = std::move(listener);
}

void AdObject::Fire(std::function<void()> AdListener::*which) {
  std::function<void()> f;
  {
    std::lock_guard lock(listenerMutex_);
    f = listener_.*which;
  }
  if (f) f();
}

void AdObject::FireFailed(const std::string& message) {
  std::function<void(const std::string&)> f;
  {
    std::lock_guard lock(listenerMutex_);
    f = listener_.onAdFailedToLoad;
  }
  if (f) f(message);
}

void AdObject::FireFailedToShow(const std::string& message) {
  std::function<void(const std::string&)> failed;
  std::function<void()> closed;
  {
    std::lock_guard lock(listenerMutex_);
    failed = listener_.onAdFailedToShow;
    closed = listener_.onAdClosed;
  }
  if (failed) {
    failed(message);
  } else if (closed) {
    closed();
  }
}

void AdObject::StartLoad(const AdRequest& /*request*/) {
  std::weak_ptr<AdObject> weak = weak_from_this();
  bool emptyId = unitId_.empty();
  core_->ScheduleLoad(kSandboxAdMob, format_, [weak, emptyId](bool filled, std::string message) {
    auto self = weak.lock();
    if (!self) return;
    if (emptyId) {
      self->FireFailed("Ad unit id is empty");
    } else if (filled) {
      self->loaded_ = true;
      self->Fire(&AdListener::onAdLoaded);
    } else {
      self->FireFailed(message);
    }
  });
}

void RewardBasedVideoAd::LoadAd(const AdRequest& request, const std::string& unitId) {
  unitId_ = unitId;  // main thread; the scheduler reads only what StartLoad captured
  StartLoad(request);
}

void RewardBasedVideoAd::Show() {
  if (!loaded_.exchange(false)) return;
  std::weak_ptr<AdObject> weak = weak_from_this();
  bool repeat = core_->Behaviour(kSandboxAdMob, AdFormat::Rewarded).repeatsReward;
  core_->Present(kSandboxAdMob, AdFormat::Rewarded, true, [weak, repeat](PresentResult r) {
    auto self = weak.lock();
    if (!self) return;
    if (r.kind == PresentResult::Kind::Finished) {
      self->Fire(&AdListener::onAdRewarded);
      if (repeat) self->Fire(&AdListener::onAdRewarded);
    }
    self->Fire(&AdListener::onAdClosed);
  });
}

void InterstitialAd::Show() {
  if (!loaded_.exchange(false)) return;
  std::weak_ptr<AdObject> weak = weak_from_this();
  core_->Present(kSandboxAdMob, AdFormat::Interstitial, video_, [weak](PresentResult r) {
    auto self = weak.lock();
    if (!self) return;
    if (r.kind == PresentResult::Kind::ShowFailed) {
      self->FireFailedToShow(r.message);
    } else {
      self->Fire(&AdListener::onAdClosed);
    }
  });
}

void BannerView::Show() {
  if (loaded_) core_->ShowBanner(kSandboxAdMob, SpotOf(position_));
}

void BannerView::Hide() { core_->HideBanner(kSandboxAdMob); }

std::shared_ptr<RewardBasedVideoAd> MobileAdsSdk::RewardBasedVideo() {
  if (!rewarded_) rewarded_ = std::make_shared<RewardBasedVideoAd>(core_);
  return rewarded_;
}

std::shared_ptr<InterstitialAd> MobileAdsSdk::NewInterstitial(const std::string& unitId, bool video) {
  return std::make_shared<InterstitialAd>(core_, unitId, video);
}

std::shared_ptr<BannerView> MobileAdsSdk::NewBanner(const std::string& unitId, AdSize size, AdPosition position) {
  return std::make_shared<BannerView>(core_, unitId, size, position);
}

}  // namespace ws::gma
