// The live coin label.
#include "screens/LabelCurrency.h"

#include "engine/SceneObject.h"
#include "foundation/CurrencySystem.h"
#include "foundation/EventManager.h"

namespace ws {

// A label not assigned beforehand is looked up on this same object; the text is then set at once,
// since the listener reports only later changes.
void LabelCurrency::Awake() {
  if (!label) label = Ref<Label>(Object().GetComponent<Label>());
  SetTextMoney();
  EventManager::Instance().AddListener<OnCurrencyChange>({this, &LabelCurrency::HandleCurrencyChange});
}

void LabelCurrency::SetTextMoney() {
  // Whatever currency changed, the label shows coins.
  if (label) label->SetText(FormatGrouped(CurrencySystem::GetCurrency(CurrencyType::Currency_Coin)));
}

std::string LabelCurrency::FormatGrouped(long long value) {
  bool negative = value < 0;
  // Negating as unsigned avoids the signed overflow that the lowest long long would cause.
  unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(v), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // For 12500 the comma falls at i = 2, where 5 - 2 = 3 digits remain.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

}  // namespace ws
