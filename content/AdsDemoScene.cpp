// The advert demonstration: buttons for every advert path (banner top and bottom,
// interstitials, rewarded video with its result, native card, removing adverts) and the current
// network order, so a tester sees each network and outcome in a few taps.
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/AdOverlays.h"
#include "ads/NativeAdController.h"
#include "ads/RemoteAdValues.h"
#include "content/AdsContent.h"
#include "content/UiParts.h"
#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "foundation/Palette.h"
#include "platform/PreferenceStore.h"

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
  size_t order = 0;
  int rewards = 0;

  void Start() override { Refresh(); }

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
  b->SetRectAnchored({0.5f, 1}, {226, 70}, at);
  auto* image = b->AddComponent<Image>();
  image->sprite = Sprites::Rounded({226, 70}, 22);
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
  CreateAdManagers(e, settings);

  SceneObject* ui = e.CreateObject("DemoCanvas");
  ui->AddComponent<Canvas>()->sortingOrder = 10;
  SceneObject* sky = ui->AddChild("Sky");
  sky->SetRectStretched();
  auto* skyImage = sky->AddComponent<Image>();
  skyImage->sprite = Sprites::FromFile("art/background.svg");
  skyImage->raycastTarget = false;

  auto* demo = ui->AddComponent<AdsDemo>();
  Label* title = AddText(ui, "Title", "Advert sandbox", 46, {0, -150}, palette::kFoam);
  title->bold = true;
  title->outlineColor = palette::kShadow;
  title->outlineWidth = 2;
  AddText(ui, "Caption", "Every advert path of the three sandbox networks", 21, {0, -200}, palette::kAqua);
  demo->orderLabel = Ref<Label>(AddText(ui, "Order", "", 22, {0, -244}, palette::kFoam));
  demo->switchLabel = Ref<Label>(AddText(ui, "Switches", "", 20, {0, -276}, palette::kFoam));

  Ref<AdsDemo> d(demo);
  const Color light = Color::Rgb(0xeafcff), aqua = palette::kAqua, sand = palette::kSand;
  float left = -120, right = 120, y = -330, step = 86;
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
  demo->resultLabel = Ref<Label>(AddText(ui, "Result", "Tap a button to ask for an advert", 24, {0, y - 80}, palette::kSand));
}

}  // namespace

void RegisterAdsDemoScene(Engine& e) { e.RegisterScene(kAdsDemoSceneName, BuildAdsDemo); }

}  // namespace ws
