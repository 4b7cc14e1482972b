// The sandbox ironSource SDK.
#include "platform/ads/IronSourceSdk.h"

namespace ws::iron {

// Tokens count up from 1, and only the newest matches token_. If one adapter gets 1 and its
// replacement gets 2, a late Unsubscribe(1) leaves the replacement's callbacks in place.
int IronSourceSdk::Subscribe(IronSourceEvents events) {
  std::lock_guard lock(eventsMutex_);
  events_ = std::move(events);
  return ++token_;
}

void IronSourceSdk::Unsubscribe(int token) {
  std::lock_guard lock(eventsMutex_);
  if (token == token_) events_ = {};
}

// F is deduced from the member pointer, so one template serves callbacks with and without an
// argument. The copy is called outside the lock, which lets a handler call Subscribe or
// Unsubscribe without deadlock.
template <typename F, typename... A>
void IronSourceSdk::Fire(F IronSourceEvents::*which, A... args) {
  F f;
  {
    std::lock_guard lock(eventsMutex_);
    f = events_.*which;
  }
  if (f) f(args...);
}

void IronSourceSdk::Init(const std::string& appKey, const std::vector<std::string>& adUnits) {
  appKey_ = appKey;
  adUnits_ = adUnits;
  initialised_ = true;
  LoadRewarded();
}

// The question also drives the retry: after an unfilled load it starts another and answers false
// for now. The loading flag keeps repeated questions from piling up loads, and before Init nothing
// is requested.
bool IronSourceSdk::IsRewardedVideoAvailable() {
  if (rewardedAvailable_) return true;
  if (initialised_ && !rewardedLoading_) LoadRewarded();
  return false;
}

void IronSourceSdk::LoadRewarded() {
  rewardedLoading_ = true;
  std::weak_ptr<IronSourceSdk> weak = weak_from_this();
  core_->ScheduleLoad(kSandboxIronSource, AdFormat::Rewarded, [weak](bool filled, std::string) {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before the fill is checked, as otherwise a failed load would block the retry in
    // IsRewardedVideoAvailable.
    self->rewardedLoading_ = false;
    if (!filled) return;  // nothing is reported; the next question loads again
    // Only the change from false to true is reported, so a second fill while a video is already
    // available stays silent.
    if (!self->rewardedAvailable_.exchange(true))
      self->Fire(&IronSourceEvents::onRewardedVideoAvailabilityChanged, true);
  });
}

void IronSourceSdk::LoadInterstitial() {
  std::weak_ptr<IronSourceSdk> weak = weak_from_this();
  core_->ScheduleLoad(kSandboxIronSource, AdFormat::Interstitial, [weak](bool filled, std::string message) {
    auto self = weak.lock();
    if (!self) return;
    if (filled) {
      // Set before the event, so a handler may call ShowInterstitial at once.
      self->interstitialReady_ = true;
      self->Fire(&IronSourceEvents::onInterstitialAdReady);
    } else {
      self->Fire(&IronSourceEvents::onInterstitialAdLoadFailed, IronSourceError{509, message});
    }
  });
}

void IronSourceSdk::ShowInterstitial() {
  // The exchange uses up the loaded advert, so each show needs its own LoadInterstitial. With none
  // ready, the failure is posted to the scheduler instead of being fired inside this call, and the
  // caller meets callbacks on one thread in both cases.
  if (!interstitialReady_.exchange(false)) {
    std::weak_ptr<IronSourceSdk> weak = weak_from_this();
    core_->Post([weak] {
      if (auto self = weak.lock())
        self->Fire(&IronSourceEvents::onInterstitialAdShowFailed, IronSourceError{509, "No ads to show"});
    });
    return;
  }
  std::weak_ptr<IronSourceSdk> weak = weak_from_this();
  core_->Present(kSandboxIronSource, AdFormat::Interstitial, false, [weak](PresentResult r) {
    auto self = weak.lock();
    if (!self) return;
    if (r.kind == PresentResult::Kind::ShowFailed) {
      self->Fire(&IronSourceEvents::onInterstitialAdShowFailed, IronSourceError{520, r.message});
      return;
    }
    // Opened and succeeded are fired only when the advert has already closed, as Present reports
    // once, at the end. All three events therefore arrive together, in this order.
    self->Fire(&IronSourceEvents::onInterstitialAdOpened);
    self->Fire(&IronSourceEvents::onInterstitialAdShowSucceeded);
    self->Fire(&IronSourceEvents::onInterstitialAdClosed);
  });
}

void IronSourceSdk::ShowRewardedVideo() {
  if (!rewardedAvailable_.exchange(false)) {
    std::weak_ptr<IronSourceSdk> weak = weak_from_this();
    core_->Post([weak] {
      if (auto self = weak.lock())
        self->Fire(&IronSourceEvents::onRewardedVideoAdShowFailed, IronSourceError{509, "No ads to show"});
    });
    return;
  }
  std::weak_ptr<IronSourceSdk> weak = weak_from_this();
  bool repeat = core_->Behaviour(kSandboxIronSource, AdFormat::Rewarded).repeatsReward;
  core_->Present(kSandboxIronSource, AdFormat::Rewarded, true, [weak, repeat](PresentResult r) {
    auto self = weak.lock();
    if (!self) return;
    // Availability is withdrawn first, whatever the outcome, to match the flag cleared when the
    // show began.
    self->Fire(&IronSourceEvents::onRewardedVideoAvailabilityChanged, false);
    if (r.kind == PresentResult::Kind::ShowFailed) {
      self->Fire(&IronSourceEvents::onRewardedVideoAdShowFailed, IronSourceError{520, r.message});
    } else {
      self->Fire(&IronSourceEvents::onRewardedVideoAdOpened);
      self->Fire(&IronSourceEvents::onRewardedVideoAdStarted);
      // A video closed early gives opened, started, closed, with neither ended nor rewarded. A
      // finished one adds ended and the reward before closed, and the reward comes twice if repeat
      // is set.
      if (r.kind == PresentResult::Kind::Finished) {
        self->Fire(&IronSourceEvents::onRewardedVideoAdEnded);
        self->Fire(&IronSourceEvents::onRewardedVideoAdRewarded, IronSourcePlacement{});
        if (repeat) self->Fire(&IronSourceEvents::onRewardedVideoAdRewarded, IronSourcePlacement{});
      }
      self->Fire(&IronSourceEvents::onRewardedVideoAdClosed);
    }
    // Runs after a failed show too, since the advert was used up either way.
    self->LoadRewarded();
  });
}

void IronSourceSdk::LoadBanner(const std::string& /*size*/, BannerPosition position) {
  // Kept from the request, not from the fill, so DisplayBanner uses the position of the latest
  // LoadBanner call.
  bannerPosition_ = position;
  std::weak_ptr<IronSourceSdk> weak = weak_from_this();
  core_->ScheduleLoad(kSandboxIronSource, AdFormat::Banner, [weak](bool filled, std::string message) {
    auto self = weak.lock();
    if (!self) return;
    if (filled) {
      self->bannerLoaded_ = true;
      self->Fire(&IronSourceEvents::onBannerAdLoaded);
    } else {
      self->Fire(&IronSourceEvents::onBannerAdLoadFailed, IronSourceError{606, message});
    }
  });
}

void IronSourceSdk::DisplayBanner() {
  if (bannerLoaded_)
    core_->ShowBanner(kSandboxIronSource, bannerPosition_ == BannerPosition::Top ? BannerSpot::Top : BannerSpot::Bottom);
}

void IronSourceSdk::HideBanner() { core_->HideBanner(kSandboxIronSource); }

}  // namespace ws::iron
