// The level editor's menu bar.
#include "screens/MenuDesignLevel.h"


namespace ws {
namespace {

// A missing button, or one with no label below it, is left alone without an error.
void SetCaption(const Ref<Button>& button, const std::string& text) {
  if (!button) return;
  if (auto* label = button->Object().GetComponentInChildren<Label>()) label->SetText(text);
}

}  // namespace

void MenuDesignLevel::Start() {
  SetCaption(buttonSetOrder, "Set Order: Off");
  if (buttonSetOrder) buttonSetOrder->AddListener([this] { OnSetOrder(); });
  if (buttonLock) buttonLock->AddListener([this] { OnLock(); });
}

void MenuDesignLevel::OnSetOrder() {
  if (switchOrder) switchOrder();
}

void MenuDesignLevel::OnLock() {
  // The callback returns the new state, so the caption is set here; OnSetOrder gets nothing back
  // and leaves it to ShowOrderState. With no callback set, neither press changes a caption.
  if (switchLock) ShowLockState(switchLock());
}

void MenuDesignLevel::ShowOrderState(bool on) {
  SetCaption(buttonSetOrder, on ? "Set Order: On" : "Set Order: Off");
  // The status label is optional; the button's caption has already changed by now.
  if (!labelOrderStatus) return;
  labelOrderStatus->SetText(on ? "Order Design: ON" : "Order Design: OFF");
  labelOrderStatus->SetColor(on ? kOn : kOff);
}

void MenuDesignLevel::ShowLockState(bool on) { SetCaption(buttonLock, on ? "Lock: On" : "Lock: Off"); }

}  // namespace ws
