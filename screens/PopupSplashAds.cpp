// The welcome popup.
#include "screens/PopupSplashAds.h"

#include "ads/AdManager.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "foundation/CurrencySystem.h"
#include "screens/LabelCurrency.h"

namespace ws {
namespace {

struct BonusSlot {
  bool paid = false;
};
// Returns a reference into the slot of the current Services, so assigning to Paid() changes the
// stored flag. Kept outside the popup, the flag outlasts any one popup object.
bool& Paid() { return Services::Current().Slot<BonusSlot>().paid; }

}  // namespace

std::string PopupSplashAds::BonusText(int32_t amount) { return "+" + LabelCurrency::FormatGrouped(amount); }

bool PopupSplashAds::BonusPaid() { return Paid(); }

void PopupSplashAds::Start() {
  if (labelCoin) labelCoin->SetText(BonusText(coinBonus));
  if (!Paid()) {
    // Marked before the coins are added, so anything AddCurrency sets off already sees the bonus
    // as paid.
    Paid() = true;
    CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, coinBonus);
    Log::Info("welcome: " + std::to_string(coinBonus) + " coins paid");
  } else {
    Log::Info("welcome: the bonus of this run is already paid; nothing more");
  }
  if (buttonClose) buttonClose->AddListener([] { Hide(); });
  if (AdManager* ads = AdManager::Instance()) ads->ShowNative(0.5f, 0.9f, 1, "default");
}

}  // namespace ws
