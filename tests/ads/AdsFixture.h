// Shared set-up of the advert tests: a fresh engine, an in-memory preference store, a sandbox on
// a manual scheduler (tests decide when SDK callbacks arrive), a presenter that holds full-screen
// adverts until the test closes them, and a bridge recorder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/GoogleAdNetwork.h"
#include "ads/IronSourceAdNetwork.h"
#include "ads/NativeAdController.h"
#include "ads/RemoteAdValues.h"
#include "ads/UnityAdNetwork.h"
#include "content/AdsContent.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/EventManager.h"
#include "platform/AndroidBridge.h"
#include "platform/HostBridge.h"
#include "platform/PreferenceStore.h"
#include "platform/ads/AdSandbox.h"
#include "platform/ads/GoogleMobileAdsSdk.h"
#include "platform/ads/IronSourceSdk.h"
#include "platform/ads/SandboxBridges.h"
#include "platform/ads/UnityAdsSdk.h"

namespace ws::adstest {

// Holds full-screen adverts open until Close(); records banners and native cards.
class HoldingPresenter : public AdPresenter {
 public:
  struct Open {
    FullscreenAd ad;
    std::function<void(AdOutcome)> done;
  };
  std::vector<Open> open;
  std::vector<FullscreenAd> shown;
  std::map<std::string, BannerSpot> banners;  // visible banners by network
  int bannerHides = 0;
  std::vector<NativeCard> natives;
  bool nativeVisible = false;

  void ShowFullscreen(const FullscreenAd& ad, std::function<void(AdOutcome)> done) override {
    shown.push_back(ad);
    open.push_back({ad, std::move(done)});
  }
  void ShowBanner(const std::string& network, BannerSpot spot) override { banners[network] = spot; }
  void HideBanner(const std::string& network) override {
    banners.erase(network);
    ++bannerHides;
  }
  void ShowNative(const NativeCard& card) override {
    natives.push_back(card);
    nativeVisible = true;
  }
  void HideNative() override { nativeVisible = false; }
  // Closes the oldest open advert.
  void Close(AdOutcome outcome) {
    ASSERT_FALSE(open.empty());
    auto done = std::move(open.front().done);
    open.erase(open.begin());
    done(outcome);
  }
};

// Records every call a bridge object receives; can be told to throw on one method.
struct BridgeCall {
  std::string method;
  std::vector<BridgeValue> args;
};
class RecordingBridge : public AndroidObject {
 public:
  explicit RecordingBridge(std::shared_ptr<std::vector<BridgeCall>> calls, std::string throwOn = "",
                           BridgeValue answer = {})
      : calls_(std::move(calls)), throwOn_(std::move(throwOn)), answer_(std::move(answer)) {}
  std::string ClassName() const override { return "recorder"; }
  BridgeValue Call(const std::string& method, const std::vector<BridgeValue>& args) override {
    calls_->push_back({method, args});
    if (method == throwOn_) throw std::runtime_error("boom");
    return answer_;
  }

 private:
  std::shared_ptr<std::vector<BridgeCall>> calls_;
  std::string throwOn_;
  BridgeValue answer_;
};

inline FormatBehaviour Instant(double fill = 1) {
  FormatBehaviour b;
  b.fill = fill;
  b.loadSeconds = 0;
  return b;
}

// Every network and format fills at once unless a test says otherwise.
inline SandboxConfig InstantConfig() {
  SandboxConfig c;
  for (auto f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Native}) c.defaults[f] = Instant();
  return c;
}

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EventManager::Instance().RemoveAllListeners();
    AndroidBridges::Reset();
    PreferenceStore::SetCurrent(PreferenceStore::InMemory());
    auto s = std::make_unique<ManualScheduler>();
    scheduler = s.get();
    sandbox = std::make_unique<AdSandbox>(InstantConfig(), std::move(s));
    sandbox->Core().SetPresenter(&presenter);
    InstallSandboxBridges(sandbox->CoreShare());
  }
  void TearDown() override {
    sandbox.reset();
    AndroidBridges::Reset();
  }

  void Frame() { engine.Step(1 / 60.0f); }
  // Runs SDK work and frames until neither has anything left.
  void Settle() {
    for (int i = 0; i < 50; ++i) {
      scheduler->RunAll();
      Frame();
      if (scheduler->Pending() == 0 && engine.Work().Empty()) return;
    }
    FAIL() << "adverts did not settle";
  }
  // Builds the managers with `settings`, starts them and lets the first loads complete.
  // A manager from an earlier call is removed first, so each call starts from its own settings.
  AdManager* StartManager(AdSettingsView settings = DefaultAdSettings()) {
    if (AdManager* old = AdManager::Instance()) engine.DestroyNow(&old->Object());
    if (NativeAdController* old = NativeAdController::Instance()) engine.DestroyNow(&old->Object());
    CreateAdManagers(engine, settings);
    Settle();
    manager = AdManager::Instance();
    return manager;
  }
  void Behave(const std::string& network, AdFormat format, FormatBehaviour b) { sandbox->Core().SetBehaviour(network, format, b); }
  int Loads(const std::string& network, AdFormat format) { return sandbox->Core().LoadCount(network, format); }
  GoogleAdNetwork& Google() { return *manager->googleAdNetwork; }
  IronSourceAdNetwork& Iron() { return *manager->ironSourceNetwork; }
  UnityAdNetwork& Unity() { return *manager->unityAdNetwork; }

  Engine engine;  // declared first: it outlives the sandbox, whose threads stop before it goes
  LogCapture log;
  HoldingPresenter presenter;
  ManualScheduler* scheduler = nullptr;
  std::unique_ptr<AdSandbox> sandbox;
  AdManager* manager = nullptr;
};

}  // namespace ws::adstest
