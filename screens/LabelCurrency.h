// A label that always shows the coin balance, with group separators ("12,500").
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/Events.h"

namespace ws {

class LabelCurrency : public Component {
 public:
  Ref<Label> label;

  void Awake() override;
  void OnEnable() override { SetTextMoney(); }
  void HandleCurrencyChange(const OnCurrencyChange&) { SetTextMoney(); }
  void SetTextMoney();

  // 1234567 -> "1,234,567"; negative balances keep their sign.
  static std::string FormatGrouped(long long value);
};

}  // namespace ws
