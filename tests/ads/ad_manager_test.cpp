// The ad manager: network order, the two switches, the rewarded fallback, the banner anchor,
// removing adverts for good, the log prefix, and surviving scene loads.
#include "AdsFixture.h"

#include "content/Content.h"
#include "foundation/MenuManager.h"
#include "content/PlayScene.h"
#include "remote/RemoteSettingsManager.h"

namespace ws::adstest {
namespace {

using adsview::AdNetwork;
using adsview::BannerAnchor;
using adsview::NativeAdNetworks;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class AdManagerTest : public AdsFixture {};

// Compares the adapters' names in order, so a wrong sequence fails as well as a wrong set.
TEST_F(AdManagerTest, NetworkOrderFollowsThePriorityListWithTheDefaultWhenEmpty) {
  struct Case {
    std::vector<AdNetwork> prioritys;
    std::vector<std::string> expected;  // nameNetwork of each entry of adNetworks
  };
  // An empty list gives the default three. A network listed twice is kept twice, and the cast
  // value 9 yields no entry without disturbing its neighbours.
  const Case cases[] = {
      {{}, {"Iron Source", "Google Ads", "Unity Ads"}},
      {{AdNetwork::Unity, AdNetwork::Admob}, {"Unity Ads", "Google Ads"}},
      {{AdNetwork::Admob, AdNetwork::Admob}, {"Google Ads", "Google Ads"}},
      {{AdNetwork::IronSource, static_cast<AdNetwork>(9), AdNetwork::Unity}, {"Iron Source", "Unity Ads"}},
  };
  for (const Case& c : cases) {
    AdManager* m = StartManager();
    m->Settings.prioritys = c.prioritys;
    // StartManager has already built adNetworks from the default settings, so the list must be
    // rebuilt before the changed order counts.
    m->PrecacheNetworkPriority();
    std::vector<std::string> names;
    for (auto& n : m->adNetworks) names.push_back(n->nameNetwork);
    EXPECT_EQ(names, c.expected) << c.expected.size();
  }
}

TEST_F(AdManagerTest, EmptyNativeOrderBecomesFacebookThenAdmob) {
  AdManager* m = StartManager();
  EXPECT_EQ(m->Settings.nativePrioritys, (std::vector<NativeAdNetworks>{NativeAdNetworks::Facebook, NativeAdNetworks::Admob}));
}

TEST_F(AdManagerTest, UnlistedIronSourceIsInitialisedButNeverAsked) {
  AdSettingsView s = DefaultAdSettings();
  s.prioritys = {AdNetwork::Unity, AdNetwork::Admob};
  // Both listed networks have nothing to fill with, which leaves ironSource as the one network
  // that could serve an interstitial.
  Behave(kSandboxUnity, AdFormat::Interstitial, Instant(0));
  Behave(kSandboxAdMob, AdFormat::Interstitial, Instant(0));
  StartManager(s);
  EXPECT_TRUE(sandbox->IronSource()->Initialised());
  // Shows that ironSource has an advert ready, so the refusal below comes from the order and not
  // from a lack of adverts.
  EXPECT_TRUE(sandbox->IronSource()->IsInterstitialReady());
  // Drops the start-up lines, so the check for "Iron" sees just what the two requests log.
  log.Clear();
  EXPECT_FALSE(manager->ShowInterstitialAd(true));
  // A banner from a listed network is allowed here; the check fails only if ShowBanner succeeds
  // and ironSource's banner is up.
  EXPECT_FALSE(manager->ShowBanner(kAnchorLowerCentre) && presenter.banners.count(kSandboxIronSource));
  EXPECT_FALSE(log.Contains("Iron"));
  EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(AdManagerTest, AMissingAdapterIsReportedAndTheOthersStillServe) {
  // With AdMob empty and the Unity adapter taken away below, the interstitial at the end has to
  // come from ironSource.
  Behave(kSandboxAdMob, AdFormat::Interstitial, Instant(0));
  // StartManager is not used because it settles before returning, which would leave no moment
  // between creation and start to remove the adapter.
  CreateAdManagers(engine, DefaultAdSettings());
  AdManager* m = AdManager::Instance();
  ASSERT_NE(m, nullptr);
  m->unityAdNetwork.Reset();  // as in a scene built without it
  Settle();
  EXPECT_TRUE(log.Contains("adapter is missing"));
  EXPECT_TRUE(m->ShowInterstitialAd(true));
}

TEST_F(AdManagerTest, AdmobListedTwiceIsAskedTwicePerRequest) {
  AdSettingsView s = DefaultAdSettings();
  s.prioritys = {AdNetwork::Admob, AdNetwork::Admob};
  StartManager(s);
  // Taken after start-up, so the loads made there don't enter the comparison.
  int before = Loads(kSandboxAdMob, AdFormat::Interstitial);
  EXPECT_FALSE(manager->ShowInterstitialAd(false));  // the static unit has an empty id: never loads
  // LoadCount rises by one for each listing, though no advert arrives; a list that merged
  // duplicates would give before + 1.
  EXPECT_EQ(Loads(kSandboxAdMob, AdFormat::Interstitial), before + 2);
}

TEST_F(AdManagerTest, SwitchesDecideWhichAdvertsAreRefused) {
  struct Case {
    bool remoteSwitch;
    int storedFlag;
    bool banner, interstitial, rewarded, native;
  };
  // The remote switch refuses all four formats whatever the stored flag says; the flag alone
  // spares rewarded videos.
  const Case cases[] = {
      {false, 0, true, true, true, true},
      {false, 1, false, false, true, false},  // bought "no adverts": rewarded videos still play
      {true, 0, false, false, false, false},
      {true, 1, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.remoteSwitch) + "/" + std::to_string(c.storedFlag));
    RemoteAdValues remote;
    remote.is_disable_for_release = c.remoteSwitch;
    remote.AdmobNatives.Set("default", "native-a");
    SetRemoteAdValuesStandIn(remote);
    PreferenceStore::Current().SetInt("disable_ads", c.storedFlag);
    AdManager* m = StartManager();
    EXPECT_EQ(m->IsDisableAds(false), !c.banner);
    EXPECT_EQ(m->ShowBanner(kAnchorLowerCentre), c.banner);
    EXPECT_EQ(m->ShowInterstitialAd(true), c.interstitial);
    // The presenter holds adverts open and Close takes the oldest, so this one must go before the
    // rewarded advert is shown and closed.
    if (c.interstitial) presenter.Close(AdOutcome::Finished);
    EXPECT_EQ(m->ShowRewardAd([](bool) {}), c.rewarded);
    if (c.rewarded) presenter.Close(AdOutcome::Finished);
    EXPECT_EQ(m->ShowNative(0.5f, 1, 0.8f, "default"), c.native);
    Settle();
  }
}

TEST_F(AdManagerTest, TheAdvertSwitchIsReadFromTheRunningRemoteSettings) {
  AdManager* m = StartManager();
  // The settings component is added after the manager has started, and the flag is flipped on it
  // without a restart. The changed answer shows that the manager looks the switch up when asked
  // and keeps no copy from its start.
  auto* remote = engine.CreateObject("RemoteSettingsManager")->AddComponent<RemoteSettingsManager>();
  EXPECT_FALSE(m->IsDisableAds(true));
  remote->GameCommonSettings.is_disable_for_release = true;  // as a load with the version rule sets it
  EXPECT_TRUE(m->IsDisableAds(true));
  EXPECT_FALSE(m->ShowRewardAd([](bool) {}));
}

TEST_F(AdManagerTest, AdvertSwitchStillHidesBannersButLeavesNativeAlone) {
  AdManager* m = StartManager();
  ASSERT_TRUE(m->ShowBanner(kAnchorLowerCentre));
  // Set by hand, with no native advert loaded: if HideNative reached the presenter it would clear
  // this flag, so the flag staying true shows that the call stopped earlier.
  presenter.nativeVisible = true;
  RemoteAdValues remote;
  remote.is_disable_for_release = true;
  // The switch goes on after the banner is up, so HideBanner is tried in a state where ShowBanner
  // would be refused.
  SetRemoteAdValuesStandIn(remote);
  m->HideBanner();
  EXPECT_TRUE(presenter.banners.empty());
  m->HideNative();
  EXPECT_TRUE(presenter.nativeVisible);
}

TEST_F(AdManagerTest, NoRewardedVideoFallsBackToAnInterstitialThatPaysOnlyOnceItHasShown) {
  enum class Outcome { Watched, ClosedEarly, ShowFails };
  struct Case {
    AdNetwork network;
    const char* sandboxName;
    Outcome outcome;
    bool paid;  // the value the callback gets, once
  };
  // Three outcomes for each of three networks. Closing early still pays, because the fallback pays
  // for having been shown; a failed show answers the callback with false.
  const Case cases[] = {
      {AdNetwork::IronSource, kSandboxIronSource, Outcome::Watched, true},
      {AdNetwork::IronSource, kSandboxIronSource, Outcome::ClosedEarly, true},
      {AdNetwork::IronSource, kSandboxIronSource, Outcome::ShowFails, false},
      {AdNetwork::Unity, kSandboxUnity, Outcome::Watched, true},
      {AdNetwork::Unity, kSandboxUnity, Outcome::ClosedEarly, true},
      {AdNetwork::Unity, kSandboxUnity, Outcome::ShowFails, false},
      {AdNetwork::Admob, kSandboxAdMob, Outcome::Watched, true},
      {AdNetwork::Admob, kSandboxAdMob, Outcome::ClosedEarly, true},
      {AdNetwork::Admob, kSandboxAdMob, Outcome::ShowFails, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sandboxName) + " " + std::to_string(static_cast<int>(c.outcome)));
    // Behaviours stay in the sandbox between rows, so all three networks are reset first;
    // otherwise an earlier row's showFails would carry over. The empty rewarded format is what
    // forces the fallback.
    for (const char* n : {kSandboxAdMob, kSandboxIronSource, kSandboxUnity}) {
      Behave(n, AdFormat::Rewarded, Instant(0));
      Behave(n, AdFormat::Interstitial, Instant());
    }
    FormatBehaviour interstitial = Instant();
    interstitial.showFails = c.outcome == Outcome::ShowFails;
    interstitial.showFailMessage = "Expired";
    // Has to follow the loop above, which would overwrite it with a plain Instant().
    Behave(c.sandboxName, AdFormat::Interstitial, interstitial);
    AdSettingsView s = DefaultAdSettings();
    // Listing one network keeps the others from stepping in with their own interstitial.
    s.prioritys = {c.network};
    AdManager* m = StartManager(s);
    int calls = 0;
    // Starts as the opposite of the expected answer, so a callback that does not run cannot pass
    // the check on value.
    bool value = !c.paid;
    // The request is accepted even in the rows where the show then fails; true here means that an
    // answer will come through the callback, not that it will pay.
    EXPECT_TRUE(m->ShowRewardAd([&](bool v) {
      ++calls;
      value = v;
    }));
    Settle();
    // A failed show leaves nothing open at the presenter, so there is nothing to close in those
    // rows.
    if (c.outcome != Outcome::ShowFails) {
      ASSERT_EQ(presenter.open.size(), 1u);
      EXPECT_EQ(presenter.open[0].ad.format, AdFormat::Interstitial);
      EXPECT_EQ(calls, 0) << "nothing is paid before the network reports the interstitial shown";
      presenter.Close(c.outcome == Outcome::Watched ? AdOutcome::Finished : AdOutcome::ClosedEarly);
      Settle();
    }
    EXPECT_TRUE(presenter.open.empty());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(value, c.paid);
    // A later plain interstitial on the same network pays nobody.
    if (m->ShowInterstitialAd(true)) {
      // In the ShowFails rows the request can be accepted and still leave no open advert, and
      // Close asserts that there is one.
      if (!presenter.open.empty()) presenter.Close(AdOutcome::Finished);
      Settle();
    }
    // The count is still 1, so the callback was let go after its one answer and the plain
    // interstitial did not reuse it.
    EXPECT_EQ(calls, 1);
  }
}

TEST_F(AdManagerTest, NothingToShowAnywhereNeverCallsTheRewardCallback) {
  for (const char* n : {kSandboxAdMob, kSandboxIronSource, kSandboxUnity}) {
    Behave(n, AdFormat::Rewarded, Instant(0));
    Behave(n, AdFormat::Interstitial, Instant(0));
  }
  AdManager* m = StartManager();
  int paid = 0;
  // Counts calls whatever their value, so 0 rules out even a false answer. A caller learns of this
  // case from the return value alone, unlike a failed show, which does call back.
  EXPECT_FALSE(m->ShowRewardAd([&](bool) { ++paid; }));
  Settle();
  EXPECT_EQ(paid, 0);
}

TEST_F(AdManagerTest, BeforeStartEveryRequestAnswersFalse) {
  // There is no Settle here: no frame runs, so Start has not been called when the requests are
  // made.
  CreateAdManagers(engine, DefaultAdSettings());  // awake, not started
  AdManager* m = AdManager::Instance();
  ASSERT_NE(m, nullptr);
  int paid = 0;
  EXPECT_FALSE(m->ShowBanner(kAnchorLowerCentre));
  EXPECT_FALSE(m->ShowInterstitialAd(true));
  EXPECT_FALSE(m->ShowRewardAd([&](bool) { ++paid; }));
  EXPECT_EQ(paid, 0);
}

TEST_F(AdManagerTest, BannerAnchorComesFromTheSettingsNotTheArgument) {
  struct Case {
    BannerAnchor anchor;
    int argument;
    BannerSpot expected;
  };
  // The last row tells the two sources apart: the argument says lower centre, the settings say
  // top, and top is expected.
  const Case cases[] = {
      {BannerAnchor::Bottom, 0, BannerSpot::Bottom},
      {BannerAnchor::Bottom, kAnchorLowerCentre, BannerSpot::Bottom},
      {BannerAnchor::Top, kAnchorLowerCentre, BannerSpot::Top},
  };
  for (const Case& c : cases) {
    // These literals also serve as keys into the presenter's banner map, so they must match the
    // names the sandbox reports.
    for (const char* first : {"ironSource", "AdMob"}) {
      AdSettingsView s = DefaultAdSettings();
      s.bannerAnchor = c.anchor;
      // The std::string makes this a comparison of text; two const char* would be compared by
      // address.
      s.prioritys = {first == std::string("AdMob") ? AdNetwork::Admob : AdNetwork::IronSource};
      AdManager* m = StartManager(s);
      EXPECT_EQ(m->GetBannerAnchor(), c.anchor == BannerAnchor::Top ? kAnchorUpperCentre : kAnchorLowerCentre);
      // Removes whatever an earlier pass left, so the count below can only come from this
      // ShowBanner.
      presenter.banners.clear();
      ASSERT_TRUE(m->ShowBanner(c.argument)) << first;
      ASSERT_EQ(presenter.banners.count(first), 1u) << first;
      EXPECT_EQ(presenter.banners[first], c.expected) << first << " argument " << c.argument;
      m->HideBanner();
    }
  }
}

TEST_F(AdManagerTest, HideBannerHidesEveryNetworksBanner) {
  AdManager* m = StartManager();
  // Planted straight in the presenter, without ShowBanner, so the manager has no shown banner to
  // go by and still has to clear both networks.
  presenter.banners = {{kSandboxAdMob, BannerSpot::Bottom}, {kSandboxIronSource, BannerSpot::Bottom}};
  m->HideBanner();
  EXPECT_TRUE(presenter.banners.empty());
  EXPECT_TRUE(log.Contains("[AdManager]===HideBanner"));
}

TEST_F(AdManagerTest, DisableAllAdsStoresTheFlagAndTellsTheHost) {
  struct Case {
    bool bridge, activity;
    const char* dataDir;  // where the host bridge records its calls; unwritable makes it throw
    std::vector<std::string> calls;
    std::string error;
  };
  // In order: the host is told, the bridge is missing, the activity is missing, and the bridge
  // throws. In the last row SetActivity is logged before its record fails, and DisableAds is not
  // reached.
  const Case cases[] = {
      {true, true, "", {"host bridge: SetActivity(desktop)", "host bridge: DisableAds()"}, ""},
      {false, true, "", {}, "[AdManager]===Java Obj is null"},
      {true, false, "", {}, "[AdManager]===Activity is null"},
      {true, true, "/nonexistent/wellspring", {"host bridge: SetActivity(desktop)"},
       "[AdManager]===DisableAdOnAndroid active fail: could not record SetActivity(desktop) in "
       "/nonexistent/wellspring/host-bridge.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // The host bridge's availability and folder are static and outlive the row, so both are set
    // each time.
    HostBridge::SetAvailableForTests(c.bridge, c.activity);
    HostBridge::SetDataDir(c.dataDir);
    // The row before left the flag at 1; without this reset the check after DisableAllAds would
    // prove nothing.
    PreferenceStore::Current().SetInt("disable_ads", 0);
    AdManager* m = StartManager();
    log.Clear();
    m->DisableAllAds();
    // Expected in all four rows: the purchase is stored even when the host cannot be told.
    EXPECT_EQ(PreferenceStore::Current().GetInt("disable_ads", 0), 1);
    std::vector<std::string> calls;
    bool error = false;
    for (auto& line : log.Lines()) {
      // rfind with position 0 matches only at the start of the line, so this picks out the
      // bridge's own lines, in the order they were logged.
      if (line.text.rfind("host bridge: ", 0) == 0) calls.push_back(line.text);
      error |= line.level == LogLevel::Error && line.text == c.error;
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(error, !c.error.empty());
  }
}

TEST_F(AdManagerTest, DisableAllAdsTakesDownTheBannerAndTheNativeAdvertOnScreen) {
  RemoteAdValues remote;
  remote.AdmobNatives.Set("default", "native-a");
  SetRemoteAdValuesStandIn(remote);
  AndroidBridges::SetCurrentActivity(std::make_shared<DesktopActivity>());
  auto calls = std::make_shared<std::vector<BridgeCall>>();
  // The factory makes a new recorder on each call, but they all share one list, so calls are
  // collected whichever instance receives them. The true answer is what the recorder returns for
  // each method.
  AndroidBridges::RegisterClass(kNativeAdBridgeClass, [calls] { return std::make_shared<RecordingBridge>(calls, "", BridgeValue{true}); });
  AdManager* m = StartManager();
  ASSERT_TRUE(m->ShowBanner(kAnchorLowerCentre));
  ASSERT_TRUE(m->ShowNative(0.5f, 1, 0.8f, "default"));
  m->DisableAllAds();
  EXPECT_TRUE(presenter.banners.empty());
  // Looks at the last call, so the hide must come after whatever ShowNative sent to the bridge.
  EXPECT_EQ(calls->back().method, "HideNativeAds");
  EXPECT_FALSE(m->ShowNative(0.5f, 1, 0.8f, "default"));
}

TEST_F(AdManagerTest, EveryLineOfTheManagerAndItsAdaptersCarriesThePrefix) {
  // The unfilled banner and the empty app id bring less usual lines into the log, so those are
  // checked for the prefix too.
  Behave(kSandboxAdMob, AdFormat::Banner, Instant(0));
  AdSettingsView s = DefaultAdSettings();
  s.googleAdData.appId = "";
  AdManager* m = StartManager(s);
  m->ShowBanner(kAnchorLowerCentre);
  m->ShowInterstitialAd(false);
  m->ShowRewardAd([](bool) {});
  presenter.Close(AdOutcome::Finished);
  m->HideBanner();
  Settle();
  // Keeps the loop below from passing on a log that is nearly empty.
  ASSERT_GT(log.Lines().size(), 10u);
  for (const LogLine& line : log.Lines()) {
    if (line.text.rfind("[ZET-NativeAds]", 0) == 0 || line.text.rfind("Native ads id", 0) == 0) continue;  // the native controller's own lines
    EXPECT_EQ(line.text.rfind("[AdManager]===", 0), 0u) << line.text;
  }
}

TEST_F(AdManagerTest, KeepsTheLastNativeAssetsAnnouncedOnTheBus) {
  AdManager* m = StartManager();
  NativeAdAssets data;
  data.textTitle = "Lantern Post";
  data.imageAds = {Sprites::Solid()};
  // The event is raised by hand, with no network involved, and the manager's copy is then compared
  // by value with what was sent.
  EventManager::Instance().TriggerEvent(ws::OnNativeAdLoaded(data));
  EXPECT_EQ(m->NativeAdAssets, data);
}

TEST_F(AdManagerTest, LivesInTheFirstSceneAndSurvivesTheSwitchToThePlayScene) {
  RegisterContent(engine);
  engine.LoadScene(FirstSceneName());
  Settle();
  AdManager* first = AdManager::Instance();
  ASSERT_NE(first, nullptr);
  // Refs turn false when their object is destroyed, so after the switch they show survival where a
  // raw pointer could not be tested.
  Ref<AdManager> firstRef(first);
  Ref<GoogleAdNetwork> google = first->googleAdNetwork;

  // 600 frames of 1/60 s allow ten seconds of game time; if the scene does not change, the assert
  // below fails instead of the loop running on.
  for (int i = 0; i < 600 && engine.ActiveSceneName() != kPlaySceneName; ++i) Frame();  // the first scene moves on by itself
  ASSERT_EQ(engine.ActiveSceneName(), kPlaySceneName);
  Settle();
  EXPECT_TRUE(firstRef);
  EXPECT_TRUE(google);
  EXPECT_EQ(AdManager::Instance(), first);
  EXPECT_EQ(first->adNetworks.size(), 3u);
  EXPECT_TRUE(first->ShowInterstitialAd(true));  // still serving, across the load
  presenter.Close(AdOutcome::Finished);

  engine.LoadScene(FirstSceneName());  // a second copy of the managers comes up and removes itself
  Settle();
  EXPECT_EQ(engine.FindObjectsOfType<AdManager>().size(), 1u);
  EXPECT_EQ(engine.FindObjectsOfType<IronSourceAdNetwork>().size(), 1u);
  EXPECT_EQ(engine.FindObjectsOfType<NativeAdController>().size(), 1u);
  EXPECT_EQ(AdManager::Instance(), first);
  // The live ironSource adapter still hears its SDK: a reward reaches the caller.
  int paid = 0;
  // With ironSource listed alone, the reward can come from no other adapter. If the second copy's
  // removal had unhooked the live adapter from its SDK, the callback would not be reached.
  first->Settings.prioritys = {AdNetwork::IronSource};
  first->PrecacheNetworkPriority();
  // A true answer adds 1 and a false one adds 0, so the final 1 means one paying answer.
  ASSERT_TRUE(first->ShowRewardAd([&](bool v) { paid += v; }));
  presenter.Close(AdOutcome::Finished);
  Settle();
  EXPECT_EQ(paid, 1);
}

}  // namespace
}  // namespace ws::adstest

namespace ws::adstest {
namespace {

// An empty dialog: SimpleMenu, given the type itself, supplies the static Show and Hide used
// below.
struct PopupOverAdverts : SimpleMenu<PopupOverAdverts> {};

TEST_F(AdManagerTest, OpeningAndClosingADialogHidesTheBanner) {
  AdManager* m = StartManager();
  engine.RegisterTemplate("PopupOverAdverts", [](SceneObject& root) {
    root.AddComponent<Canvas>();
    root.AddComponent<PopupOverAdverts>();
  }, std::type_index(typeid(PopupOverAdverts)));
  auto* menus = engine.CreateObject("Menus")->AddComponent<MenuManager>();
  // The name must be the one registered above, since that is how the menu manager and the template
  // are tied together.
  menus->dialogTemplates = {"PopupOverAdverts"};
  ASSERT_TRUE(m->ShowBanner(kAnchorLowerCentre));
  ASSERT_FALSE(presenter.banners.empty());
  PopupOverAdverts::Show();
  EXPECT_TRUE(presenter.banners.empty());
  // Shown again while the dialog is open; without this the last check would pass on the banner
  // that opening had already hidden.
  ASSERT_TRUE(m->ShowBanner(kAnchorLowerCentre));
  PopupOverAdverts::Hide();
  EXPECT_TRUE(presenter.banners.empty());
}

}  // namespace
}  // namespace ws::adstest
