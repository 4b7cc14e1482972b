// The AdMob native unit: the load, the assets and the layout registration.
#include "ads/GoogleNativeAdUnit.h"

#include <filesystem>

#include "ads/GoogleAdNetwork.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Services.h"
#include "foundation/EventManager.h"
#include "foundation/Events.h"
#include "foundation/MainThreadDispatcher.h"
#include "platform/ads/AdSandbox.h"

namespace ws {
namespace {

// A texture as the SDK names it (a picture under the asset folder) to a sprite of the whole
// picture; no texture, or a file that went away meanwhile, is no sprite.
Sprite TextureToSprite(const std::string& texture) {
  // This test comes first because an empty name joined to the asset folder would only give the
  // folder's own path.
  if (texture.empty()) return nullptr;
  std::error_code ec;
  // The error_code overload makes a file system error read as "not a file" instead of throwing, so
  // one bad texture costs one picture and not the whole advert. The asset folder is joined on for
  // this check only; FromFile gets the relative name.
  if (!std::filesystem::is_regular_file(std::filesystem::path(Services::Current().AssetDir()) / texture, ec)) return nullptr;
  return Sprites::FromFile(texture);
}

const SceneObject* ObjectOf(const Ref<SceneObject>& r) { return r.Get(); }

}  // namespace

void GoogleNativeAdUnit::DebugLog(const std::string& message) { Log::Info("[Admob] " + message); }
void GoogleNativeAdUnit::DebugLogError(const std::string& message) { Log::Error("[Admob] " + message); }

// Starts an asynchronous load. True means only that the request went out; the outcome arrives
// later through HandleAdLoaded or HandleAdFailedToLoad. The early false comes without a call to
// onLoadFailed, so a caller has to look at the return value too.
bool GoogleNativeAdUnit::Load(const std::string& adId) {
  AdSandbox* sandbox = AdSandbox::Current();
  if (!sandbox) {
    DebugLogError("Native ads load fail: no advert SDK is running; nothing is loaded");
    return false;
  }
  // Held in a member so that the loader outlives this call while the answer is pending. A second
  // Load replaces it.
  loader_ = sandbox->Google().NewAdLoader(adId);
  loader_->ForUnifiedNativeAd();
  MainThreadDispatcher* dispatcher = MainThreadDispatcher::Instance();
  // The callbacks carry this reference instead of a bare `this`, because the unit can be destroyed
  // between the request and the answer.
  Ref<GoogleNativeAdUnit> alive(this);
  // SDK thread -> the work queue -> this unit, if it still exists then.
  auto toMain = [dispatcher, alive](std::function<void(GoogleNativeAdUnit&)> action) {
    if (!dispatcher) return;
    // The alive test runs inside the queued action, right before the use. Tested before queueing,
    // it could pass and the unit still be gone when the action runs.
    dispatcher->Enqueue([alive, action = std::move(action)] {
      if (alive) action(*alive.Get());
    });
  };
  // The listener is set before LoadAd so that even a quick answer finds it in place.
  loader_->SetListener({
      .onUnifiedNativeAdLoaded =
          [toMain](std::shared_ptr<gma::UnifiedNativeAd> ad) {
            toMain([ad](GoogleNativeAdUnit& unit) { unit.HandleAdLoaded(ad); });
          },
      .onAdFailedToLoad =
          [toMain](const std::string& message) {
            toMain([message](GoogleNativeAdUnit& unit) { unit.HandleAdFailedToLoad(message); });
          },
  });
  loader_->LoadAd(gma::AdRequestBuilder().AddTestDevice(GoogleAdNetwork::kTestDeviceId).Build());
  return true;
}

// A failure leaves nativeAdObj and adAssets as they were, so an advert from an earlier Load can
// still be shown and IsLoaded still answers true.
void GoogleNativeAdUnit::HandleAdFailedToLoad(const std::string& message) {
  DebugLogError("Native ads load fail: " + message);
  if (onLoadFailed) onLoadFailed(message);
}

void GoogleNativeAdUnit::HandleAdLoaded(std::shared_ptr<gma::UnifiedNativeAd> ad) {
  DebugLog("Native ads loaded!");
  // Stored before the assets are built, because GetHandledAdAssets reads the member. adAssets is
  // likewise set before the event, so a listener that calls Show from its handler already works
  // with the new advert.
  nativeAdObj = std::move(ad);
  std::optional<NativeAdAssets> assets = GetHandledAdAssets();
  if (!assets) return;
  adAssets = *assets;
  EventManager::Instance().TriggerEvent(OnNativeAdLoaded(adAssets));
}

std::optional<NativeAdAssets> GoogleNativeAdUnit::GetHandledAdAssets() const {
  if (!nativeAdObj) {
    DebugLog("GetHandledAdAssets - Native ads is null!");
    return std::nullopt;
  }
  NativeAdAssets a;
  a.iconAdChoice = TextureToSprite(nativeAdObj->GetAdChoicesLogoTexture());
  a.iconMain = TextureToSprite(nativeAdObj->GetIconTexture());
  // Pictures that give no sprite are dropped and the rest close up: of three textures with the
  // second missing, imageAds holds two sprites, and index 1 is the third picture.
  for (const std::string& texture : nativeAdObj->GetImageTextures())
    if (Sprite s = TextureToSprite(texture)) a.imageAds.push_back(std::move(s));
  a.textTitle = nativeAdObj->GetHeadlineText();
  a.textBody = nativeAdObj->GetBodyText();
  a.textAction = nativeAdObj->GetCallToActionText();
  return a;
}

// Answers whether there is an advert to show, not whether the layout was accepted: a registration
// that fails is logged, the remaining ones still run, and the result stays true.
bool GoogleNativeAdUnit::Show(const NativeAdObjects& content) {
  if (!nativeAdObj) {
    DebugLog("Native ads is not ready!");
    return false;
  }
  adContent = content;
  auto report = [](bool ok, const char* what) {
    if (ok) DebugLog(std::string("Register ") + what + " success!");
    else DebugLogError(std::string("Register ") + what + " fail!");
  };
  report(nativeAdObj->RegisterCallToActionGameObject(ObjectOf(content.buttonAction)), "buttonAction");
  // The SDK answers nothing for the images: the line says what was asked.
  nativeAdObj->RegisterImageGameObjects({ObjectOf(content.imageAd)});
  DebugLog("Register imageAd success!");
  report(nativeAdObj->RegisterIconImageGameObject(ObjectOf(content.iconMain)), "icon");
  report(nativeAdObj->RegisterAdChoicesLogoGameObject(ObjectOf(content.logoAdChoice)), "logo adchoice");
  report(nativeAdObj->RegisterHeadlineTextGameObject(ObjectOf(content.labelTitle)), "title");
  report(nativeAdObj->RegisterBodyTextGameObject(ObjectOf(content.labelBody)), "labelDescription");
  return true;
}

}  // namespace ws
