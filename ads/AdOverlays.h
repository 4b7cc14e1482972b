// The sandbox adverts made visible: a canvas above every other canvas that draws what the
// sandbox ad networks show — banner strips at their spot, full-screen interstitials (static, or
// a video with a progress bar) that can be closed after a few seconds, rewarded videos with a
// countdown whose early close earns nothing, and native cards — each naming its network
// ("Sandbox advert · AdMob"). Full-screen adverts take every press while up; a banner or a
// native card takes the presses that land on it.
//
// The back key belongs to a full-screen advert while it is up (TakeBackKey, installed as the
// dialog stack's BackKeyOverlay): it never reaches the screens under it.
//
// With autoplay (headless runs, --ads-autoplay) full-screen adverts close by themselves: at
// their end, or as soon as the close appears when the sandbox says the viewer leaves early.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/Ref.h"
#include "foundation/Singleton.h"
#include "platform/ads/AdPresenter.h"

namespace ws {

class Image;
class Label;

class AdOverlays : public SingletonDontDestroyMonoAuto<AdOverlays>, public AdPresenter {
 public:
  static constexpr int kSortingOrder = 30000;  // above the loading panel and every dialog
  static void SetAutoplay(bool on);
  static bool Autoplay();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void ShowFullscreen(const FullscreenAd& ad, std::function<void(AdOutcome)> done) override;
  void ShowBanner(const std::string& network, BannerSpot spot) override;
  void HideBanner(const std::string& network) override;
  void ShowNative(const NativeCard& card) override;
  void HideNative() override;

  bool FullscreenOpen() const { return static_cast<bool>(fullscreen_); }
  // Closes the full-screen advert as the viewer's close button would (tests, the demo).
  void CloseFullscreen();
  // The back key while an advert covers the screen: it closes the advert once the advert can be
  // closed, and before that does nothing; either way nothing under the advert hears it. Returns
  // false when no full-screen advert is up.
  bool TakeBackKey();

 private:
  void Finish(AdOutcome outcome);
  void RefreshFullscreen();
  FullscreenAd ad_;
  std::function<void(AdOutcome)> done_;
  double elapsed_ = 0;
  Ref<SceneObject> fullscreen_;
  Ref<Image> progress_;
  Ref<Label> countdown_;
  Ref<SceneObject> closeButton_;
  Ref<Label> closeLabel_;
  std::map<std::string, Ref<SceneObject>> banners_;
  Ref<SceneObject> native_;
};

// Makes sure the overlay layer exists and draws for the current sandbox.
void InstallAdOverlays();

}  // namespace ws
