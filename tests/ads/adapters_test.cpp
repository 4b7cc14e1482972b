// The three network adapters against the scripted sandbox: log lines, reload rules, banner
// placement and the reward paths.
#include "AdsFixture.h"

namespace ws::adstest {
namespace {

using adsview::AdNetwork;

// Tests set the sandbox's behaviour where they need to, start the manager with a chosen network
// order, then ask an adapter or the manager for an advert. Results are read from the log, from
// what the presenter holds on screen, and from the sandbox's count of load requests. Starting the
// manager already requests adverts, so behaviour that should affect the first load is set before
// the start, and load counts are compared with a baseline taken afterwards. Closing an advert on
// the presenter only begins the ending; Settle() lets the callbacks and reloads that follow
// arrive.
class AdaptersTest : public AdsFixture {
 protected:
  // Matches the whole text at whatever level, anywhere since the last log.Clear(). A line left by
  // an earlier step counts too, so tests that expect a line to be absent clear the log first.
  bool HasLine(const std::string& text) {
    for (auto& l : log.Lines())
      if (l.text == text) return true;
    return false;
  }
  // Replaces only the network order; everything else stays at the default settings. An adapter
  // refused by the first network can fall back only if the order names a second one.
  AdManager* StartWith(std::vector<AdNetwork> order) {
    AdSettingsView s = DefaultAdSettings();
    s.prioritys = std::move(order);
    return StartManager(s);
  }
};

TEST_F(AdaptersTest, AdmobInitWithAndWithoutAppId) {
  for (std::string appId : {"", "ws-app"}) {
    AdSettingsView s = DefaultAdSettings();
    s.googleAdData.appId = appId;
    // The refusal line is required or forbidden by appId.empty(), so a line left from one pass
    // would spoil the next.
    log.Clear();
    StartManager(s);
    EXPECT_EQ(Google().nameNetwork, appId.empty() ? "" : "Google Ads");
    EXPECT_EQ(HasLine("[AdManager]===[Admob] App id is null, not init!"), appId.empty());
  }
}

TEST_F(AdaptersTest, AdmobLoadedBannerIsHiddenAtOnceAndShownLaterWithoutANewRequest) {
  StartWith({AdNetwork::Admob});
  EXPECT_TRUE(Google().isBannerLoaded);
  EXPECT_TRUE(HasLine("[AdManager]===[Admob] Admob: Success to load banner ad"));
  EXPECT_TRUE(HasLine("[AdManager]===[Admob] Admob: Hide Banner Success!"));
  // count() rather than operator[], which would insert an entry for the network and make a hidden
  // banner look present.
  EXPECT_EQ(presenter.banners.count(kSandboxAdMob), 0u);
  int loads = Loads(kSandboxAdMob, AdFormat::Banner);
  struct Case {
    int anchor;
    BannerSpot spot;
  };
  // Anchors run in rows of three, top to bottom: 2 / 3 = 0 is the top row, 4 / 3 = 1 the centre, 7
  // / 3 = 2 the bottom. Values outside 0 to 8 must also end at the bottom. Division alone would
  // not do that for -1, since -1 / 3 truncates to 0, the top row.
  for (Case c : {Case{0, BannerSpot::Top}, Case{2, BannerSpot::Top}, Case{3, BannerSpot::Centre}, Case{4, BannerSpot::Centre},
                 Case{6, BannerSpot::Bottom}, Case{7, BannerSpot::Bottom}, Case{9, BannerSpot::Bottom}, Case{-1, BannerSpot::Bottom}}) {
    ASSERT_TRUE(Google().ShowBanner(c.anchor));
    EXPECT_EQ(presenter.banners[kSandboxAdMob], c.spot) << c.anchor;
  }
  // Eight shows later the count still equals the baseline: the banner loaded at start is reused.
  EXPECT_EQ(Loads(kSandboxAdMob, AdFormat::Banner), loads);
}

TEST_F(AdaptersTest, AdmobBannerThatNeverLoadedIsRequestedAgainOnEachShow) {
  // Set before the start, because the start sends the first banner request and that one has to
  // fail too.
  Behave(kSandboxAdMob, AdFormat::Banner, Instant(0));
  StartWith({AdNetwork::Admob});
  EXPECT_TRUE(log.Contains("[AdManager]===[Admob] Admob: Fail to load banner ad - No fill"));
  int loads = Loads(kSandboxAdMob, AdFormat::Banner);
  EXPECT_FALSE(Google().ShowBanner(kAnchorLowerCentre));
  EXPECT_FALSE(Google().ShowBanner(kAnchorLowerCentre));
  // Each refused show sends one request of its own, so two shows give loads + 2.
  EXPECT_EQ(Loads(kSandboxAdMob, AdFormat::Banner), loads + 2);
  Behave(kSandboxAdMob, AdFormat::Banner, Instant(1));
  Settle();
  EXPECT_TRUE(Google().ShowBanner(kAnchorLowerCentre));
}

TEST_F(AdaptersTest, AdmobStaticInterstitialWithEmptyIdIsRerequestedOnEveryAsk) {
  // ironSource stands second so that the manager has somewhere to go once AdMob refuses.
  StartWith({AdNetwork::Admob, AdNetwork::IronSource});
  EXPECT_TRUE(HasLine("[AdManager]===[Admob] Google Ads: OnInterstitialAdLoadFail: Ad unit id is empty"));
  int loads = Loads(kSandboxAdMob, AdFormat::Interstitial);
  EXPECT_FALSE(Google().ShowInterstitial(false));
  // The request is counted even though the unit has no id to load with.
  EXPECT_EQ(Loads(kSandboxAdMob, AdFormat::Interstitial), loads + 1);
  log.Clear();
  EXPECT_TRUE(manager->ShowInterstitialAd(false));  // the manager moves on to ironSource
  EXPECT_TRUE(HasLine("[AdManager]===ShowInterstitialAd - Iron Source"));
}

TEST_F(AdaptersTest, AdmobInterstitialCloseRequestsEveryUnit) {
  StartWith({AdNetwork::Admob});
  ASSERT_TRUE(Google().ShowInterstitial(true));
  // The argument true picked the video unit; the presenter records which kind was opened.
  EXPECT_TRUE(presenter.open.back().ad.video);
  int loads = Loads(kSandboxAdMob, AdFormat::Interstitial);
  presenter.Close(AdOutcome::Finished);
  Settle();
  EXPECT_TRUE(HasLine("[AdManager]===[Admob] Google Ads: Interstital ad closed, request new ad"));
  // Only the video was shown, yet both units are requested again, and the static one counts
  // although its id is empty in these settings.
  EXPECT_EQ(Loads(kSandboxAdMob, AdFormat::Interstitial), loads + 2);  // video and static
  EXPECT_TRUE(Google().ShowInterstitial(true));
}

TEST_F(AdaptersTest, AdmobRewardedPaysOnlyWhenEarnedAndReloadsAfterEveryClose) {
  struct Case {
    AdOutcome outcome;
    int paid;
  };
  for (Case c : {Case{AdOutcome::Finished, 1}, Case{AdOutcome::ClosedEarly, 0}}) {
    StartWith({AdNetwork::Admob});
    int paid = 0;
    // A false report would add 100, so the expected 0 for an early close proves that the callback
    // was not called at all, not merely that it was told false. A double payment would show as 2.
    ASSERT_TRUE(Google().ShowReward([&](bool v) { paid += v ? 1 : 100; }));
    int loads = Loads(kSandboxAdMob, AdFormat::Rewarded);
    presenter.Close(c.outcome);
    Settle();
    EXPECT_EQ(paid, c.paid);
    EXPECT_EQ(Loads(kSandboxAdMob, AdFormat::Rewarded), loads + 1);
    EXPECT_TRUE(HasLine("[AdManager]===[Admob] Google Ads: Reward ad closed, request new ad"));
    EXPECT_EQ(HasLine("[AdManager]===[Admob] Google Ads: Completed reward video!"), c.paid == 1);
    // The early close expects no "Completed" line, so the one from the finished pass has to go.
    log.Clear();
  }
}

TEST_F(AdaptersTest, AdmobRewardedNotLoadedRequestsAndAnswersFalse) {
  Behave(kSandboxAdMob, AdFormat::Rewarded, Instant(0));
  StartWith({AdNetwork::Admob});
  EXPECT_TRUE(log.Contains("[AdManager]===[Admob] Google Ads fail to load reward video: No fill"));
  int loads = Loads(kSandboxAdMob, AdFormat::Rewarded);
  EXPECT_FALSE(Google().ShowReward([](bool) {}));
  EXPECT_EQ(Loads(kSandboxAdMob, AdFormat::Rewarded), loads + 1);
  // A refused show does not keep the callback, so a later advert cannot pay for this one. The
  // ironSource adapter differs, as its own reward test shows.
  EXPECT_EQ(Google().onCompleteReward, nullptr);
}

TEST_F(AdaptersTest, AdmobRewardBeforeItsUnitExistsLogsAnError) {
  CreateAdManagers(engine, DefaultAdSettings());  // not started: no unit yet
  GoogleAdNetwork* g = AdManager::Instance()->googleAdNetwork.Get();
  EXPECT_FALSE(g->ShowReward([](bool) {}));
  bool found = false;
  // Walks the lines by hand because HasLine ignores the level, and here the line has to be an
  // error.
  for (auto& l : log.Lines())
    found |= l.level == LogLevel::Error && l.text == "[AdManager]===Google Ads: Admob Unit Reward id null! Creating new one....";
  EXPECT_TRUE(found);
}

TEST_F(AdaptersTest, IronSourceInterstitialServesWhateverIsReadyAndReloads) {
  StartWith({AdNetwork::IronSource});
  EXPECT_EQ(sandbox->IronSource()->AdUnits(), (std::vector<std::string>{"rewardedvideo", "interstitial", "offerwall", "banner"}));
  EXPECT_EQ(sandbox->IronSource()->AppKey(), "ws-iron-0001");
  EXPECT_TRUE(HasLine("[AdManager]===Iron Interstitial try to load!"));
  EXPECT_TRUE(HasLine("[AdManager]===Iron Interstitial Ready!"));
  ASSERT_TRUE(Iron().ShowInterstitial(false));
  // Taken after the first show, so the two steps below add exactly one each: the refused ask, then
  // the close.
  int loads = Loads(kSandboxIronSource, AdFormat::Interstitial);
  // The argument differs from the first ask, yet both draw on the same single advert. Unlike
  // AdMob, there is no separate video unit to fall back on.
  EXPECT_FALSE(Iron().ShowInterstitial(true));  // the one ready is on screen
  EXPECT_TRUE(HasLine("[AdManager]===Iron Interstitial is not ready!"));
  EXPECT_EQ(Loads(kSandboxIronSource, AdFormat::Interstitial), loads + 1);
  presenter.Close(AdOutcome::Finished);
  Settle();
  EXPECT_EQ(Loads(kSandboxIronSource, AdFormat::Interstitial), loads + 2);  // and after the close
}

TEST_F(AdaptersTest, IronSourceFailuresAreLoggedWithTheSdkDescription) {
  FormatBehaviour showFails = Instant();
  // The load still succeeds and only the show fails. ShowInterstitial therefore returns true
  // below, and the failure is logged once Settle() has run.
  showFails.showFails = true;
  showFails.showFailMessage = "Expired";
  Behave(kSandboxIronSource, AdFormat::Interstitial, showFails);
  Behave(kSandboxIronSource, AdFormat::Banner, Instant(0));
  StartWith({AdNetwork::IronSource});
  EXPECT_TRUE(HasLine("[AdManager]===Iron Banner Load Fail: No fill"));
  ASSERT_TRUE(Iron().ShowInterstitial(false));
  Settle();
  EXPECT_TRUE(HasLine("[AdManager]===Iron Interstitial Show Fail: Expired"));

  FormatBehaviour noFill = Instant(0);
  noFill.failMessage = "Timeout";
  Behave(kSandboxIronSource, AdFormat::Interstitial, noFill);
  Iron().ShowInterstitial(false);
  Settle();
  EXPECT_TRUE(HasLine("[AdManager]===Iron Interstitial Load Fail: Timeout"));
}

TEST_F(AdaptersTest, IronSourceBannerLoadsAtTheManagersAnchorAndHidesAtOnce) {
  for (auto anchor : {adsview::BannerAnchor::Top, adsview::BannerAnchor::Bottom}) {
    AdSettingsView s = DefaultAdSettings();
    s.bannerAnchor = anchor;
    s.prioritys = {AdNetwork::IronSource};
    StartManager(s);
    EXPECT_TRUE(Iron().isBannerLoaded);
    EXPECT_TRUE(HasLine("[AdManager]===Iron Banner Ready!"));
    EXPECT_EQ(presenter.banners.count(kSandboxIronSource), 0u);
    // Anchor 4 puts an AdMob banner in the centre; here the expected spot follows s.bannerAnchor
    // alone.
    ASSERT_TRUE(Iron().ShowBanner(4));  // the argument does not move an ironSource banner
    EXPECT_EQ(presenter.banners[kSandboxIronSource],
              anchor == adsview::BannerAnchor::Top ? BannerSpot::Top : BannerSpot::Bottom);
    // The presenter outlives the restart, so the banner is taken down for the next pass, which
    // again expects none straight after the start.
    Iron().HideBanner();
  }
}

TEST_F(AdaptersTest, IronSourceRewardCallbackIsReplacedEvenWhenNoVideoIsAvailable) {
  StartWith({AdNetwork::IronSource});
  int paidA = 0, paidB = 0;
  ASSERT_TRUE(Iron().ShowReward([&](bool) { ++paidA; }));
  // Returns false but has already stored the new callback. When the first video finishes, it is B
  // that gets paid and A hears nothing.
  EXPECT_FALSE(Iron().ShowReward([&](bool) { ++paidB; }));  // the video is on screen
  EXPECT_TRUE(HasLine("[AdManager]===Iron Reward is not available!"));
  presenter.Close(AdOutcome::Finished);
  Settle();
  EXPECT_EQ(paidA, 0);
  EXPECT_EQ(paidB, 1);
}

TEST_F(AdaptersTest, IronSourceRewardShowFailureIsOnlyLogged) {
  FormatBehaviour fails = Instant();
  fails.showFails = true;
  fails.showFailMessage = "Video not ready";
  Behave(kSandboxIronSource, AdFormat::Rewarded, fails);
  StartWith({AdNetwork::IronSource});
  int calls = 0;
  // True means only that the show was asked for. The later failure reports neither true nor false,
  // so a caller waiting on the callback gets no answer; calls would count either value.
  ASSERT_TRUE(Iron().ShowReward([&](bool) { ++calls; }));
  Settle();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(HasLine("[AdManager]===Iron Reward Show Fail: Video not ready"));
}

TEST_F(AdaptersTest, UnityRewardResults) {
  struct Case {
    bool showFails;
    AdOutcome outcome;
    std::vector<bool> reported;
    std::string line;
  };
  // The three endings differ in what the caller hears: a finished video reports true, a failed
  // show reports false, and a skip reports nothing. A list of reports keeps silence apart from a
  // false, which a plain counter would blur.
  const Case cases[] = {
      {false, AdOutcome::Finished, {true}, "[AdManager]===Unity Video Ad played done!"},
      {true, AdOutcome::Finished, {false}, "[AdManager]===The ad failed to be shown."},
      {false, AdOutcome::ClosedEarly, {}, "[AdManager]===The ad was skipped before reaching the end."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FormatBehaviour b = Instant();
    b.showFails = c.showFails;
    Behave(kSandboxUnity, AdFormat::Rewarded, b);
    StartWith({AdNetwork::Unity});
    log.Clear();
    std::vector<bool> reported;
    ASSERT_TRUE(Unity().ShowReward([&](bool v) { reported.push_back(v); }));
    // Checked before Settle(), and expected in the failing case too: the line records the ask, not
    // the result.
    EXPECT_TRUE(HasLine("[AdManager]===UnityAds: Reward ads showed success!"));
    // A failed show ends without a close, so the outcome in that row is not used.
    if (!c.showFails) presenter.Close(c.outcome);
    Settle();
    EXPECT_EQ(reported, c.reported);
    EXPECT_TRUE(HasLine(c.line));
    EXPECT_EQ(Unity().onCompleteReward != nullptr, c.reported.empty());  // a skip leaves it stored
  }
}

TEST_F(AdaptersTest, UnitySkippedCallbackIsReplacedByTheNextShow) {
  StartWith({AdNetwork::Unity});
  int paidA = 0, paidB = 0;
  ASSERT_TRUE(Unity().ShowReward([&](bool) { ++paidA; }));
  presenter.Close(AdOutcome::ClosedEarly);
  Settle();
  // The skip left A stored. This show overwrites it, so the finished video pays B once and A is
  // not paid late.
  ASSERT_TRUE(Unity().ShowReward([&](bool) { ++paidB; }));
  presenter.Close(AdOutcome::Finished);
  Settle();
  EXPECT_EQ(paidA, 0);
  EXPECT_EQ(paidB, 1);
}

TEST_F(AdaptersTest, UnityInterstitialPlacementsAndNoBanner) {
  StartWith({AdNetwork::Unity, AdNetwork::Admob});
  EXPECT_FALSE(sandbox->Unity()->TestMode());
  EXPECT_EQ(Unity().nameNetwork, "Unity Ads");
  ASSERT_TRUE(Unity().ShowInterstitial(false));
  EXPECT_FALSE(presenter.open.back().ad.video);
  EXPECT_TRUE(HasLine("[AdManager]===UnityAds: ShowInterstitialAd"));
  presenter.Close(AdOutcome::Finished);
  // No Settle() since the last close: the video placement was loaded separately from the static
  // one just used.
  ASSERT_TRUE(Unity().ShowInterstitial(true));
  EXPECT_TRUE(presenter.open.back().ad.video);
  presenter.Close(AdOutcome::Finished);
  EXPECT_FALSE(Unity().ShowBanner(kAnchorLowerCentre));
  EXPECT_TRUE(manager->ShowBanner(kAnchorLowerCentre));  // falls through to AdMob
  EXPECT_EQ(presenter.banners.count(kSandboxAdMob), 1u);
  // Both placements have now been shown, so loads answered from here on come back empty and the
  // next ask is refused.
  Behave(kSandboxUnity, AdFormat::Interstitial, Instant(0));
  Settle();
  EXPECT_FALSE(Unity().ShowInterstitial(true));
  EXPECT_TRUE(HasLine("[AdManager]===UnityAds: Interstitial ads not ready"));
}

TEST_F(AdaptersTest, ARepeatedRewardReportPaysOnce) {
  for (auto [name, network] : {std::pair{kSandboxAdMob, AdNetwork::Admob}, std::pair{kSandboxIronSource, AdNetwork::IronSource},
                               std::pair{kSandboxUnity, AdNetwork::Unity}}) {
    FormatBehaviour b = Instant();
    // The sandbox reports the same reward more than once, which the payment has to survive on
    // every network.
    b.repeatsReward = true;
    Behave(name, AdFormat::Rewarded, b);
    StartWith({network});
    int paid = 0;
    ASSERT_TRUE(manager->ShowRewardAd([&](bool v) { paid += v; })) << name;
    presenter.Close(AdOutcome::Finished);
    // Runs the SDK's side only. Nothing may be paid yet, because the callback has to wait for the
    // work queue that Settle() drains; a second payment would then leave paid at 2.
    scheduler->RunAll();
    EXPECT_EQ(paid, 0) << name << ": paid on the SDK's call, not from the work queue";
    Settle();
    EXPECT_EQ(paid, 1) << name;
  }
}

}  // namespace
}  // namespace ws::adstest
