// The rating prompt: a card that asks the player to rate the game on its store page. Rate
// buttons open the page and report the press; PanelRate shows the prompt only to players who
// have not rated (and only while the settings ask for it).
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class PopupRate : public SimpleMenu<PopupRate> {
 public:
  Ref<Button> buttonCancel;

  void Start() override;  // buttonCancel -> Cancel()
  void Cancel();          // hides the popup
  void OnBackPressed() override { Cancel(); }
};

// Shows `panelRate` to a player who may still rate, `decorate` to everybody else.
class PanelRate : public Component {
 public:
  Ref<SceneObject> decorate;
  Ref<SceneObject> panelRate;

  // Counts as rated when is_enable_rate_panel is off or the "rated" flag is stored.
  static bool PlayerCountsAsRated();
  void OnEnable() override;
};

class ButtonRate : public Component {
 public:
  static constexpr const char* kStorePagePrefix = "market://details?id=";
  static constexpr const char* kNormalEvent = "click_button_rate_normal_";
  static constexpr const char* kHighlightEvent = "click_button_rate_highlight_";

  bool isSaveRated = false;
  std::string eventName;

  // The game's store page: the prefix and the installed package's id.
  static std::string StorePage();
  // Hidden for good when is_disable_for_release is on; otherwise its button presses OnPress.
  void Start() override;
  void OnPress();
};

}  // namespace ws
