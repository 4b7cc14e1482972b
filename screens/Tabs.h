// A tab bar: buttons that each show one page and hide the others. The selected button sits at
// full size with its "on" icon; the others rest slightly smaller with their "off" icon.
//
//   parent->tabButtons = {Ref(skins), Ref(backgrounds)};
//   parent->ShowTab(0);   // the shop opens on its first tab
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Graphics.h"

namespace ws {

class UITabParent;

// A tab's page. Derived pages hook OnShow/OnHide.
class UITabChild : public Component {
 public:
  virtual void Show();  // activates the page, then OnShow()
  virtual void OnShow() {}
  virtual void Hide();  // OnHide(), then deactivates the page
  virtual void OnHide() {}
};

class UITabButton : public Component {
 public:
  static constexpr float kSelectedScale = 1.0f;
  static constexpr float kRestingScale = 0.95f;

  Ref<UITabChild> tab;
  Sprite iconOff;
  Sprite iconOn;
  Ref<UITabParent> tabParent;
  Ref<Image> image;

  UITabButton();
  // This button's identity, what HideAllTabs compares with.
  int Id() const { return id_; }

  void Awake() override;  // takes its picture and shows iconOff
  void Start() override;  // its button shows its tab
  void Init(UITabParent* parent);
  // Shows its tab and hides the others, unless its page is already showing.
  void ShowTab();
  void HideTab();

 private:
  void SetScale(float s);
  void SetIcon(const Sprite& icon);
  int id_;
};

class UITabParent : public Component {
 public:
  std::vector<Ref<UITabButton>> tabButtons;

  void Awake() override;  // InitButtons(), then HideAllTabs(-1)
  void InitButtons();
  // HideTab() on every button except the one whose Id() is excludeId (-1: none excepted).
  void HideAllTabs(int excludeId);
  // Shows the button at id modulo the number of buttons (nothing when there are none).
  void ShowTab(int id);
};

}  // namespace ws
