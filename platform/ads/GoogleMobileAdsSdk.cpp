// The sandbox AdMob objects.
#include "platform/ads/GoogleMobileAdsSdk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/Services.h"

namespace ws::gma {
namespace {

// The return after the switch covers a value outside the enum, which a cast can produce, and sends
// it to the bottom.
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

// The member pointer lets one function deliver any callback that takes no arguments. The handler
// is copied under the lock and called once the lock is released, so it may itself call SetListener
// without deadlocking on the non-recursive mutex.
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

// Both handlers are copied under one lock, so the choice between them is made from a single
// listener even if SetListener runs meanwhile. At most one of them is called.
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

// The callback holds a weak pointer, so a pending load does not keep the advert alive and a result
// for a destroyed one is dropped. This needs an object owned by a shared_ptr: for any other,
// weak_from_this is empty and no result is delivered.
void AdObject::StartLoad(const AdRequest& /*request*/) {
  std::weak_ptr<AdObject> weak = weak_from_this();
  bool emptyId = unitId_.empty();
  core_->ScheduleLoad(kSandboxAdMob, format_, [weak, emptyId](bool filled, std::string message) {
    auto self = weak.lock();
    if (!self) return;
    if (emptyId) {
      self->FireFailed("Ad unit id is empty");
    } else if (filled) {
      // Set before the callback, so a handler that asks IsLoaded finds the advert ready.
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
  // The exchange reads and clears the flag in one step, so one filled load pays for one show. A
  // second Show before the next filled load returns here without any callback.
  if (!loaded_.exchange(false)) return;
  std::weak_ptr<AdObject> weak = weak_from_this();
  // Read before the video starts, so a behaviour changed while it is on screen does not affect
  // this show.
  bool repeat = core_->Behaviour(kSandboxAdMob, AdFormat::Rewarded).repeatsReward;
  core_->Present(kSandboxAdMob, AdFormat::Rewarded, true, [weak, repeat](PresentResult r) {
    auto self = weak.lock();
    if (!self) return;
    if (r.kind == PresentResult::Kind::Finished) {
      self->Fire(&AdListener::onAdRewarded);
      if (repeat) self->Fire(&AdListener::onAdRewarded);
    }
    // The close comes last and follows every outcome. With repeat set, a finished video gives
    // rewarded, rewarded, closed; a video closed early or not shown gives closed alone.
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
  // The flag is only read, not cleared as for full-screen adverts, so a banner can be hidden and
  // shown again without a new load. A position set by SetPosition is used from the next Show.
  if (loaded_) core_->ShowBanner(kSandboxAdMob, SpotOf(position_));
}

void BannerView::Hide() { core_->HideBanner(kSandboxAdMob); }

bool UnifiedNativeAd::Register(const char* what, const SceneObject* object) {
  if (!object) return false;
  registered_.emplace_back(what);
  return true;
}

// Null objects are skipped and each other one adds its own entry: three objects, one of them null,
// add "image" twice.
void UnifiedNativeAd::RegisterImageGameObjects(const std::vector<const SceneObject*>& objects) {
  for (const SceneObject* o : objects)
    if (o) registered_.emplace_back("image");
}

NativeContent BuiltInNativeContent(const std::string& unitId) {
  // The same three made-up games the bridge's native cards advertise.
  static const NativeContent kServed[] = {
      {"Tidepool Gardens", "Grow a coral reef one tap at a time. Calm, colourful, free.", "Install",
       "tidepool-icon.svg", "adchoices.svg", {"tidepool-reef.svg", "tidepool-shore.svg"}},
      {"Lantern Post", "Deliver letters across a sleepy harbour town by lamplight.", "Play now",
       "lantern-icon.svg", "adchoices.svg", {"lantern-harbour.svg"}},
      {"Orbit Bakery", "Bake pastries for hungry astronauts on a spinning station.", "Get it",
       "orbit-icon.svg", "adchoices.svg", {"orbit-station.svg"}},
  };
  // The remainder keeps the index inside the table: a hash of 7 gives 7 % 3 = 1, Lantern Post. The
  // same id gets the same advert throughout a run.
  return kServed[std::hash<std::string>{}(unitId) % std::size(kServed)];
}

std::string ResolveSandboxPicture(const std::string& assetDir, const std::string& name, std::string* why) {
  namespace fs = std::filesystem;
  if (name.empty()) return "";
  // The name itself is checked before the disk is touched.
  if (std::string refused = SandboxPictureNameError(name); !refused.empty()) {
    *why = "picture name \"" + name + "\" " + refused;
    return "";
  }
  std::error_code ec;
  fs::path folder = fs::weakly_canonical(fs::path(assetDir) / kSandboxPictureFolder, ec);
  fs::path file = fs::path(assetDir) / kSandboxPictureFolder / name;
  if (ec || !fs::exists(file, ec)) return "";  // no such picture: the advert goes without it
  // Links are followed here, so the comparison below sees where the file really lies.
  fs::path real = fs::canonical(file, ec);
  if (ec) return "";
  // The paths are compared component by component. The whole folder must match and something must
  // remain: for folder /a/pics, /a/pics/x.svg passes, while /a/pics2/x.svg stops at the second
  // component, which a plain text prefix test would let through.
  auto [f, r] = std::mismatch(folder.begin(), folder.end(), real.begin(), real.end());
  if (f != folder.end() || r == real.end()) {
    *why = "picture \"" + name + "\" leads out of the sandbox picture folder";
    return "";
  }
  return std::string(kSandboxPictureFolder) + "/" + name;
}

void AdLoader::SetListener(NativeAdLoaderListener listener) {
  std::lock_guard lock(listenerMutex_);
  listener_ = std::move(listener);
}

void AdLoader::Fail(const std::string& message) {
  std::function<void(const std::string&)> f;
  {
    std::lock_guard lock(listenerMutex_);
    f = listener_.onAdFailedToLoad;
  }
  if (f) f(message);
}

void AdLoader::LoadAd(const AdRequest& /*request*/) {
  // Staged on the main thread: the texts and the resolved pictures, or why they were refused.
  NativeContent served = core_->NativeContentOverride().value_or(BuiltInNativeContent(unitId_));
  std::string refused;
  const std::string assetDir = Services::Current().AssetDir();
  // All pictures share one refusal text. It is written only when a name is refused, so a later
  // good picture does not erase an earlier refusal.
  auto resolve = [&](std::string& name) { name = ResolveSandboxPicture(assetDir, name, &refused); };
  resolve(served.icon);
  resolve(served.adChoices);
  std::vector<std::string> images;
  for (std::string name : served.images) {
    resolve(name);
    if (!name.empty()) images.push_back(std::move(name));
  }
  served.images = std::move(images);
  if (!unified_ && refused.empty()) refused = "the loader asks for no unified native adverts";
  std::weak_ptr<AdLoader> weak = weak_from_this();
  const bool emptyId = unitId_.empty();
  // The load is scheduled even when a refusal is already known, so the failure arrives through the
  // listener like any other. The content is captured by value, so the callback needs nothing from
  // the asset folder.
  core_->ScheduleLoad(kSandboxAdMob, AdFormat::Native, [weak, emptyId, served, refused](bool filled, std::string message) {
    auto self = weak.lock();
    if (!self) return;
    if (emptyId) return self->Fail("Ad unit id is empty");
    if (!refused.empty()) return self->Fail(refused);
    if (!filled) return self->Fail(message);
    std::function<void(std::shared_ptr<UnifiedNativeAd>)> f;
    {
      std::lock_guard lock(self->listenerMutex_);
      f = self->listener_.onUnifiedNativeAdLoaded;
    }
    if (f) f(std::make_shared<UnifiedNativeAd>(served));
  });
}

std::shared_ptr<AdLoader> MobileAdsSdk::NewAdLoader(const std::string& unitId) {
  return std::make_shared<AdLoader>(core_, unitId);
}

std::shared_ptr<RewardBasedVideoAd> MobileAdsSdk::RewardBasedVideo() {
  // Made on first use with an empty unit id, which LoadAd fills in. As callers share the object, a
  // listener set by one replaces that of another.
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
