// The native-ad controller against a recording bridge: preloading once, colours, placement
// lookup with its "default" fallback, the ad manager's native order, and a missing bridge.
#include "AdsFixture.h"

namespace ws::adstest {
namespace {

// Records calls; "ShowNativeAds" answers true only for the unit ids in `filled`.
class NativeRecorder : public AndroidObject {
 public:
  // Kept in call order, so a test can check the sequence as well as the arguments. Tests clear it
  // after start-up to look only at what they trigger themselves.
  std::vector<BridgeCall> calls;
  std::set<std::string> filled;
  std::string ClassName() const override { return kNativeAdBridgeClass; }
  // The call is recorded before it is answered, so a refused show request still appears in the
  // list.
  BridgeValue Call(const std::string& method, const std::vector<BridgeValue>& args) override {
    calls.push_back({method, args});
    // The first argument is the unit id. An id not in the set, the empty one included, answers
    // false, which sends the ad manager on to its next network.
    if (method == "ShowNativeAds") return filled.count(std::get<std::string>(args[0])) > 0;
    return {};
  }
  std::vector<std::string> Methods() const {
    std::vector<std::string> out;
    for (auto& c : calls) out.push_back(c.method);
    return out;
  }
};

class NativeTest : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    // Reset drops both the activity and the registered classes, so it has to come before the two
    // are set up below.
    AndroidBridges::Reset();
    activity = std::make_shared<DesktopActivity>();
    AndroidBridges::SetCurrentActivity(activity);
    recorder = std::make_shared<NativeRecorder>();
    // The factory returns the one shared recorder each time, so the test sees every call however
    // often the class is looked up.
    AndroidBridges::RegisterClass(kNativeAdBridgeClass, [r = recorder] { return r; });
  }
  // Builds a fresh set of remote values, so each call replaces the groups of the one before. It
  // has to run before StartManager, which preloads from them.
  void UseGroups(std::vector<std::pair<std::string, std::string>> facebook,
                 std::vector<std::pair<std::string, std::string>> admob) {
    RemoteAdValues remote;
    for (auto& [k, v] : facebook) remote.FacebookNatives.Set(k, v);
    for (auto& [k, v] : admob) remote.AdmobNatives.Set(k, v);
    SetRemoteAdValuesStandIn(remote);
  }
  NativeAdController* Controller() { return NativeAdController::Instance(); }
  // Matches the whole text, not a part of it, so the tag and the level count too.
  bool HasLine(LogLevel level, const std::string& text) {
    for (auto& l : log.Lines())
      if (l.level == level && l.text == text) return true;
    return false;
  }

  std::shared_ptr<DesktopActivity> activity;
  std::shared_ptr<NativeRecorder> recorder;
};

TEST_F(NativeTest, PreloadsEveryPlacementOnceFacebookFirstAndSendsTheColours) {
  // Three placements but only two loads: "shop" has an empty id, so it is logged and never reaches
  // the bridge.
  UseGroups({{"default", "fb-1"}, {"shop", ""}}, {{"default", "am-1"}});
  StartManager();
  ASSERT_EQ(recorder->Methods(),
            (std::vector<std::string>{"LoadNativeAds", "LoadNativeAds", "SetColorCodeTitle", "SetColorCodeBody"}));
  // The load arguments are activity, unit id, network (1 for Facebook, 0 for AdMob) and placement
  // name. This is a reference into the call list, so it must not be used after the clear below.
  const auto& fb = recorder->calls[0].args;
  EXPECT_EQ(std::get<AndroidObjectPtr>(fb[0]), activity);
  EXPECT_EQ(std::get<std::string>(fb[1]), "fb-1");
  EXPECT_EQ(std::get<int32_t>(fb[2]), 1);
  EXPECT_EQ(std::get<std::string>(fb[3]), "default");
  EXPECT_EQ(std::get<std::string>(recorder->calls[1].args[1]), "am-1");
  EXPECT_EQ(std::get<int32_t>(recorder->calls[1].args[2]), 0);
  EXPECT_TRUE(HasLine(LogLevel::Info, "[ZET-NativeAds] Load Facebook natives"));
  EXPECT_TRUE(HasLine(LogLevel::Info, "[ZET-NativeAds] Load placement: shop"));
  EXPECT_TRUE(HasLine(LogLevel::Info, "Native ads id is null, disabled!"));  // untagged

  recorder->calls.clear();
  Controller()->PreLoadNativeAds(Controller()->facebookNatives, Controller()->admobNatives);
  EXPECT_TRUE(recorder->calls.empty());  // once per run
}

// Settings that name no placements (the built-in defaults) leave the ad manager's own, said in
// one line, so the "default" card can show and no lookup fails; named ones replace them whole.
TEST_F(NativeTest, WithNoPlacementsInTheSettingsTheGamesOwnArePreloaded) {
  UseGroups({}, {});
  // Both groups are emptied before being filled, so no built-in placement mixes in: one Facebook
  // and two AdMob ids give exactly three loads.
  AdSettingsView settings = DefaultAdSettings();
  settings.FacebookNatives = {};
  settings.FacebookNatives.Set("default", "own-fb");
  settings.AdmobNatives = {};
  settings.AdmobNatives.Set("default", "own-am");
  settings.AdmobNatives.Set("shop", "own-shop");
  // Only the AdMob unit fills, so the show below can succeed only through it.
  recorder->filled = {"own-am"};
  AdManager* m = StartManager(settings);
  ASSERT_EQ(recorder->Methods(), (std::vector<std::string>{"LoadNativeAds", "LoadNativeAds", "LoadNativeAds",
                                                           "SetColorCodeTitle", "SetColorCodeBody"}));
  EXPECT_EQ(std::get<std::string>(recorder->calls[0].args[1]), "own-fb");
  EXPECT_EQ(std::get<std::string>(recorder->calls[1].args[1]), "own-am");
  EXPECT_TRUE(HasLine(LogLevel::Info,
                      "[ZET-NativeAds] the remote settings name no native placements; using the game's own (default, shop)"));
  EXPECT_TRUE(m->ShowNative(0.5f, 0.99f, 0.9f, "default"));
  // A lookup that misses its key logs an error, so a log without errors shows that both networks
  // found their "default".
  for (auto& l : log.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;

  // One remote AdMob placement is enough to push out all three of the game's own, the Facebook one
  // included: one load instead of three. It also shows that a newly started manager preloads
  // again.
  UseGroups({}, {{"default", "remote-1"}});
  recorder->calls.clear();
  StartManager(settings);
  ASSERT_EQ(recorder->Methods(), (std::vector<std::string>{"LoadNativeAds", "SetColorCodeTitle", "SetColorCodeBody"}));
  EXPECT_EQ(std::get<std::string>(recorder->calls[0].args[1]), "remote-1");
}

TEST_F(NativeTest, ColoursAreSentAsUpperCaseHex) {
  struct Case {
    Color colour;
    const char* code;
  };
  // The second case keeps its leading zero; the third shows that alpha is left out, so
  // half-transparent white is still six digits.
  for (Case c : {Case{Color::Rgb(0xff0000), "#FF0000"}, Case{Color::Rgb(0x0a1b2c), "#0A1B2C"}, Case{Color{1, 1, 1, 0.5f}, "#FFFFFF"}})
    EXPECT_EQ(NativeAdController::ColourCode(c.colour), c.code);
  StartManager();
  // Start-up has already sent both colours; without this clear the count of one below would fail.
  recorder->calls.clear();
  Controller()->colorCodeTitle = Color::Rgb(0xff0000);
  Controller()->SetColorTitle();
  ASSERT_EQ(recorder->calls.size(), 1u);
  EXPECT_EQ(recorder->calls[0].method, "SetColorCodeTitle");
  EXPECT_EQ(std::get<std::string>(recorder->calls[0].args[0]), "#FF0000");
}

TEST_F(NativeTest, DefaultRequestTriesFacebookWithAnEmptyIdThenAdmob) {
  UseGroups({}, {{"default", "A"}});
  recorder->filled = {"A"};
  AdManager* m = StartManager();
  recorder->calls.clear();
  // Cleared so that the missing-key error found below comes from the show request, not from
  // start-up.
  log.Clear();
  EXPECT_TRUE(m->ShowNative(0.5f, 0.99f, 0.9f, "default"));
  ASSERT_EQ(recorder->Methods(), (std::vector<std::string>{"ShowNativeAds", "ShowNativeAds"}));
  // The show arguments are unit id, activity, the three numbers in the order given to ShowNative,
  // and the network. Facebook has no placements here, so its lookup gives an empty id, which is
  // still sent and refused before AdMob is asked.
  const auto& first = recorder->calls[0].args;
  EXPECT_EQ(std::get<std::string>(first[0]), "");
  EXPECT_EQ(std::get<AndroidObjectPtr>(first[1]), activity);
  EXPECT_EQ(std::get<float>(first[2]), 0.5f);
  EXPECT_EQ(std::get<float>(first[3]), 0.99f);
  EXPECT_EQ(std::get<float>(first[4]), 0.9f);
  EXPECT_EQ(std::get<int32_t>(first[5]), 1);
  EXPECT_TRUE(HasLine(LogLevel::Error, "[ZET-NativeAds] Key not found with name, return default: default"));
  EXPECT_EQ(std::get<std::string>(recorder->calls[1].args[0]), "A");
  EXPECT_EQ(std::get<int32_t>(recorder->calls[1].args[5]), 0);
}

TEST_F(NativeTest, UnknownPlacementFallsBackToDefault) {
  UseGroups({}, {{"shop", "S"}, {"default", "D"}});
  StartManager();
  EXPECT_EQ(Controller()->GetAdUnitIdByName("shop", 0), "S");
  // "welcome" is in neither group. AdMob (0) answers with its "default", D; Facebook (1) has no
  // "default" either, so the result is empty.
  EXPECT_EQ(Controller()->GetAdUnitIdByName("welcome", 0), "D");
  EXPECT_EQ(Controller()->GetAdUnitIdByName("welcome", 1), "");
  Controller()->HidePanelNativeAd();
  EXPECT_EQ(recorder->calls.back().method, "HideNativeAds");
}

TEST_F(NativeTest, WithoutBridgeOrActivityEveryOperationIsANoOp) {
  struct Case {
    bool bridge, activity;
    // The two gaps are logged differently: a missing bridge is an error, a missing activity only
    // information.
    LogLevel level;
    std::string line;
  };
  const Case cases[] = {
      {false, true, LogLevel::Error, "[ZET-NativeAds] Java Obj is null"},
      {true, false, LogLevel::Info, "[ZET-NativeAds] Activity is null"},
  };
  for (const Case& c : cases) {
    // Takes away both the bridge and the activity; each case then puts back just one of them.
    AndroidBridges::Reset();
    recorder->calls.clear();
    if (c.bridge) AndroidBridges::RegisterClass(kNativeAdBridgeClass, [r = recorder] { return r; });
    if (c.activity) AndroidBridges::SetCurrentActivity(activity);
    UseGroups({{"default", "F"}}, {{"default", "A"}});
    // Both units would fill, so only the missing piece can make the show fail.
    recorder->filled = {"A", "F"};
    log.Clear();
    AdManager* m = StartManager();
    EXPECT_TRUE(HasLine(c.level, c.line)) << c.line;
    EXPECT_FALSE(m->ShowNative(0.5f, 1, 0.8f, "default"));
    m->HideNative();
    // In the second case the recorder is registered, so an empty list means the controller stopped
    // before calling it.
    EXPECT_TRUE(recorder->calls.empty());
  }
}

TEST_F(NativeTest, SandboxBridgeShowsOnlyFilledUnitsAndDrawsTheCard) {
  // Removes the recorder so the sandbox's own bridge answers. The activity from SetUp goes too,
  // and the sandbox has to supply one for the show to succeed.
  AndroidBridges::Reset();
  InstallSandboxBridges(sandbox->CoreShare());
  UseGroups({{"default", "fb-1"}}, {{"default", "am-1"}});
  Behave(kSandboxFacebook, AdFormat::Native, Instant(0));
  AdManager* m = StartManager();
  ASSERT_TRUE(m->ShowNative(0.5f, 0.9f, 1, "default"));
  ASSERT_EQ(presenter.natives.size(), 1u);
  const NativeCard& card = presenter.natives[0];
  EXPECT_EQ(card.network, kSandboxAdMob);  // Facebook did not fill
  // The card carries the colour code the controller sent at start-up, so this checks the path from
  // controller through bridge to presenter.
  EXPECT_EQ(card.titleColour, NativeAdController::ColourCode(Controller()->colorCodeTitle));
  EXPECT_FALSE(card.title.empty());
  m->HideNative();
  EXPECT_FALSE(presenter.nativeVisible);
}

}  // namespace
}  // namespace ws::adstest
