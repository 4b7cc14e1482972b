// A two-state toggle control's behaviour: one callback for switching on, one for switching off.
// It sits on the object of an engine Toggle and listens to it from Awake on.
//
//   statusUI->ShowToggle(storedOn);             // shows the state; nothing is notified
//   statusUI->Init([] { ... on ... }, [] { ... off ... });
//
// SetToggle only notifies when the state actually changes, so showing a stored state before
// the callbacks are installed triggers nothing here; ShowToggle notifies nobody at all, so the
// toggle's other listeners (its click sound) do not take the shown state for a press. Main
// thread only.
#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/ui/Graphics.h"

namespace ws {

class ToggleStatusUI : public Component {
 public:
  std::function<void()> onToggleEnable;
  std::function<void()> onToggleDisable;

  // Registers OnToggleChange with the Toggle on this object (logged when there is none).
  void Awake() override;
  void Init(std::function<void()> onEnable, std::function<void()> onDisable);
  // Sets the control's state; the control calls OnToggleChange only when it changes.
  // Kept from the design; nothing calls it yet.
  void SetToggle(bool enable);
  // Shows a state without notifying any listener of the control.
  void ShowToggle(bool enable);
  // Runs onToggleEnable when `enable`, else onToggleDisable, if set.
  void OnToggleChange(bool enable);

 private:
  Ref<Toggle> toggle_;
};

}  // namespace ws
