// The toggle control's on/off callbacks.
#include "foundation/ToggleStatusUI.h"

#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace ws {

// Connects the Toggle on the same object to two replaceable callbacks. Awake finds the toggle and
// adds one listener; each change it reports then runs the on or off action last stored by Init.
// Without a Toggle, the setters do nothing.
void ToggleStatusUI::Awake() {
  toggle_ = Ref<Toggle>(Object().GetComponent<Toggle>());
  if (!toggle_) {
    Log::Error("ToggleStatusUI on " + Object().Name() + ": no Toggle on the object; switching it does nothing");
    return;
  }
  // The toggle may outlive this component (removed alone), so the listener checks first.
  Ref<ToggleStatusUI> self(this);
  toggle_->AddListener([self](bool on) {
    if (self) self->OnToggleChange(on);
  });
}

void ToggleStatusUI::Init(std::function<void()> onEnable, std::function<void()> onDisable) {
  onToggleEnable = std::move(onEnable);
  onToggleDisable = std::move(onDisable);
}

void ToggleStatusUI::SetToggle(bool enable) {
  if (toggle_) toggle_->SetIsOn(enable);
}

void ToggleStatusUI::ShowToggle(bool enable) {
  if (toggle_) toggle_->SetIsOnWithoutNotify(enable);
}

void ToggleStatusUI::OnToggleChange(bool enable) {
  const std::function<void()>& action = enable ? onToggleEnable : onToggleDisable;
  // Calling an empty std::function would throw, so a switch made before Init is ignored.
  if (action) action();
}

}  // namespace ws
