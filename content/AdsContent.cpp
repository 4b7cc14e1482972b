// The advert objects: the ad manager with its three adapters and the native-ad controller.
#include "content/AdsContent.h"

#include "ads/AdManager.h"
#include "ads/GoogleAdNetwork.h"
#include "ads/IronSourceAdNetwork.h"
#include "ads/NativeAdController.h"
#include "ads/UnityAdNetwork.h"
#include "content/UiParts.h"
#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "foundation/Palette.h"
#include "screens/PanelNativeAd.h"

namespace ws {

// The ids are plain literals, and the banner is anchored to the bottom. The AdMob native id is
// written twice, in googleAdData.nativeId and under "default" in AdmobNatives, so change both
// together if they are to stay equal.
AdSettingsView DefaultAdSettings() {
  AdSettingsView s;
  s.googleAdData.appId = "ws-admob-app-0001";
  s.googleAdData.rewardId = "ws-admob-rewarded-0001";
  s.googleAdData.bannerId = "ws-admob-banner-0001";
  s.googleAdData.videoId = "ws-admob-video-0001";
  s.googleAdData.nativeId = "ws-admob-native-0001";
  s.unityAdData.gameId = "4400001";
  s.ironSourceAppId = "ws-iron-0001";
  s.bannerAnchor = adsview::BannerAnchor::Bottom;
  s.AdmobNatives.Set("default", "ws-admob-native-0001");
  s.FacebookNatives.Set("default", "ws-fb-native-0001");
  return s;
}

// Builds each object detached and attaches it only when complete, so the adapter references and
// settings are in place before the manager joins the engine. The result points to the manager's
// object alone; the native controller's object is attached but not returned.
SceneObject* CreateAdManagers(Engine& e, const AdSettingsView& settings) {
  std::unique_ptr<SceneObject> root = e.CreateDetached("AdManager");
  // The manager wakes first: a later copy then removes its object before its adapters wake and
  // subscribe to the SDKs that the live adapters use.
  auto* manager = root->AddComponent<AdManager>();
  auto* google = root->AddComponent<GoogleAdNetwork>();
  auto* unity = root->AddComponent<UnityAdNetwork>();
  auto* iron = root->AddComponent<IronSourceAdNetwork>();
  // The raw component pointers stay good after root is moved below, because the move hands over
  // ownership and leaves the object where it is.
  manager->googleAdNetwork = Ref<GoogleAdNetwork>(google);
  manager->unityAdNetwork = Ref<UnityAdNetwork>(unity);
  manager->ironSourceNetwork = Ref<IronSourceAdNetwork>(iron);
  manager->Settings = settings;
  // The move leaves root empty, so from here on the object is reached through attached.
  SceneObject* attached = e.Attach(std::move(root));

  std::unique_ptr<SceneObject> native = e.CreateDetached("NativeAdController");
  native->AddComponent<NativeAdController>();
  e.Attach(std::move(native));
  return attached;
}

namespace {

// An advert's texts are the network's: shown as written, never read as markup.
Label* AdvertText(SceneObject* parent, const char* name, Vec2 size, Vec2 at, float fontSize, Color colour) {
  SceneObject* o = parent->AddChild(name);
  // Anchor and pivot are both the top left corner, so a negative y moves the text down: the title
  // at -14 and 30 high ends at -44, just above the body at -46.
  o->SetRectAnchored({0, 1}, size, at, {0, 1});
  auto* l = o->AddComponent<Label>();
  l->fontSize = fontSize;
  l->color = colour;
  l->alignment = TextAlign::TopLeft;
  l->richText = false;
  l->autoShrink = true;
  return l;
}

Image* AdvertPicture(SceneObject* parent, const char* name, Vec2 anchor, Vec2 size, Vec2 at) {
  SceneObject* o = parent->AddChild(name);
  // The anchor serves as the pivot too, so offsets run inwards from the chosen corner: {-8, -8} at
  // {1, 1} leaves a gap of 8 at the top and right.
  o->SetRectAnchored(anchor, size, at, anchor);
  auto* image = o->AddComponent<Image>();
  image->preserveAspect = true;
  image->raycastTarget = false;
  return image;
}

// Builds the card on the root it is given and records in content the objects an advert fills. The
// "Sponsored" badge is left out of content, so its wording is not among those parts.
void BuildNativeAdLayout(SceneObject& root) {
  root.SetRectAnchored({0.5f, 0.5f}, kNativeCardSize);
  auto* card = root.AddComponent<Image>();
  card->sprite = Sprites::Rounded(kNativeCardSize, 22);
  card->color = Color::Rgb(0xf4fdff);
  auto* parts = root.AddComponent<NativeAdAssetTemplate>();
  NativeAdObjects& c = parts->content;
  c.iconMain = Ref<SceneObject>(&AdvertPicture(&root, "Icon", {0, 1}, {68, 68}, {14, -14})->Object());
  c.labelTitle = Ref<SceneObject>(&AdvertText(&root, "Title", {360, 30}, {96, -14}, 24, palette::kInk)->Object());
  c.labelTitle->GetComponent<Label>()->bold = true;
  c.labelBody = Ref<SceneObject>(&AdvertText(&root, "Body", {370, 40}, {96, -46}, 16, palette::kInk.WithAlpha(0.8f))->Object());
  c.imageAd = Ref<SceneObject>(&AdvertPicture(&root, "Image", {0, 0}, {188, 92}, {14, 12})->Object());
  c.logoAdChoice = Ref<SceneObject>(&AdvertPicture(&root, "AdChoices", {1, 1}, {24, 24}, {-8, -8})->Object());
  AddLabel(&root, "Badge", {0.5f, 0}, {110, 24}, {24, 24}, 15, palette::kInk.WithAlpha(0.55f), "Sponsored");
  // With no pivot passed, the position is that of the button's centre: -89 + 75 puts its right
  // edge 14 inside the card, and 36 - 24 its lower edge 12 up, level with the picture.
  SceneObject* action = &AddImage(&root, "Action", {1, 0}, {150, 48}, {-89, 36}, Sprites::Rounded({150, 48}, 24),
                                  palette::kAqua, true)->Object();
  AddButton(action);
  c.buttonAction = Ref<SceneObject>(action);
  Label* actionText = AddLabel(action, "Text", {0.5f, 0.5f}, {140, 44}, {0, 0}, 22, palette::kInk);
  actionText->bold = true;
  // The label comes from the general AddLabel, not AdvertText, so markup has to be turned off here
  // as well for the network's text.
  actionText->richText = false;
  actionText->autoShrink = true;
  c.labelAction = Ref<SceneObject>(&actionText->Object());
}

}  // namespace

// The name must be the one AddNativeAdPanel gives its panel, and registration has to come before a
// panel makes its layout.
void RegisterNativeAdTemplate(Engine& e) { e.RegisterTemplate(kNativeAdLayoutTemplate, BuildNativeAdLayout); }

PanelNativeAdUGUI* AddNativeAdPanel(SceneObject* parent, Vec2 anchor, Vec2 at) {
  SceneObject* o = parent->AddChild("NativeAdPanel");
  // Built inactive: added to a running scene, the panel would otherwise wake (and make its
  // layout) before it knows its template.
  o->SetActive(false);
  o->SetRectAnchored(anchor, kNativeCardSize, at, anchor);
  // Same size and corner radius as the advert card, so the placeholder has the same outline as the
  // card.
  SceneObject* loading = &AddImage(o, "Loading", {0.5f, 0.5f}, kNativeCardSize, {0, 0}, Sprites::Rounded(kNativeCardSize, 22),
                                   Color::Rgb(0xf4fdff).WithAlpha(0.55f))->Object();
  AddLabel(loading, "Text", {0.5f, 0.5f}, {400, 40}, {0, 0}, 22, palette::kInk.WithAlpha(0.7f), "Loading advert\u2026");
  auto* panel = o->AddComponent<PanelNativeAdUGUI>();
  panel->adObjectsTemplate = kNativeAdLayoutTemplate;
  panel->panelLoading = Ref<SceneObject>(loading);
  // Must stay the last step: the panel needs both its template name and its loading object set
  // before it can wake.
  o->SetActive(true);
  return panel;
}

}  // namespace ws
