// The in-engine native path against the AdMob sandbox: the native unit loads an advert, its
// assets reach the panel over the bus and are laid onto the layout, the layout registers with
// the advert; a failed load, an advert without a picture, and picture names that would read
// outside the sandbox folder. With WELLSPRING_AD_SHOTS=DIR set, the panel loading and loaded is
// written there for a person to look at.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AdsFixture.h"
#include "ads/GoogleNativeAdUnit.h"
#include "content/Content.h"
#include "engine/Services.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "remote/RemoteSettingsSetup.h"
#include "screens/PanelNativeAd.h"
#include "support/ScreenDriver.h"
#include "support/TestServices.h"

namespace ws::adstest {
namespace {

// Most tests follow one order: Build() makes the panel and the unit, Load() asks the sandbox,
// Settle() brings the answer in and lets the panel fill, and Show() registers the panel's parts
// with the advert. What the sandbox will serve is set before the load. The panel and the unit do
// not call each other: the panel reacts to the loaded event, and the test hands panel->content to
// the unit. Two tests run the whole advert demo scene instead, and the last one checks only how
// the sandbox file is parsed.
constexpr const char* kUnitId = "ws-admob-native-0001";

class NativePanelTest : public AdsFixture {
 protected:
  // A canvas with the panel in the middle and a native unit, both awake and started.
  void Build() {
    SceneObject* cam = engine.CreateObject("Main Camera");
    cam->AddComponent<Camera>()->backgroundColor = Color::Rgb(0x7fc8e0);
    SceneObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    RegisterNativeAdTemplate(engine);
    panel = Ref<PanelNativeAdUGUI>(AddNativeAdPanel(canvas, {0.5f, 0.5f}, {0, 0}));
    unit = Ref<GoogleNativeAdUnit>(engine.CreateObject("NativeAdUnit")->AddComponent<GoogleNativeAdUnit>());
    host = std::make_unique<HeadlessHost>(engine);
    host->Step();
  }
  // The host was built on the engine, so it goes before the fixture takes the rest down. Resetting
  // an empty host does nothing, which allows a call before Build() has run.
  void TearDown() override {
    host.reset();
    AdsFixture::TearDown();
  }
  // Both halves matter: a panel showing the advert and the loading part together, or neither of
  // them, is not loading.
  bool Loading() const { return panel->panelLoading->ActiveInHierarchy() && !panel->panelMain->ActiveInHierarchy(); }
  std::string Text(const Ref<SceneObject>& part) const { return part->GetComponent<Label>()->text; }
  Sprite Picture(const Ref<SceneObject>& part) const { return part->GetComponent<Image>()->sprite; }
  // The native path's lines, in order.
  std::vector<std::string> NativeLines() const {
    std::vector<std::string> out;
    // rfind(prefix, 0) == 0 is a starts-with test. The network adapters' lines begin with
    // "[AdManager]===", so they stay out even where they mention [Admob].
    for (const LogLine& l : log.Lines())
      if (l.text.rfind("[Native Ads]", 0) == 0 || l.text.rfind("[Admob] ", 0) == 0) out.push_back(l.text);
    return out;
  }
  // Needs the exact text at error level; the same words logged as information do not count.
  bool HasError(const std::string& text) const {
    for (const LogLine& l : log.Lines())
      if (l.level == LogLevel::Error && l.text == text) return true;
    return false;
  }
  // Does nothing unless the variable is set. With it set, the name "native-panel-loading" becomes
  // DIR/native-panel-loading.png, and a picture that cannot be written fails the test.
  void Shot(const std::string& name) {
    const char* dir = std::getenv("WELLSPRING_AD_SHOTS");
    if (!dir) return;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(host->Screenshot((std::filesystem::path(dir) / (name + ".png")).string()));
  }

  // A Ref tests false once its object is destroyed, which is how the tests below see that a panel
  // or a layout has gone.
  Ref<PanelNativeAdUGUI> panel;
  Ref<GoogleNativeAdUnit> unit;
  std::unique_ptr<HeadlessHost> host;
};

TEST_F(NativePanelTest, TheSandboxAdvertIsLaidOntoThePanelAndRegistersItsLayoutWithEveryLine) {
  Build();
  ASSERT_TRUE(panel->panelMain);
  EXPECT_TRUE(Loading());
  Shot("native-panel-loading");
  // This early refusal is also what logs "Native ads is not ready!", the second line of the list
  // checked further down.
  EXPECT_FALSE(unit->Show(panel->content));  // nothing loaded yet

  // True means the request was taken, not that an advert is here; the panel is still loading on
  // the next line.
  ASSERT_TRUE(unit->Load(kUnitId));
  EXPECT_TRUE(Loading()) << "the advert arrives from the SDK's thread, frames later";
  Settle();
  ASSERT_FALSE(Loading());
  const NativeContent served = gma::BuiltInNativeContent(kUnitId);
  const NativeAdObjects& c = panel->content;
  EXPECT_EQ(Text(c.labelTitle), served.headline);
  EXPECT_EQ(Text(c.labelBody), served.body);
  EXPECT_EQ(Text(c.labelAction), served.callToAction);
  ASSERT_TRUE(Picture(c.iconMain) && Picture(c.imageAd) && Picture(c.logoAdChoice));
  EXPECT_EQ(Picture(c.iconMain)->path, std::string("ads-sandbox/") + served.icon);
  EXPECT_EQ(Picture(c.imageAd)->path, std::string("ads-sandbox/") + served.images.front());
  EXPECT_EQ(Picture(c.logoAdChoice)->path, std::string("ads-sandbox/") + served.adChoices);
  // The panel shows only the first picture, but the unit keeps all that were served.
  EXPECT_EQ(unit->adAssets.imageAds.size(), served.images.size());
  host->RunFrames(2);
  Shot("native-panel-loaded");

  EXPECT_TRUE(unit->Show(panel->content));
  EXPECT_EQ(unit->nativeAdObj->Registered(),
            (std::vector<std::string>{"callToAction", "image", "icon", "adChoices", "headline", "body"}));
  // Compares the full list since Build(), so an extra, missing or reordered line fails as well.
  EXPECT_EQ(NativeLines(), (std::vector<std::string>{
                               "[Native Ads] Init Panel",
                               "[Admob] Native ads is not ready!",
                               "[Admob] Native ads loaded!",
                               "[Admob] Register buttonAction success!",
                               "[Admob] Register imageAd success!",
                               "[Admob] Register icon success!",
                               "[Admob] Register logo adchoice success!",
                               "[Admob] Register title success!",
                               "[Admob] Register labelDescription success!",
                           }));

  // Disabled, the layout goes; enabled again, a fresh one waits in the loading state.
  Ref<SceneObject> old = panel->panelMain;
  // old was copied first because enabling the panel again points panelMain at a new layout. The
  // Step() after this lets the old one be destroyed before it is tested.
  panel->Object().SetActive(false);
  host->Step();
  EXPECT_FALSE(old);
  panel->Object().SetActive(true);
  ASSERT_TRUE(panel->panelMain);
  EXPECT_TRUE(Loading());

  // Destroyed with its layout, it hears no more adverts.
  Ref<SceneObject> layout = panel->panelMain;
  engine.Destroy(&panel->Object());
  host->Step();
  EXPECT_FALSE(panel);
  EXPECT_FALSE(layout);
  // The unit is still alive and publishes as before. Nothing is asserted afterwards: the load just
  // has to run through with the panel gone.
  unit->Load(kUnitId);
  Settle();
}

TEST_F(NativePanelTest, ALayoutWithoutAPartHasThatRegistrationRefused) {
  Build();
  unit->Load(kUnitId);
  Settle();
  // A copy, so clearing two parts leaves the panel's own content whole.
  NativeAdObjects parts = panel->content;
  parts.buttonAction = nullptr;
  parts.labelTitle = nullptr;
  // Missing parts do not stop the rest: of the six registrations, callToAction and headline are
  // refused, the other four go through, and Show() still returns true.
  EXPECT_TRUE(unit->Show(parts));
  EXPECT_TRUE(HasError("[Admob] Register buttonAction fail!"));
  EXPECT_TRUE(HasError("[Admob] Register title fail!"));
  EXPECT_EQ(unit->nativeAdObj->Registered(), (std::vector<std::string>{"image", "icon", "adChoices", "body"}));
}

TEST_F(NativePanelTest, AFailedLoadLogsItsLineAndThePanelKeepsLoading) {
  namespace fs = std::filesystem;
  // A sandbox folder of the test's own, with a link that leads out of it.
  const fs::path assets = TestDataDir() / "assets";
  fs::create_directories(assets / kSandboxPictureFolder);
  { std::ofstream(TestDataDir() / "outside.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>"; }
  // "linked.svg" is a plain name with nothing suspicious in its spelling, so it can be refused
  // only by following the link to where it leads.
  fs::create_symlink(TestDataDir() / "outside.svg", assets / kSandboxPictureFolder / "linked.svg");

  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture; the sandbox and the folder are
    // passed in.
    void (*arrange)(AdSandbox&, const fs::path& assets);
    std::string unitId;
    std::string line;
  } cases[] = {
      {"no fill",
       [](AdSandbox& s, const fs::path&) {
         FormatBehaviour b = Instant(0);
         b.failMessage = "No fill";
         s.Core().SetBehaviour(kSandboxAdMob, AdFormat::Native, b);
       },
       kUnitId, "[Admob] Native ads load fail: No fill"},
      {"no unit id", [](AdSandbox&, const fs::path&) {}, "", "[Admob] Native ads load fail: Ad unit id is empty"},
      {"a picture linked from outside the folder",
       [](AdSandbox& s, const fs::path& dir) {
         Services::Current().SetAssetDir(dir.string());
         s.Core().SetNativeContent(NativeContent{"T", "B", "Go", "linked.svg", "", {}});
       },
       kUnitId, "[Admob] Native ads load fail: picture \"linked.svg\" leads out of the sandbox picture folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The test framework has already run SetUp() once, so each pass tears that down and starts
    // afresh. The last pass is left for the framework's own TearDown().
    TearDown();
    SetUp();
    // Saved before arrange, which may point the services at this test's folder, and put back when
    // the pass ends.
    const std::string assetDir = Services::Current().AssetDir();
    // Has to follow SetUp(), so that it changes the sandbox this pass uses, and come before the
    // load it is meant to spoil.
    c.arrange(*sandbox, assets);
    Build();
    struct Heard {
      int n = 0;
      void On(const OnNativeAdLoaded&) { ++n; }
    } heard;
    EventManager::Instance().AddListener<OnNativeAdLoaded>({&heard, &Heard::On});
    unit->Load(c.unitId);
    Settle();
    EXPECT_TRUE(HasError(c.line));
    // A failed load publishes no event, so the panel has nothing to react to and stays as it was.
    EXPECT_EQ(heard.n, 0);
    EXPECT_TRUE(Loading());
    Services::Current().SetAssetDir(assetDir);
  }
}

TEST_F(NativePanelTest, AnAdvertWhosePicturesAreMissingGetsNoSpritesAndThePanelKeepsLoading) {
  // Neither file exists. Unlike a picture that leads out of the folder, a missing one does not
  // fail the load: the texts arrive, the icon is null and the image list is empty. It is the panel
  // that then declines to fill.
  sandbox->Core().SetNativeContent(NativeContent{"Title", "Body", "Go", "no-icon.svg", "", {"no-image.png"}});
  Build();
  unit->Load(kUnitId);
  Settle();
  ASSERT_TRUE(unit->IsLoaded());
  EXPECT_EQ(unit->adAssets.textTitle, "Title");
  EXPECT_EQ(unit->adAssets.iconMain, nullptr);
  EXPECT_TRUE(unit->adAssets.imageAds.empty());
  EXPECT_TRUE(Loading());
  EXPECT_EQ(NativeLines().back(), "[Native Ads] HandleAdAssets - Ad asset is null!");
}

// The game's remote settings on a fresh data folder name no native placements; the demo lends
// them its own, so both native paths show something.
TEST_F(NativePanelTest, OnAFreshDataFolderTheAdvertDemoShowsTheBridgesCardAndItsPanelFills) {
  InstallRemoteSettings(engine, TestDataDir().string(), {});
  RegisterContent(engine);
  engine.LoadScene(kAdsDemoSceneName);
  host = std::make_unique<HeadlessHost>(engine);
  // Each round runs the SDK's pending work and then a frame, so an answer from one round can be
  // taken up by the engine and lead to more work in the next.
  for (int i = 0; i < 10; ++i) {
    scheduler->RunAll();
    host->Step();
  }
  std::string why;
  ASSERT_TRUE(TapButton(*host, "Native advert", &why)) << why;
  host->RunFrames(2);
  // The bridge's card is seen through the presenter, the in-engine panel through its layout. Both
  // paths are checked, since either could fill without the other.
  EXPECT_TRUE(presenter.nativeVisible);
  auto* demoPanel = engine.FindObjectOfType<PanelNativeAdUGUI>();
  ASSERT_NE(demoPanel, nullptr);
  EXPECT_TRUE(demoPanel->panelMain->ActiveInHierarchy()) << "the demo's panel never filled";
}

// The sandbox does not always fill: the demo's panel then says no advert is coming instead of
// "Loading advert..." for ever, and "Load native panel" asks again and fills.
TEST_F(NativePanelTest, TheAdvertDemoSaysWhenItsPanelGetsNoAdvertAndLoadsAgainOnRequest) {
  FormatBehaviour empty = Instant(0);
  empty.failMessage = "No fill";
  // Set before the scene loads, because the demo asks for its advert unprompted: the failure text
  // is expected below before any button is tapped.
  sandbox->Core().SetBehaviour(kSandboxAdMob, AdFormat::Native, empty);
  RegisterContent(engine);
  engine.LoadScene(kAdsDemoSceneName);
  host = std::make_unique<HeadlessHost>(engine);
  auto settle = [&] {
    for (int i = 0; i < 10; ++i) {
      scheduler->RunAll();
      host->Step();
    }
  };
  settle();
  auto* demoPanel = engine.FindObjectOfType<PanelNativeAdUGUI>();
  ASSERT_NE(demoPanel, nullptr);
  // The pointer is kept across the second load, so the text checks show the same label changing
  // from the failure message back to the waiting one.
  auto* loadingText = demoPanel->panelLoading->GetComponentInChildren<Label>();
  ASSERT_NE(loadingText, nullptr);
  EXPECT_EQ(loadingText->text, "No advert: No fill");
  EXPECT_TRUE(FindButton("Load native panel"));

  sandbox->Core().SetBehaviour(kSandboxAdMob, AdFormat::Native, Instant());
  std::string why;
  ASSERT_TRUE(TapButton(*host, "Load native panel", &why)) << why;
  // Read before settle(): the tap itself has to restore the waiting text, without an answer from
  // the sandbox. The ending is a single ellipsis character, so three dots would not match.
  EXPECT_EQ(loadingText->text, "Loading advert\u2026");
  settle();
  EXPECT_TRUE(demoPanel->panelMain->ActiveInHierarchy()) << "the second load never filled the panel";
}

TEST(SandboxNativeContentTest, PictureNamesThatCouldLeaveTheSandboxFolderRefuseTheFile) {
  // Subfolders are allowed, but a parent step, an absolute path, a backslash, a colon, an empty
  // path segment or an extension such as .txt is refused. For example, "a/../../b.svg" goes down
  // one folder and up two, which ends above the start.
  struct Case {
    const char* icon;
    bool ok;
  } cases[] = {
      {"tidepool-icon.svg", true},  {"sub/icon.png", true},       {"../outside.svg", false},
      {"/etc/icon.svg", false},     {"a/../../b.svg", false},     {"a\\\\b.svg", false},
      {"icon.txt", false},          {"a//b.svg", false},          {"c:icon.svg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon);
    // The name goes into the JSON text unescaped. The C++ literal "a\\\\b.svg" holds two
    // backslashes, which JSON reads as one, so the parser sees a\b.svg.
    std::string text = std::string(R"({"nativeContent": {"headline": "H", "icon": ")") + c.icon + R"("}})";
    SandboxConfigResult r = ParseSandboxConfig(text);
    EXPECT_EQ(r.ok(), c.ok) << (r.ok() ? "" : r.error());
    if (r.ok()) {
      EXPECT_EQ(r.value().nativeContent->icon, c.icon);
    } else {
      // The error has to name the field, so that someone editing the file can find the bad entry.
      EXPECT_NE(r.error().find("nativeContent.icon"), std::string::npos) << r.error();
    }
  }
  // One bad name refuses the whole file, even beside a good one.
  EXPECT_FALSE(ParseSandboxConfig(R"({"nativeContent": {"images": ["ok.svg", "../x.svg"]}})").ok());
  // A key the parser does not take is an error too, not something it skips.
  EXPECT_FALSE(ParseSandboxConfig(R"({"nativeContent": {"price": "1"}})").ok());
}

}  // namespace
}  // namespace ws::adstest
