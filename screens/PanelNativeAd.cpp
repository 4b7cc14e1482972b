// The native advert panels: the layout's life and the mapping of assets onto it.
#include "screens/PanelNativeAd.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphics.h"
#include "foundation/EventManager.h"

namespace ws {
namespace {

// Prefers a label on the part itself and falls back to one below it. A missing part or label is
// skipped, so a template may leave out any of the texts.
void SetLabel(const Ref<SceneObject>& part, const std::string& text) {
  if (!part) return;
  Label* label = part->GetComponent<Label>();
  if (!label) label = part->GetComponentInChildren<Label>(true);
  if (label) label->SetText(text);
}

// Looks only at the part's own Image, not below it. The enabled state is set on each call, so an
// image hidden for one advert comes back when the next one brings a picture.
void SetImage(const Ref<SceneObject>& part, const Sprite& sprite) {
  if (!part) return;
  if (Image* image = part->GetComponent<Image>()) {
    image->sprite = sprite;
    // A picture the network left out shows as nothing rather than a blank tile.
    image->SetEnabled(sprite != nullptr);
  }
}

}  // namespace

void PanelNativeAd::Start() {
  EventManager::Instance().AddListener<OnNativeAdLoaded>({this, &PanelNativeAd::HandleNativeAdLoaded}, true);
}

// Names the same object and method as the registration in Start(), so the bus does not go on
// calling a destroyed panel.
void PanelNativeAd::OnDestroy() {
  EventManager::Instance().RemoveListener<OnNativeAdLoaded>({this, &PanelNativeAd::HandleNativeAdLoaded});
}

void PanelNativeAd::OnEnable() { CreateLayout(); }

// The previous layout goes first, and content is cleared with it because it names that layout's
// parts. If the new root has no NativeAdAssetTemplate, content stays empty and the texts and
// images have nowhere to go.
void PanelNativeAd::CreateLayout() {
  Engine& engine = Engine::Current();
  if (SceneObject* old = panelMain.Get()) engine.DestroyNow(old);
  panelMain = nullptr;
  content = {};
  SceneObject* made = adObjectsTemplate.empty() ? nullptr : engine.Instantiate(adObjectsTemplate, &Object());
  if (made) {
    panelMain = Ref<SceneObject>(made);
    made->SetLocalScale(1);
    if (made->HasRect()) made->SetLocalPosition({0, 0, 0});
    if (auto* parts = made->GetComponent<NativeAdAssetTemplate>()) content = parts->content;
  } else {
    Log::Error("[Native Ads] no layout template \"" + adObjectsTemplate + "\"; the panel shows its loading part only");
  }
  Log::Info("[Native Ads] Init Panel");
  // The fresh layout stays hidden until HandleAdAssets() has filled it.
  SetActivePanelMain(false);
}

void PanelNativeAd::OnDisable() {
  if (SceneObject* old = panelMain.Get()) Engine::Current().Destroy(old);
  // Cleared at once, since HandleAdAssets() takes an empty panelMain to mean the panel is
  // disabled; the listener stays registered meanwhile.
  panelMain = nullptr;
  content = {};
}

void PanelNativeAd::SetActivePanelMain(bool enable) {
  if (panelMain) panelMain->SetActive(enable);
  if (panelLoading) panelLoading->SetActive(!enable);
}

void PanelNativeAdUGUI::HandleAdAssets(const NativeAdAssets* data) {
  // The test for an empty list also guards the front() call below.
  if (!data || data->imageAds.empty()) {
    Log::Info("[Native Ads] HandleAdAssets - Ad asset is null!");
    return;
  }
  if (!panelMain) return;  // disabled: the next enable makes a fresh layout that waits for the next advert
  SetLabel(content.labelTitle, data->textTitle);
  SetLabel(content.labelBody, data->textBody);
  SetLabel(content.labelAction, data->textAction);
  SetImage(content.iconMain, data->iconMain);
  SetImage(content.imageAd, data->imageAds.front());
  SetImage(content.logoAdChoice, data->iconAdChoice);
  // Comes last, so the layout replaces the loading part only when its texts and pictures are in
  // place.
  SetActivePanelMain(true);
}

}  // namespace ws
