// What the sandbox networks ask the game window to draw: full-screen adverts, banner strips and
// native cards. The game's overlay layer implements it (ads/AdOverlays); without one (plain
// headless tests) a full-screen advert ends at once as its behaviour says. Every call comes on
// the main thread, and `done` must be called on the main thread, exactly once.
#pragma once

#include <functional>
#include <string>

#include "platform/ads/SandboxConfig.h"

namespace ws {

enum class AdOutcome { Finished, ClosedEarly };
enum class BannerSpot { Top, Centre, Bottom };

struct FullscreenAd {
  std::string network;      // "AdMob", "ironSource", "Unity Ads"
  AdFormat format = AdFormat::Interstitial;  // Interstitial or Rewarded
  bool video = false;       // interstitials: a video with a progress bar, else a static page
  double playSeconds = 6;
  double closableAfter = 3;
  bool closesEarly = false; // under autoplay the viewer leaves as soon as the close appears
};

struct NativeCard {
  std::string network;      // "AdMob" or "Facebook"
  std::string placement;
  std::string title, body, callToAction;
  std::string titleColour = "#FFFFFF", bodyColour = "#DDDDDD";  // "#RRGGBB" as the bridge was told
  float x = 0.5f, y = 0.9f, scale = 1;  // screen fractions and scale, as the caller passed them
};

class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  virtual void ShowFullscreen(const FullscreenAd& ad, std::function<void(AdOutcome)> done) = 0;
  virtual void ShowBanner(const std::string& network, BannerSpot spot) = 0;
  virtual void HideBanner(const std::string& network) = 0;
  virtual void ShowNative(const NativeCard& card) = 0;
  virtual void HideNative() = 0;
};

}  // namespace ws
