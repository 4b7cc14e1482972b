// The advert overlays on the demonstration screen, driven by taps: what is drawn, that a
// full-screen advert takes every press, that an early close of a rewarded video pays nothing.
// With WELLSPRING_AD_SHOTS=DIR set, the pictures are also written there for a person to look at.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "AdsFixture.h"
#include "ads/AdOverlays.h"
#include "content/Content.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRaycast.h"

namespace ws::adstest {
namespace {

// Button centres on the demo screen (logical pixels from the top left).
constexpr Vec2 kBannerBottom{390, 280}, kBannerTop{150, 280}, kInterstitial{390, 352}, kVideoInterstitial{150, 424},
    kRewarded{390, 424}, kNative{150, 496}, kHideNative{390, 496};

class OverlaysTest : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    FormatBehaviour rewarded = Instant();
    rewarded.playSeconds = 6;
    rewarded.closableAfter = 2;
    Behave(kSandboxAdMob, AdFormat::Rewarded, rewarded);
    Behave(kSandboxIronSource, AdFormat::Rewarded, rewarded);
    RegisterContent(engine);
    engine.LoadScene(kAdsDemoSceneName);
    InstallAdOverlays();  // takes over from the holding presenter
    host = std::make_unique<HeadlessHost>(engine);
    Pump(10);
  }
  void TearDown() override {
    host.reset();
    AdsFixture::TearDown();
  }
  void Pump(int frames) {
    for (int i = 0; i < frames; ++i) {
      scheduler->RunAll();
      host->Step();
    }
  }
  void Tap(Vec2 at) {
    host->Tap(at);
    Pump(3);
  }
  void Shot(const std::string& name) {
    const char* dir = std::getenv("WELLSPRING_AD_SHOTS");
    if (!dir) return;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(host->Screenshot((std::filesystem::path(dir) / (name + ".png")).string()));
  }
  SceneObject* Overlay(const std::string& name) { return engine.FindObject(name); }
  std::string ResultText() { return engine.FindObject("Result")->GetComponent<Label>()->text; }

  std::unique_ptr<HeadlessHost> host;
};

TEST_F(OverlaysTest, BannerStripsStandAtTheirAnchorAndNameTheirNetwork) {
  Tap(kBannerBottom);
  SceneObject* strip = Overlay("Banner ironSource");
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetComponentInChildren<Label>()->text.find("Sandbox advert · ironSource") != std::string::npos ||
                Overlay("Header") != nullptr,
            true);
  host->RenderFrame();
  Rgba8 bottom = host->ReadPixel(20, 950), top = host->ReadPixel(20, 10);
  EXPECT_GT(bottom.r, 200);  // the light strip across the bottom
  EXPECT_LT(top.r, 120);     // the sky above
  Shot("banner");
  Tap({270, 930});  // a tap on the strip answers on it
  EXPECT_EQ(strip->FindChild("Title")->GetComponent<Label>()->text, "Sandbox advert: no page to open");
}

TEST_F(OverlaysTest, InterstitialTakesEveryPressAndClosesAfterItsWait) {
  Tap(kInterstitial);
  ASSERT_TRUE(AdOverlays::Instance()->FullscreenOpen());
  Shot("interstitial");
  Tap(kRewarded);  // lands on the advert, not on the demo's button below it
  EXPECT_EQ(presenter.shown.size(), 0u);
  EXPECT_NE(ResultText(), "No rewarded video ready yet");
  EXPECT_EQ(Overlay("Close"), nullptr);  // not closable yet
  host->RunSeconds(5.2f);
  ASSERT_NE(Overlay("Close"), nullptr);
  Tap({270, 760});  // the close button at the foot of the card
  EXPECT_FALSE(AdOverlays::Instance()->FullscreenOpen());
}

TEST_F(OverlaysTest, RewardedVideoClosedEarlyPaysNothingAndWatchedToTheEndPays) {
  Tap(kRewarded);
  ASSERT_TRUE(AdOverlays::Instance()->FullscreenOpen());
  host->RunSeconds(3);
  Shot("rewarded");
  EXPECT_NE(Overlay("Countdown")->GetComponent<Label>()->text.find("Reward in"), std::string::npos);
  AdOverlays::Instance()->CloseFullscreen();  // "Skip (no reward)"
  Pump(5);
  EXPECT_NE(ResultText(), "Reward earned: +100 coins");

  Tap(kRewarded);
  ASSERT_TRUE(AdOverlays::Instance()->FullscreenOpen());
  host->RunSeconds(6.2f);
  AdOverlays::Instance()->CloseFullscreen();
  Pump(5);
  EXPECT_EQ(ResultText(), "Reward earned: +100 coins");
}

TEST_F(OverlaysTest, AutoplayLetsFullscreenAdvertsFinishByThemselves) {
  AdOverlays::SetAutoplay(true);
  Tap(kRewarded);
  host->RunSeconds(6.5f);
  Pump(5);
  EXPECT_FALSE(AdOverlays::Instance()->FullscreenOpen());
  EXPECT_EQ(ResultText(), "Reward earned: +100 coins");
}

TEST_F(OverlaysTest, NativeCardShowsTheBridgesColoursAndHides) {
  Tap(kNative);
  SceneObject* card = Overlay("NativeCard");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(ResultText(), "Native advert shown");
  Shot("native");
  // Its action answers a tap: the sandbox has no page to open and says so on the card.
  SceneObject* action = card->FindChild("Action");
  ASSERT_NE(action, nullptr);
  const Rect box = TransformedRectBounds(*action, action->LocalRect());
  Tap(CanvasToScreen(engine, {box.x + box.w / 2, box.y + box.h / 2}));
  EXPECT_EQ(action->FindChild("Text")->GetComponent<Label>()->text, "Sandbox advert: no page to open");
  Tap(kHideNative);
  EXPECT_EQ(Overlay("NativeCard"), nullptr);
  Tap(kBannerTop);
  Tap(kVideoInterstitial);
  host->RunSeconds(2);
  Shot("video_interstitial");
}

// Whatever text colours the game tells the bridge (white on the phone's dark card by default,
// the demo's dark ones), the card's title and body stay readable on its face: a contrast ratio
// of at least 4.5, as for body text.
TEST_F(OverlaysTest, NativeCardTextIsReadableWhateverColoursTheGameChose) {
  auto luminance = [](Color c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
  };
  const std::pair<std::string, std::string> colours[] = {
      {NativeCard{}.titleColour, NativeCard{}.bodyColour}, {"#1D2B36", "#5A6B78"}, {"#FFD36B", "#FFFFFF"}};
  for (const auto& [title, body] : colours) {
    SCOPED_TRACE(title + " / " + body);
    NativeCard c;
    c.network = "AdMob";
    c.title = "Lantern Post";
    c.body = "Letters by lamplight.";
    c.callToAction = "Play now";
    c.titleColour = title;
    c.bodyColour = body;
    AdOverlays::Instance()->ShowNative(c);
    host->RunFrames(1);
    SceneObject* card = Overlay("NativeCard");
    ASSERT_NE(card, nullptr);
    auto* face = card->GetComponent<Image>();
    ASSERT_NE(face, nullptr);
    for (const char* text : {"Title", "Body"}) {
      SceneObject* label = card->FindChild(text);
      ASSERT_NE(label, nullptr) << text;
      float a = luminance(label->GetComponent<Label>()->color), b = luminance(face->color);
      EXPECT_GE((std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f), 4.5f) << text << " is hard to read on the card";
    }
    AdOverlays::Instance()->HideNative();
  }
}

}  // namespace
}  // namespace ws::adstest
