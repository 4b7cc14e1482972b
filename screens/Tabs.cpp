// The tab bar's show and hide rules.
#include "screens/Tabs.h"

#include "engine/SceneObject.h"
#include "engine/Tween.h"

namespace ws {
namespace {
int gNextTabButtonId = 1;
}  // namespace

// ---- UITabChild ----

void UITabChild::Show() {
  Object().SetActive(true);
  OnShow();
}

void UITabChild::Hide() {
  OnHide();
  Object().SetActive(false);
}

// ---- UITabButton ----

UITabButton::UITabButton() : id_(gNextTabButtonId++) {}

void UITabButton::Awake() {
  if (!image) image = Ref<Image>(Object().GetComponent<Image>());
  SetIcon(iconOff);
}

void UITabButton::Start() {
  if (auto* button = Object().GetComponent<Button>()) {
    Ref<UITabButton> self(this);
    button->AddListener([self] {
      if (self) self->ShowTab();
    });
  }
}

void UITabButton::Init(UITabParent* parent) { tabParent = Ref<UITabParent>(parent); }

void UITabButton::ShowTab() {
  if (tab && tab->Object().ActiveSelf()) return;
  if (tabParent) tabParent->HideAllTabs(Id());
  SetScale(kSelectedScale);
  if (tab) tab->Show();
  SetIcon(iconOn);
}

void UITabButton::HideTab() {
  if (tab) tab->Hide();
  SetScale(kRestingScale);
  SetIcon(iconOff);
}

void UITabButton::SetScale(float s) {
  // A zero-length tween on real time, so the change lands while the game is paused too.
  Tweens::Scale(&Object(), s, 0)->SetUpdate(true);
}

void UITabButton::SetIcon(const Sprite& icon) {
  if (image && icon) image->sprite = icon;
}

// ---- UITabParent ----

void UITabParent::Awake() {
  InitButtons();
  HideAllTabs(-1);
}

void UITabParent::InitButtons() {
  for (auto& b : tabButtons)
    if (b) b->Init(this);
}

void UITabParent::HideAllTabs(int excludeId) {
  for (auto& b : std::vector<Ref<UITabButton>>(tabButtons))
    if (b && b->Id() != excludeId) b->HideTab();
}

void UITabParent::ShowTab(int id) {
  if (tabButtons.empty()) return;
  int n = static_cast<int>(tabButtons.size());
  // Wrapped into range also for negative ids, which a plain % would leave negative.
  int index = ((id % n) + n) % n;
  if (UITabButton* b = tabButtons[static_cast<size_t>(index)].Get()) b->ShowTab();
}

}  // namespace ws
