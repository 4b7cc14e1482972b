// The advert demonstration: buttons for every advert path (banner top and bottom,
// interstitials, rewarded video with its result, the bridge's native card, removing adverts),
// the current network order, and an in-engine native advert panel that loads an AdMob native
// advert when the screen opens (and again on "Load native panel"), so a tester sees each
// network and outcome in a few taps.
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/AdOverlays.h"
#include "ads/GoogleNativeAdUnit.h"
#include "ads/NativeAdController.h"
#include "ads/RemoteAdValues.h"
#include "content/AdsContent.h"
#include "content/UiParts.h"
#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "foundation/EventManager.h"
#include "foundation/Palette.h"
#include "platform/PreferenceStore.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/PanelNativeAd.h"

namespace ws {
namespace {

using adsview::AdNetwork;
using adsview::BannerAnchor;

const std::vector<std::vector<AdNetwork>> kOrders = {
    {},
    {AdNetwork::Admob, AdNetwork::Unity, AdNetwork::IronSource},
    {AdNetwork::Unity, AdNetwork::Admob},
    {AdNetwork::IronSource},
};

std::string NetworkName(AdNetwork n) {
  switch (n) {
    case AdNetwork::Admob: return "AdMob";
    case AdNetwork::Unity: return "Unity Ads";
    case AdNetwork::IronSource: return "ironSource";
  }
  return "?";
}

// Keeps the status lines and answers the buttons.
class AdsDemo : public Component {
 public:
  Ref<Label> orderLabel, resultLabel, switchLabel;
  Ref<GoogleNativeAdUnit> nativeUnit;
  Ref<PanelNativeAdUGUI> nativePanel;
  std::string nativeUnitId;
  size_t order = 0;
  int rewards = 0;

  void Start() override {
    EventManager::Instance().AddListener<OnNativeAdLoaded>({this, &AdsDemo::HandleNativeAdLoaded});
    Refresh();
    if (nativeUnit) {
      Ref<AdsDemo> self(this);
      nativeUnit->onLoadFailed = [self](const std::string& message) {
        if (self) self->NativeFailed(message);
      };
    }
    // The panel made its layout in its loading state when it woke: only the advert is missing.
    if (nativeUnit && !nativeUnit->Load(nativeUnitId)) Report("No advert SDK: the native panel stays empty");
  }
  void OnDestroy() override {
    EventManager::Instance().RemoveListener<OnNativeAdLoaded>({this, &AdsDemo::HandleNativeAdLoaded});
  }

  AdManager* Manager() const { return AdManager::Instance(); }

  void Banner(BannerAnchor anchor) {
    AdManager* m = Manager();
    if (!m) return;
    m->HideBanner();
    m->Settings.bannerAnchor = anchor;
    Report(m->ShowBanner(kAnchorLowerCentre) ? "Banner shown" : "No banner ready yet");
  }
  void Interstitial(bool video) {
    AdManager* m = Manager();
    if (m) Report(m->ShowInterstitialAd(video) ? "Interstitial shown" : "No interstitial ready yet");
  }
  void Rewarded() {
    AdManager* m = Manager();
    if (!m) return;
    Ref<AdsDemo> self(this);
    bool shown = m->ShowRewardAd([self](bool earned) {
      if (!self) return;
      if (earned) ++self->rewards;
      self->Report(earned ? "Reward earned: +100 coins" : "Video failed: no reward");
    });
    if (!shown) Report("No rewarded video ready yet");
  }
  void Native() {
    AdManager* m = Manager();
    if (m) Report(m->ShowNative(0.5f, 0.99f, 0.9f, "default") ? "Native advert shown" : "No native advert ready yet");
  }
  // A fresh layout in its loading state, and a new advert for it.
  void LoadNativePanel() {
    if (!nativeUnit || !nativePanel) return;
    nativePanel->Object().SetActive(false);
    nativePanel->Object().SetActive(true);
    SetLoadingText("Loading advert\u2026");
    if (!nativeUnit->Load(nativeUnitId)) Report("No advert SDK: the native panel stays empty");
  }
  // The panel has laid the assets out (it hears the event too); the advert learns which of
  // its objects take the player's taps.
  // A failed load sends nothing to the panel, which would say "Loading advert..." for ever:
  // the panel and the result line say that no advert is coming and how to ask again.
  void NativeFailed(const std::string& message) {
    SetLoadingText("No advert: " + message);
    Report("Native panel: no advert (" + message + "); \"Load native panel\" asks again");
  }
  void SetLoadingText(const std::string& text) {
    if (!nativePanel || !nativePanel->panelLoading) return;
    if (auto* label = nativePanel->panelLoading->GetComponentInChildren<Label>()) label->SetText(text);
  }
  void HandleNativeAdLoaded(const OnNativeAdLoaded&) {
    if (nativeUnit && nativePanel) nativeUnit->Show(nativePanel->content);
  }
  void CycleOrder() {
    AdManager* m = Manager();
    if (!m) return;
    order = (order + 1) % kOrders.size();
    m->Settings.prioritys = kOrders[order];
    m->PrecacheNetworkPriority();
    Refresh();
  }
  void Report(const std::string& text) {
    if (resultLabel) resultLabel->SetText(text);
    Refresh();
  }
  void Refresh() {
    AdManager* m = Manager();
    if (!m) return;
    std::string names;
    const auto& list = m->Settings.prioritys.empty()
                           ? std::vector<AdNetwork>{AdNetwork::IronSource, AdNetwork::Admob, AdNetwork::Unity}
                           : m->Settings.prioritys;
    for (AdNetwork n : list) names += (names.empty() ? "" : "  →  ") + NetworkName(n);
    if (orderLabel) orderLabel->SetText("Network order: <color=#7fe3ef>" + names + "</color>");
    if (switchLabel)
      switchLabel->SetText(std::string("Adverts removed: ") + (m->IsDisableAds(false) ? "<color=#ffd36b>yes</color>" : "no") +
                           "   ·   Rewards earned: " + std::to_string(rewards));
  }
};

Label* AddText(SceneObject* parent, const char* name, const std::string& text, float size, Vec2 at, Color color) {
  Label* l = AddLabel(parent, name, {0.5f, 1}, {500, size * 1.5f}, at, size, color, text);
  l->autoShrink = true;
  return l;
}

void AddButton(SceneObject* parent, const std::string& text, Vec2 at, Color colour, std::function<void()> onClick) {
  SceneObject* b = parent->AddChild("Button " + text);
  b->SetRectAnchored({0.5f, 1}, {226, 62}, at);
  auto* image = b->AddComponent<Image>();
  image->sprite = Sprites::Rounded({226, 62}, 22);
  image->color = colour;
  b->AddComponent<Button>()->AddListener(std::move(onClick));
  SceneObject* t = b->AddChild("Text");
  t->SetRectStretched(8, 4, 8, 4);
  auto* l = t->AddComponent<Label>();
  l->text = text;
  l->fontSize = 23;
  l->bold = true;
  l->color = palette::kInk;
  l->autoShrink = true;
}

void BuildAdsDemo(Engine& e) {
  SceneObject* cam = e.CreateObject("Main Camera");
  cam->AddComponent<Camera>()->backgroundColor = palette::kSkyTop;

  RemoteAdValues remote;
  AdSettingsView settings = DefaultAdSettings();
  remote.AdmobNatives = settings.AdmobNatives;
  remote.FacebookNatives = settings.FacebookNatives;
  SetRemoteAdValuesStandIn(remote);
  // The game's remote settings, when they run, are what the native controller preloads from;
  // until a document names placements of its own (a fresh data folder has none) the demo's
  // stand-in placements take their place, so the bridge's native card can show.
  if (RemoteSettingsManager* m = RemoteSettingsManager::Instance()) {
    if (m->AdNetworkSetting.AdmobNatives.empty() && m->AdNetworkSetting.FacebookNatives.empty()) {
      m->AdNetworkSetting.AdmobNatives = settings.AdmobNatives;
      m->AdNetworkSetting.FacebookNatives = settings.FacebookNatives;
    }
  }
  CreateAdManagers(e, settings);

  SceneObject* ui = e.CreateObject("DemoCanvas");
  ui->AddComponent<Canvas>()->sortingOrder = 10;
  SceneObject* sky = ui->AddChild("Sky");
  sky->SetRectStretched();
  auto* skyImage = sky->AddComponent<Image>();
  skyImage->sprite = Sprites::FromFile("art/background.svg");
  skyImage->raycastTarget = false;

  auto* demo = ui->AddComponent<AdsDemo>();
  Label* title = AddText(ui, "Title", "Advert sandbox", 46, {0, -110}, palette::kFoam);
  title->bold = true;
  title->outlineColor = palette::kShadow;
  title->outlineWidth = 2;
  AddText(ui, "Caption", "Every advert path of the three sandbox networks", 21, {0, -160}, palette::kAqua);
  demo->orderLabel = Ref<Label>(AddText(ui, "Order", "", 22, {0, -200}, palette::kFoam));
  demo->switchLabel = Ref<Label>(AddText(ui, "Switches", "", 20, {0, -230}, palette::kFoam));

  Ref<AdsDemo> d(demo);
  const Color light = Color::Rgb(0xeafcff), aqua = palette::kAqua, sand = palette::kSand;
  float left = -120, right = 120, y = -280, step = 72;
  AddButton(ui, "Banner top", {left, y}, light, [d] { if (d) d->Banner(BannerAnchor::Top); });
  AddButton(ui, "Banner bottom", {right, y}, light, [d] { if (d) d->Banner(BannerAnchor::Bottom); });
  y -= step;
  AddButton(ui, "Hide banner", {left, y}, light, [d] { if (d && d->Manager()) { d->Manager()->HideBanner(); d->Report("Banner hidden"); } });
  AddButton(ui, "Interstitial", {right, y}, aqua, [d] { if (d) d->Interstitial(false); });
  y -= step;
  AddButton(ui, "Video interstitial", {left, y}, aqua, [d] { if (d) d->Interstitial(true); });
  AddButton(ui, "Rewarded video", {right, y}, sand, [d] { if (d) d->Rewarded(); });
  y -= step;
  AddButton(ui, "Native advert", {left, y}, light, [d] { if (d) d->Native(); });
  AddButton(ui, "Hide native", {right, y}, light, [d] { if (d && d->Manager()) { d->Manager()->HideNative(); d->Report("Native hidden"); } });
  y -= step;
  AddButton(ui, "Network order", {left, y}, light, [d] { if (d) d->CycleOrder(); });
  AddButton(ui, "Remove adverts", {right, y}, Color::Rgb(0xffb4a8), [d] {
    if (d && d->Manager()) {
      d->Manager()->DisableAllAds();
      d->Report("Adverts removed for good");
    }
  });
  y -= step;
  AddButton(ui, "Load native panel", {0, y}, light, [d] { if (d) d->LoadNativePanel(); });
  demo->resultLabel = Ref<Label>(AddText(ui, "Result", "Tap a button to ask for an advert", 24, {0, y - 56}, palette::kSand));

  // The in-engine native path: an AdMob native unit and the panel its assets are laid onto.
  demo->nativeUnit = Ref<GoogleNativeAdUnit>(e.CreateObject("NativeAdUnit")->AddComponent<GoogleNativeAdUnit>());
  demo->nativeUnitId = settings.googleAdData.nativeId;
  demo->nativePanel = Ref<PanelNativeAdUGUI>(AddNativeAdPanel(ui, {0.5f, 0}, {0, 36}));
}

}  // namespace

void RegisterAdsDemoScene(Engine& e) {
  e.RegisterScene(kAdsDemoSceneName, BuildAdsDemo);
  RegisterNativeAdTemplate(e);
}

}  // namespace ws
