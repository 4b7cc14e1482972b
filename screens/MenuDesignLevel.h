// The level editor's menu bar: the order button ("Set Order: Off" / "Set Order: On") and the
// order status ("Order Design: ON" in green, "Order Design: OFF" in red), and the lock button
// that switches the lock mode ("Lock: Off" / "Lock: On").
#pragma once

#include <functional>

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/Singleton.h"

namespace ws {

class MenuDesignLevel : public SingletonMono<MenuDesignLevel> {
 public:
  Ref<Label> labelOrderStatus;
  Ref<Button> buttonSetOrder;  // with a Label child
  Ref<Button> buttonLock;      // with a Label child

  static constexpr Color kOn = Color::Rgb(0x3ccf6e);
  static constexpr Color kOff = Color::Rgb(0xe8504a);

  // Set by the level design manager: switch its order mode (it then calls ShowOrderState) and
  // the lock mode (returning the new state).
  std::function<void()> switchOrder;
  std::function<bool()> switchLock;

  void Start() override;
  // The order button: switches the manager's order mode.
  void OnSetOrder();
  // The lock button (and the L key): switches lock mode.
  void OnLock();
  // Shows the order mode on the button and the status (the manager calls it on every switch).
  void ShowOrderState(bool on);
  void ShowLockState(bool on);
};

}  // namespace ws
