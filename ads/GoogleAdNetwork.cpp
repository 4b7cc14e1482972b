// The AdMob adapter.
#include "ads/GoogleAdNetwork.h"

#include "ads/AdManager.h"
#include "engine/Log.h"

namespace ws {

void GoogleAdNetwork::DebugLog(const std::string& message) { AdManager::DebugLog("[Admob] " + message); }
void GoogleAdNetwork::DebugLogError(const std::string& message) { AdManager::DebugLogError("[Admob] " + message); }

void GoogleAdNetwork::Awake() {
  AdSandbox* sandbox = AdSandbox::Current();
  // With no sandbox sdk_ stays null, the Init methods create no units, and each show request
  // returns false, which sends the manager on to the next network.
  sdk_ = sandbox ? &sandbox->Google() : nullptr;
  // Must be set before the Init methods run, because each listener copies this poster when it is
  // built.
  toMain_ = MainThreadHop();
  if (!sdk_) Log::Error("[AdManager]===[Admob] no ad SDK in this build; AdMob adverts are off");
}

gma::AdRequest GoogleAdNetwork::NewRequest() const { return gma::AdRequestBuilder().AddTestDevice(kTestDeviceId).Build(); }

void GoogleAdNetwork::Init(const std::string& appId) {
  if (appId.empty()) {
    DebugLog("App id is null, not init!");
    return;
  }
  if (sdk_) sdk_->Initialize(appId);
  nameNetwork = "Google Ads";
}

// ---------------------------------------------------------------------------------------------
// Rewarded video

void GoogleAdNetwork::InitRewardUnit(const std::string& id) {
  idReward = id;
  if (!sdk_) return;
  unitReward = sdk_->RewardBasedVideo();
  // The listeners carry their own copy of the poster, so an SDK thread never reads a member of
  // this adapter. `this` is used only inside the posted work.
  Poster toMain = toMain_;
  gma::AdListener l;
  l.onAdRewarded = [this, toMain] {
    toMain([this] {
      if (onCompleteReward) {
        RewardCallback pay = std::move(onCompleteReward);
        onCompleteReward = nullptr;  // cleared before the call, so a repeated report finds nothing
        pay(true);
      }
      DebugLog("Google Ads: Completed reward video!");
    });
  };
  l.onAdLoaded = [toMain] { toMain([] { DebugLog("Google Ads: Success to load reward video"); }); };
  l.onAdFailedToLoad = [toMain](const std::string& m) {
    toMain([m] { DebugLog("Google Ads fail to load reward video: " + m); });
  };
  // A close by itself pays nothing, since payment comes from onAdRewarded; it only fetches the
  // video for the next show.
  l.onAdClosed = [this, toMain] {
    toMain([this] {
      DebugLog("Google Ads: Reward ad closed, request new ad");
      RequestRewardVideo();
    });
  };
  // The listener is attached before the first request so that no load result is missed.
  unitReward->SetListener(std::move(l));
  RequestRewardVideo();
}

void GoogleAdNetwork::RequestRewardVideo() {
  if (unitReward) unitReward->LoadAd(NewRequest(), idReward);
}

bool GoogleAdNetwork::ShowReward(RewardCallback onComplete) {
  if (!unitReward) {
    AdManager::DebugLogError("Google Ads: Admob Unit Reward id null! Creating new one....");
    return false;
  }
  if (!unitReward->IsLoaded()) {
    // Asks again and returns false, so the manager tries another network now while a later request
    // may find this video ready.
    RequestRewardVideo();
    return false;
  }
  // Stored before Show, so the reward report finds it.
  onCompleteReward = std::move(onComplete);
  unitReward->Show();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Interstitials

void GoogleAdNetwork::InitInterstitial(const std::string& idStatic, const std::string& idVideo) {
  CreateInterstitial(key_video, idVideo, true);
  CreateInterstitial(key_static, idStatic, false);
}

void GoogleAdNetwork::CreateInterstitial(const std::string& key, const std::string& id, bool video) {
  if (!sdk_) return;
  auto unit = sdk_->NewInterstitial(id, video);
  Poster toMain = toMain_;
  gma::AdListener l;
  l.onAdLoaded = [toMain] { toMain([] { DebugLog("Google Ads: Success to load Interstitial ad"); }); };
  l.onAdFailedToLoad = [toMain](const std::string& m) {
    toMain([m] { DebugLog("Google Ads: OnInterstitialAdLoadFail: " + m); });
  };
  // `key` is captured by value because the report comes long after this method returns. A failed
  // show reloads only its own unit.
  l.onAdFailedToShow = [this, toMain, key](const std::string& m) {
    toMain([this, key, m] {
      // Nothing was seen: whoever waits on this show (the rewarded fallback) is told so.
      ReportInterstitialShown(false);
      DebugLog("Google Ads: Interstitial ad failed to show: " + m + ", request new ad");
      RequestInterstitial(key);
    });
  };
  l.onAdClosed = [this, toMain] {
    toMain([this] {
      // A close follows a show that happened (a failed show reports onAdFailedToShow).
      ReportInterstitialShown(true);
      DebugLog("Google Ads: Interstital ad closed, request new ad");
      // Goes through both units without asking which one closed; RequestInterstitial skips a unit
      // that still holds a loaded advert.
      for (auto& entry : interstitialUnits) RequestInterstitial(entry.first);
    });
  };
  unit->SetListener(std::move(l));
  // Must come before the request, which looks the unit up in this list by its key.
  interstitialUnits.emplace_back(key, unit);
  RequestInterstitial(key);
}

gma::InterstitialAd* GoogleAdNetwork::Unit(const std::string& key) const {
  for (auto& [k, unit] : interstitialUnits)
    if (k == key) return unit.get();
  return nullptr;
}

void GoogleAdNetwork::RequestInterstitial(const std::string& key) {
  gma::InterstitialAd* unit = Unit(key);
  // An advert that is already loaded is kept rather than requested again, so callers may call this
  // freely.
  if (!unit || unit->IsLoaded()) {
    DebugLog("Google Ads: Request Interstital: Unit is null or loaded!");
    return;
  }
  unit->LoadAd(NewRequest());
}

// True means only that Show was called. Whether the advert reached the screen comes later through
// the listener and ReportInterstitialShown. A video request never falls back to the static unit,
// or the reverse.
bool GoogleAdNetwork::ShowInterstitial(bool isContainVideo) {
  const char* key = isContainVideo ? key_video : key_static;
  gma::InterstitialAd* unit = Unit(key);
  if (!unit) return false;
  if (unit->IsLoaded()) {
    unit->Show();
    return true;
  }
  RequestInterstitial(key);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Banner

void GoogleAdNetwork::InitBanner(const std::string& id) {
  idBanner = id;
  if (!sdk_) return;
  // The position here is only a starting value, as ShowBanner sets it again on each show.
  unitBanner = sdk_->NewBanner(id, gma::AdSize::Banner(), gma::AdPosition::Bottom);
  Poster toMain = toMain_;
  gma::AdListener l;
  l.onAdLoaded = [this, toMain] {
    toMain([this] {
      DebugLog("Admob: Success to load banner ad");
      // Set before HideBanner, which returns without hiding anything while this flag is false.
      isBannerLoaded = true;
      HideBanner();  // a loaded banner stays hidden until a screen asks for it
    });
  };
  l.onAdFailedToLoad = [toMain](const std::string& m) {
    toMain([m] { DebugLog("Admob: Fail to load banner ad - " + m); });
  };
  unitBanner->SetListener(std::move(l));
  RequestBanner();
}

void GoogleAdNetwork::RequestBanner() {
  if (!unitBanner) {
    DebugLog("RequestBannerAd Fail: Unit Banner is null");
    return;
  }
  unitBanner->LoadAd(NewRequest());
}

bool GoogleAdNetwork::ShowBanner(int anchor) {
  if (!unitBanner) {
    DebugLog("Google Ads: ShowBanner Fail: Unit Banner is null");
    return false;
  }
  if (!isBannerLoaded) {
    RequestBanner();
    return false;
  }
  // The anchor's grid row picks the position: kAnchorUpperCentre (1) gives Top, 3 to 5 give
  // Center, and kAnchorLowerCentre (7) gives Bottom, as does any value outside the grid.
  gma::AdPosition position = anchor >= 0 && anchor <= 2   ? gma::AdPosition::Top
                             : anchor >= 3 && anchor <= 5 ? gma::AdPosition::Center
                                                          : gma::AdPosition::Bottom;
  // Moved before it is shown, so the banner does not appear at its previous place first.
  unitBanner->SetPosition(position);
  unitBanner->Show();
  return true;
}

void GoogleAdNetwork::HideBanner() {
  // The manager hides banners on all its networks at once, so arriving here with nothing loaded is
  // an ordinary case despite the wording of the log line.
  if (!unitBanner || !isBannerLoaded) {
    DebugLog("Google Ads: HideBanner Fail: Unit Banner is null or not loaded!");
    return;
  }
  unitBanner->Hide();
  DebugLog("Admob: Hide Banner Success!");
}

}  // namespace ws
