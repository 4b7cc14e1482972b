// Sandbox of the AdMob (Google Mobile Ads) SDK: the operations and callbacks the AdMob adapter
// uses, and nothing more. Initialise with an application id; every load takes an ad request
// (which may name test devices); the rewarded-video object is one shared object; interstitial
// objects are made per unit id; a banner view is made per unit id with a size and a position.
//
// Native adverts come through an ad loader made per unit id and asked for unified native adverts;
// a filled load hands over a UnifiedNativeAd with its texts and textures (see below).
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

namespace ws {
class SceneObject;
}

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

// A loaded native advert. Its textures are pictures of the asset folder, named by their path
// under it ("ads-sandbox/tidepool-icon.svg"); an empty name: the advert has no such picture.
// The layout objects registered with it are the ones that answer the player's taps; a
// registration without an object is refused (false), except the images', which answers nothing.
class UnifiedNativeAd {
 public:
  explicit UnifiedNativeAd(NativeContent content) : content_(std::move(content)) {}
  const std::string& GetHeadlineText() const { return content_.headline; }
  const std::string& GetBodyText() const { return content_.body; }
  const std::string& GetCallToActionText() const { return content_.callToAction; }
  const std::string& GetIconTexture() const { return content_.icon; }
  const std::vector<std::string>& GetImageTextures() const { return content_.images; }
  const std::string& GetAdChoicesLogoTexture() const { return content_.adChoices; }

  bool RegisterCallToActionGameObject(const SceneObject* object) { return Register("callToAction", object); }
  void RegisterImageGameObjects(const std::vector<const SceneObject*>& objects);
  bool RegisterIconImageGameObject(const SceneObject* object) { return Register("icon", object); }
  bool RegisterAdChoicesLogoGameObject(const SceneObject* object) { return Register("adChoices", object); }
  bool RegisterHeadlineTextGameObject(const SceneObject* object) { return Register("headline", object); }
  bool RegisterBodyTextGameObject(const SceneObject* object) { return Register("body", object); }
  // What has been registered so far, in order ("callToAction", "image", ...).
  const std::vector<std::string>& Registered() const { return registered_; }

 private:
  bool Register(const char* what, const SceneObject* object);
  NativeContent content_;
  std::vector<std::string> registered_;
};

struct NativeAdLoaderListener {
  std::function<void(std::shared_ptr<UnifiedNativeAd>)> onUnifiedNativeAdLoaded;
  std::function<void(const std::string&)> onAdFailedToLoad;
};

// Loads native adverts of one unit id. The sandbox serves the behaviour file's "nativeContent",
// else one of its built-in adverts picked by the unit id. Its pictures are looked up in the
// sandbox picture folder when the load starts: a missing file is no picture; a name that leads
// out of the folder (a link) fails the load, so nothing outside it is ever read.
class AdLoader : public std::enable_shared_from_this<AdLoader> {
 public:
  AdLoader(std::shared_ptr<SandboxCore> core, std::string unitId) : core_(std::move(core)), unitId_(std::move(unitId)) {}
  AdLoader& ForUnifiedNativeAd() {
    unified_ = true;
    return *this;
  }
  void SetListener(NativeAdLoaderListener listener);
  // Main thread (it reads the asset folder of the current services).
  void LoadAd(const AdRequest& request);
  const std::string& UnitId() const { return unitId_; }

 private:
  void Fail(const std::string& message);
  std::shared_ptr<SandboxCore> core_;
  std::string unitId_;
  bool unified_ = false;
  mutable std::mutex listenerMutex_;
  NativeAdLoaderListener listener_;
};

// The built-in advert the sandbox serves for a unit id, with picture names of the sandbox folder.
NativeContent BuiltInNativeContent(const std::string& unitId);
// The asset-relative path of a sandbox picture name: "" when the file does not exist; an error
// (in `why`) when the name is refused or leads out of the folder under `assetDir`.
std::string ResolveSandboxPicture(const std::string& assetDir, const std::string& name, std::string* why);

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
  std::shared_ptr<AdLoader> NewAdLoader(const std::string& unitId);

 private:
  std::shared_ptr<SandboxCore> core_;
  std::string appId_;
  std::shared_ptr<RewardBasedVideoAd> rewarded_;
};

}  // namespace ws::gma
