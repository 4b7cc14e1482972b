// The gift draw, its display and its payment.
#include "screens/GiftDefination.h"

#include "economy/ShopCatalogue.h"
#include "economy/ShopManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/CurrencySystem.h"
#include "foundation/EventManager.h"
#include "platform/PreferenceStore.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/PopupReceiveCoinCongrat.h"
#include "screens/PopupReceiveItem.h"

namespace ws {
namespace {

// An empty key means there is nothing to give. A missing shop manager yields the same empty
// string, so the draw falls back to another gift instead of failing when no shop runs.
std::string RandomNotOwnedPipe() {
  ShopManagerPipe* pipes = ShopManagerPipe::Instance();
  return pipes ? pipes->GetRandomItemDidNotBought() : std::string();
}
std::string RandomNotOwnedBackground() {
  ShopManagerBackground* backgrounds = ShopManagerBackground::Instance();
  return backgrounds ? backgrounds->GetRandomItemDidNotBought() : std::string();
}

// Whether the store holds everything it was given: a write that failed stays pending.
bool StoreSaved() { return PreferenceStore::Current().UnsavedChanges() == 0; }

// Used in the log lines after a failed save. The fixed text stands in when the store gives no
// reason, so the brackets in the message are not left empty.
std::string StoreTrouble() {
  const std::string& why = PreferenceStore::Current().SaveTrouble();
  return why.empty() ? "the store could not save it" : why;
}

}  // namespace

std::string GiftDefination_Flowrin::CoinLabel(int32_t amount) { return "+" + std::to_string(amount) + " coin"; }

void GiftDefination_Flowrin::Init(Label* label, Image* icon) {
  labelInfor = Ref<Label>(label);
  iconItem = Ref<Image>(icon);
}

// Label and icon are tested separately, so a gift may have one, both or neither. An empty sprite
// is assigned too, which keeps the picture of an earlier gift from staying beside a new text.
void GiftDefination_Flowrin::Show(const std::string& text, const Sprite& icon) {
  if (labelInfor) labelInfor->SetText(text);
  if (iconItem) iconItem->sprite = icon;
}

// ---- the draw ----

void GiftDefination_Flowrin::CreateRandomGift() {
  Random& rng = Engine::Current().Rng();
  const int a = rng.Range(0, 100);
  // The comparison is made in float, so a fractional chance works as if rounded up to the next
  // whole percent: at 12.5 the values 0 to 12 pass, 13 in 100.
  if (static_cast<float>(a) < RemoteSettingsManager::Settings().gift_box_chance_get_item) {
    if (rng.Range(0, 2) == 0) CreateGiftPipe();
    else CreateGiftBackground();
    return;
  }
  CreateGiftCoin();
}

void GiftDefination_Flowrin::CreateGiftCoin() { CreateGiftCoin(RemoteSettingsManager::Settings().gift_box_free_coin_big); }

// Clears the item key, as the item gifts zero the coins, so the fields describe one gift at a
// time. The amount is not checked here; PayCoins refuses zero or less at the claim.
void GiftDefination_Flowrin::CreateGiftCoin(int32_t amount) {
  giftType = FlowrinGiftType::Coin;
  coinValue = amount;
  itemKey.clear();
  Show(CoinLabel(amount), spriteCoin ? spriteCoin : Sprites::FromFile(kCoinIcon));
}

void GiftDefination_Flowrin::CreateGiftPipe() {
  const std::string key = RandomNotOwnedPipe();
  if (!key.empty()) return MakePipe(key);
  // This draw only tests whether a background is left; its key is not the one given.
  const std::string background = RandomNotOwnedBackground();
  if (background.empty()) return CreateGiftCoin();
  MakeBackground(RandomNotOwnedBackground());  // drawn again, as a background draw would
}

// The fall-back calls MakePipe, not CreateGiftPipe. If the two creators called each other, a
// player who owns everything would send them round without end; this way coins close the chain.
void GiftDefination_Flowrin::CreateGiftBackground() {
  const std::string key = RandomNotOwnedBackground();
  if (!key.empty()) return MakeBackground(key);
  const std::string pipe = RandomNotOwnedPipe();
  if (pipe.empty()) return CreateGiftCoin();
  MakePipe(pipe);
}

// Type and key are set before the icon is looked up, so a skin without a picture is still a
// complete gift, shown with an empty sprite.
void GiftDefination_Flowrin::MakePipe(const std::string& key) {
  giftType = FlowrinGiftType::Pipe;
  itemKey = key;
  coinValue = 0;
  Sprite icon;
  ShopManagerPipe* pipes = ShopManagerPipe::Instance();
  const ShopItemModel* skin = pipes ? pipes->GetShopItemModelByKey(key) : nullptr;
  // The icon is entry 1, so the list needs at least two entries; with one, 1 > 1 fails and the
  // sprite stays empty.
  if (skin && skin->pipeFulls.size() > static_cast<size_t>(pipe_sprite::kIcon))
    icon = Sprites::FromFile(skin->pipeFulls[pipe_sprite::kIcon]);
  Show(kPipeLabel, icon);
}

void GiftDefination_Flowrin::MakeBackground(const std::string& key) {
  giftType = FlowrinGiftType::Background;
  itemKey = key;
  coinValue = 0;
  Sprite icon;
  ShopManagerBackground* backgrounds = ShopManagerBackground::Instance();
  const ShopBackGroundModel* place = backgrounds ? backgrounds->GetShopItemModelByKey(key) : nullptr;
  if (place && !place->icon.empty()) icon = Sprites::FromFile(place->icon);
  Show(kBackgroundLabel, icon);
}

// ---- the payment ----

bool GiftDefination_Flowrin::ClaimGift() {
  // Paying does not clear the gift: type, amount and key stay as drawn. A caller that may claim
  // again draws a new gift after a true result, as GiftBox does; otherwise the same coins would be
  // paid twice.
  switch (giftType) {
    case FlowrinGiftType::Coin: return PayCoins();
    case FlowrinGiftType::Pipe: return PayPipe();
    case FlowrinGiftType::Background: return PayBackground();
  }
  // Reached only if giftType holds a value outside the three enumerators; that counts as not paid.
  return false;
}

bool GiftDefination_Flowrin::PayCoins() {
  // Also catches a claim made before any draw, since a fresh component is a coin gift of 0.
  if (coinValue <= 0) {
    Log::Error("gift: a coin gift of " + std::to_string(coinValue) + " coins pays nothing");
    return false;
  }
  // All or nothing: coins announced as paid must be in the file.
  PreferenceStore::Batch batch;
  // The change is held back here and raised only after the commit succeeds, so listeners do not
  // react to a balance that was then discarded.
  OnCurrencyChange change = CurrencySystem::AddToBatch(batch, CurrencyType::Currency_Coin, coinValue);
  if (!PreferenceStore::Current().CommitOrDiscard(batch)) {
    Log::Error("gift: " + std::to_string(coinValue) + " coins could not be saved (" + StoreTrouble() +
               "); nothing is paid");
    return false;
  }
  EventManager::Instance().TriggerEvent(change);
  PopupReceiveCoinCongrat::Show(coinValue);
  return true;
}

bool GiftDefination_Flowrin::PayPipe() {
  ShopManagerPipe* pipes = ShopManagerPipe::Instance();
  if (!pipes) {
    Log::Error("gift: no pipe-skin manager runs; the skin \"" + itemKey + "\" is not paid");
    return false;
  }
  // Checked before UnlockItem, so an unknown or empty key changes nothing in the shop.
  if (!pipes->GetShopItemModelByKey(itemKey)) {
    Log::Error("gift: the pipe skin \"" + itemKey + "\" is not in the catalogue; nothing is paid");
    return false;
  }
  // Unlike the coins, this is not undone when the save fails. The false returned below then means
  // "not saved yet", not "nothing happened".
  pipes->UnlockItem(itemKey, true);
  if (!StoreSaved()) {
    Log::Error("gift: the pipe skin \"" + itemKey + "\" is worn for this run but could not be saved (" + StoreTrouble() +
               "); it is saved with the next good write");
    return false;
  }
  // The picture comes from the skin worn after the unlock, not from the drawn key, so the dialog
  // shows what the player now wears.
  const ShopItemModel* worn = pipes->CurrentItemModel();
  Sprite icon;
  if (worn && worn->pipeFulls.size() > static_cast<size_t>(pipe_sprite::kIcon))
    icon = Sprites::FromFile(worn->pipeFulls[pipe_sprite::kIcon]);
  PopupReceiveItem::Show(icon, PopupReceiveItem::kNewPipe);
  return true;
}

// Follows the same order as PayPipe: manager, catalogue, unlock, save check, dialog. A change to
// one usually belongs in the other as well.
bool GiftDefination_Flowrin::PayBackground() {
  ShopManagerBackground* backgrounds = ShopManagerBackground::Instance();
  if (!backgrounds) {
    Log::Error("gift: no background manager runs; the background \"" + itemKey + "\" is not paid");
    return false;
  }
  if (!backgrounds->GetShopItemModelByKey(itemKey)) {
    Log::Error("gift: the background \"" + itemKey + "\" is not in the catalogue; nothing is paid");
    return false;
  }
  backgrounds->UnlockItem(itemKey, true);
  if (!StoreSaved()) {
    Log::Error("gift: the background \"" + itemKey + "\" is worn for this run but could not be saved (" +
               StoreTrouble() + "); it is saved with the next good write");
    return false;
  }
  const ShopBackGroundModel* worn = backgrounds->CurrentItemModel();
  // A background without an icon still gets its dialog, with an empty sprite.
  PopupReceiveItem::Show(worn && !worn->icon.empty() ? Sprites::FromFile(worn->icon) : Sprite(),
                         PopupReceiveItem::kNewBackground);
  return true;
}

}  // namespace ws
