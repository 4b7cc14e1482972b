// The "progress can't be saved" strip.
#include "content/SaveNotice.h"

#include "content/UiParts.h"
#include "engine/Tween.h"
#include "engine/ui/Graphics.h"
#include "foundation/Palette.h"
#include "platform/PreferenceStore.h"

namespace ws {
namespace {
constexpr Color kStripInk = Color::Rgb(0x3a1d00);
constexpr Color kStripFill = Color::Rgb(0xffd166);
constexpr Vec2 kStripSize{500, 72};  // fits the narrowest screen (540 logical pixels)
}  // namespace

void SaveNotice::Awake() {
  SingletonDontDestroyMonoAuto::Awake();
  // A duplicate leaves before building anything, so its refs stay empty; Show, Showing and Text
  // test for that.
  if (IsDuplicate()) return;
  auto* canvas = Object().AddComponent<Canvas>();
  canvas->sortingOrder = kSortingOrder;
  canvas->overrideSorting = true;
  Object().SetRectStretched();

  SceneObject* strip = Object().AddChild("Strip");
  strip->SetRectAnchored({0.5f, 1}, kStripSize, {0, -56});
  fade_ = Ref<FadeGroup>(strip->AddComponent<FadeGroup>());
  fade_->blocksRaycasts = false;
  fade_->interactable = false;
  AddImage(strip, "Back", {0.5f, 0.5f}, kStripSize, {0, 0}, Sprites::Rounded(kStripSize, 20), kStripFill);
  label_ = Ref<Label>(AddLabel(strip, "Text", {0.5f, 0.5f}, kStripSize - Vec2{28, 8}, {0, 0}, 24, kStripInk));
  label_->bold = true;
  label_->autoShrink = true;
  strip_ = Ref<SceneObject>(strip);
  // Only the strip is hidden; this component's own object stays active so that Update keeps
  // watching the store.
  strip->SetActive(false);
}

void SaveNotice::Update() {
  const PreferenceStore& store = PreferenceStore::Current();
  // An episode without a reason text is not marked as shown, so it can still appear once the text
  // arrives. With shownEpisode_ 0, episode 1 shows once, then matches on later frames.
  if (store.TroubleEpisode() == shownEpisode_ || store.SaveTrouble().empty()) return;
  shownEpisode_ = store.TroubleEpisode();
  Show(store.SaveTrouble(), store.GetOrigin() == PreferenceStore::Origin::ReadOnly);
}

void SaveNotice::Show(const std::string& reason, bool forTheRun) {
  if (!strip_ || !fade_ || !label_) return;
  label_->SetText(kPrefix + reason);
  strip_->SetActive(true);
  // An earlier fade leaves alpha at 0, so a new episode must restore it.
  fade_->SetAlpha(1);
  if (forTheRun) return;
  Ref<SceneObject> strip = strip_;
  // The fade starts after 6 seconds and takes 0.5, so the strip goes inactive at about 6.5. The
  // callback holds a Ref and tests it in case the strip is gone by then.
  Tweens::Fade(fade_.Get(), 0.0f, 0.5f)->SetDelay(kShowSeconds)->SetUpdate(true)->OnComplete([strip] {
    if (strip) strip->SetActive(false);
  });
}

// Stays true during the fade, until the strip is deactivated.
bool SaveNotice::Showing() const { return strip_ && strip_->ActiveInHierarchy(); }

std::string SaveNotice::Text() const { return label_ ? label_->text : ""; }

void InstallSaveNotice() { SaveNotice::Instance(); }

}  // namespace ws
