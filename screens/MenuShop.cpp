// The shop dialog, its tab pages and its entries.
#include "screens/MenuShop.h"

#include <algorithm>

#include "ads/AdManager.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/CurrencySystem.h"
#include "foundation/GenericDelegate.h"
#include "foundation/PlayStates.h"
#include "remote/CustomEventTracker.h"
#include "screens/LabelCurrency.h"
#include "screens/PopupNotEnoughCoin.h"
#include "screens/PopupReceiveItem.h"

namespace ws {
namespace {
using PieStates = GenericDelegate<ThePieState::PIESTATE>;
}  // namespace

// ---- ShopTabPage ----

void ShopTabPage::Start() {
  // Each listener tests its Ref first, so a press that comes after the page is gone does nothing.
  // Stepping past either end is harmless because ShowPage() clamps the number it gets.
  Ref<ShopTabPage> self(this);
  if (buttonPrevious) buttonPrevious->AddListener([self] { if (self) self->ShowPage(self->Page() - 1); });
  if (buttonNext) buttonNext->AddListener([self] { if (self) self->ShowPage(self->Page() + 1); });
}

void ShopTabPage::SetTabLit(bool on) {
  if (tabFace) tabFace->color = on ? tabOn : tabOff;
  if (tabText) tabText->color = on ? textOn : textOff;
}

// Rounds up to whole pages: 9 entries give (9 + 8) / 9 = 1, 10 entries give 18 / 9 = 2. An empty
// or missing grid still counts as one page, which keeps the upper bound of the clamp in ShowPage()
// from falling below 0.
int ShopTabPage::PageCount() const {
  int entries = content ? static_cast<int>(content->ChildCount()) : 0;
  return std::max(1, (entries + kPerPage - 1) / kPerPage);
}

void ShopTabPage::ShowPage(int page) {
  page_ = std::clamp(page, 0, PageCount() - 1);
  if (content) {
    const int count = static_cast<int>(content->ChildCount());
    // Three cells and the two gaps between them; with the default sizes 3 * 152 + 2 * 10 = 476.
    const float rowWidth = kColumns * cellSize.x + (kColumns - 1) * spacing.x;
    for (int i = 0; i < count; ++i) {
      SceneObject* entry = content->Child(static_cast<size_t>(i));
      // The entry's place within the page shown. Entry 13 has slot 4 on page 1; on page 2 it has
      // slot -5 and on page 0 slot 13, both outside 0 to 8, so it is hidden there.
      const int slot = i - page_ * kPerPage;
      const bool onPage = slot >= 0 && slot < kPerPage;
      entry->SetActive(onPage);
      if (!onPage) continue;
      // Slot 4 is column 1, row 1. With the default sizes that gives x = -238 + 76 + 162 = 0, the
      // middle column, and y = -107 - 224 = -331.
      const int column = slot % kColumns, row = slot / kColumns;
      // From the grid's top left, so a page that is not full keeps its rows at the top.
      const float x = -rowWidth / 2 + cellSize.x / 2 + static_cast<float>(column) * (cellSize.x + spacing.x);
      const float y = -cellSize.y / 2 - static_cast<float>(row) * (cellSize.y + spacing.y);
      entry->SetRectAnchored({0.5f, 1}, cellSize, {x, y});
    }
  }
  const int pages = PageCount();
  if (pageBar) pageBar->SetActive(pages > 1);
  // page_ counts from 0 and the label from 1, so the first of two pages reads "1/2".
  if (labelPage) labelPage->SetText(std::to_string(page_ + 1) + "/" + std::to_string(pages));
  if (buttonPrevious) buttonPrevious->SetInteractable(page_ > 0);
  if (buttonNext) buttonNext->SetInteractable(page_ + 1 < pages);
}

// ---- the entries ----

ShopEntryAction ShopActionFor(bool owned, ShopItemType type) {
  // Ownership is tested before the type, so a coin or advert item that is already owned offers
  // Choose and is not sold a second time.
  if (owned || type == ShopItemType::Free) return ShopEntryAction::Choose;
  switch (type) {
    case ShopItemType::Coin: return ShopEntryAction::Buy;
    case ShopItemType::RewardAds: return ShopEntryAction::Watch;
    default: return ShopEntryAction::None;
  }
}

// The sprite count must exceed the index, not just equal it. The empty path returned otherwise
// makes Init() leave imageFace as the template has it.
std::string PipeShopTraits::FacePath(const std::string& key, const Model& model) {
  if (model.pipeFulls.size() > static_cast<size_t>(pipe_sprite::kShopFace)) return model.pipeFulls[pipe_sprite::kShopFace];
  Log::Error("On Change Pipe Clothes: skin " + key + " has " + std::to_string(model.pipeFulls.size()) +
             " full sprites, none at the shop face's index " + std::to_string(pipe_sprite::kShopFace) +
             "; its shop entry keeps the blank face");
  return "";
}

template <typename Traits>
void ShopEntry<Traits>::Awake() {
  if (checkMark) checkMark->SetActive(false);
  Ref<ShopEntry> self(this);
  if (buttonBuy) buttonBuy->AddListener([self] { if (self) self->Buy(); });
  if (buttonWatchAds) buttonWatchAds->AddListener([self] { if (self) self->WatchAds(); });
  if (buttonChoose) buttonChoose->AddListener([self] { if (self) self->Choose(); });
}

// Keeps its own copy of the record, so Buy() and RefreshComponents() work without looking it up
// again. It does not decide which button shows; RefreshComponents() has to follow.
template <typename Traits>
void ShopEntry<Traits>::Init(const std::string& itemKey, const Model& model) {
  key = itemKey;
  itemModel = model;
  if (labelCost) labelCost->SetText(LabelCurrency::FormatGrouped(model.cost));
  if (labelName) labelName->SetText(model.name);
  std::string face = Traits::FacePath(key, model);
  if (imageFace && !face.empty()) imageFace->sprite = Sprites::FromFile(face);
}

// Without a manager the item counts as not owned, so the type alone decides.
template <typename Traits>
ShopEntryAction ShopEntry<Traits>::Action() const {
  Manager* manager = Manager::Instance();
  return ShopActionFor(manager && manager->IsItemBought(key), itemModel.type);
}

template <typename Traits>
void ShopEntry<Traits>::RefreshComponents() {
  Manager* manager = Manager::Instance();
  const bool chosen = manager && manager->IsItemChoosed(key);
  const bool owned = manager && manager->IsItemBought(key);
  // One value drives the three buttons and the notForSale part, so no two of them can show
  // together.
  const ShopEntryAction action = ShopActionFor(owned, itemModel.type);
  if (checkMark) checkMark->SetActive(chosen);
  if (frame) frame->color = chosen ? frameOn : frameOff;
  // Independent of the action: an unowned Coin item with cost 0 shows Buy but no price tag.
  if (priceTag) priceTag->SetActive(!owned && itemModel.type != ShopItemType::Free && itemModel.cost > 0);
  if (buttonChoose) buttonChoose->Object().SetActive(action == ShopEntryAction::Choose);
  if (buttonBuy) buttonBuy->Object().SetActive(action == ShopEntryAction::Buy);
  if (buttonWatchAds) buttonWatchAds->Object().SetActive(action == ShopEntryAction::Watch);
  if (notForSale) notForSale->SetActive(action == ShopEntryAction::None);
}

template <typename Traits>
void ShopEntry<Traits>::Choose() {
  Manager* manager = Manager::Instance();
  if (!manager) {
    Log::Error(std::string("shop: no ") + Manager::kKindText + " manager; " + key + " is not selected");
    return;
  }
  // Selection is stored before OnSelect runs, because the shop's handler makes the entries of the
  // tab read it again. That is how the previously selected entry loses its check mark.
  manager->SelectItem(key);
  if (OnSelect) OnSelect(this);
}

// Ownership is recorded before Choose(), whose refresh reads it to replace the Buy or Watch button
// with Choose. A null eventName, as the background traits pass, sends nothing.
template <typename Traits>
void ShopEntry<Traits>::Unlocked(const char* eventName) {
  if (Manager* manager = Manager::Instance()) manager->UnlockItem(key, false);
  PopupReceiveItem::Show(imageFace ? imageFace->sprite : Sprite(), PopupReceiveItem::kNewItem);
  Choose();
  if (eventName) CustomEventTracker::Instance().TriggerEvent(eventName);
}

template <typename Traits>
void ShopEntry<Traits>::Buy() {
  // Copied so that the refusal branch can compare the balance without touching the entry, which
  // may be gone when the answer comes.
  const int cost = itemModel.cost;
  Ref<ShopEntry> self(this);
  CurrencySystem::WithDraw(CurrencyType::Currency_Coin, cost, [self, cost](bool paid) {
    if (paid) {
      if (self) self->Unlocked(Traits::kBuyEvent);
      return;
    }
    // A refusal with the coins there is the store failing to save (it shows its own notice):
    // the player has enough, so the not-enough-coins popup would be wrong.
    if (CurrencySystem::GetCurrency(CurrencyType::Currency_Coin) >= cost) {
      Log::Error("shop: the purchase could not be saved; nothing was taken and the item stays locked");
      return;
    }
    PopupNotEnoughCoin::Show();
    Log::Info("Not have enough coin!");
  });
}

template <typename Traits>
void ShopEntry<Traits>::WatchAds() {
  AdManager* ads = AdManager::Instance();
  if (!ads) {
    Log::Info("shop: no ad manager, no rewarded advert");
    return;
  }
  Ref<ShopEntry> self(this);
  // The key is copied into the callback because the reward must still unlock the item when the
  // entry no longer exists to be asked for it.
  const std::string itemKey = key;
  ads->ShowRewardAd([self, itemKey](bool earned) {
    if (!earned) return;  // refused or failed: the item stays locked, no message
    if (self) {
      // While the entry lives, the reward takes the same path as a purchase: unlock, popup,
      // selection, event. The branch below only unlocks and sends the event.
      self->Unlocked(Traits::kWatchEvent);
    } else if (Manager* manager = Manager::Instance()) {
      manager->UnlockItem(itemKey, true);  // the shop went while the advert played: still earned
      if (Traits::kWatchEvent) CustomEventTracker::Instance().TriggerEvent(Traits::kWatchEvent);
    } else {
      Log::Error("shop: a watched advert found no manager; " + itemKey + " could not be unlocked");
      return;
    }
    Log::Info("Watch ads and unlocked!");
  });
}

// The member templates are defined in this source file, so both kinds must be instantiated here
// for other source files to link against them. A new traits type needs its own line.
template class ShopEntry<PipeShopTraits>;
template class ShopEntry<BackgroundShopTraits>;

// ---- MenuShop ----

void MenuShop::Show() {
  Open();
  MenuShop* shop = Instance();
  if (!shop) return;  // no template: the menu manager has said so
  // Has to come before the broadcast: once BLOCKING has reached the tiles, the ones that were free
  // can no longer be told from the rest.
  shop->tilesFreeBefore_.Remember();
  PieStates::TriggerEvent(ThePieState::PIESTATE::BLOCKING);
}

// With no instance no shop was opened, so there are no remembered tiles to give back.
void MenuShop::Hide() {
  MenuShop* shop = Instance();
  if (!shop) return;
  Close();
  shop->tilesFreeBefore_.Release();
}

void MenuShop::OnDisable() { tilesFreeBefore_.Release(); }

void MenuShop::Start() {
  if (uiTabParent) uiTabParent->ShowTab(0);
  // Each tab gets its own refresh method as a member pointer, so a selection among the pipes
  // leaves the background entries alone. A null manager is dealt with inside BuildTab().
  BuildTab(panelShopPipe.Get(), shopItemUIPipe, ShopManagerPipe::Instance(), uiShopItems, pagePipe.Get(),
           &MenuShop::OnSelectPipe);
  BuildTab(panelShopBackground.Get(), shopItemUIBackGround, ShopManagerBackground::Instance(), uiShopBackGrounds,
           pageBackground.Get(), &MenuShop::OnSelectBG);
  Ref<MenuShop> self(this);
  if (buttonBack) buttonBack->AddListener([self] { if (self) Hide(); });
}

// Empties the panel, then makes one entry per catalogue record, in the manager's order. That order
// fixes the index of each entry and with it its page.
template <typename Entry, typename Manager>
void MenuShop::BuildTab(SceneObject* panel, const std::string& entryTemplate, Manager* manager,
                        std::vector<Ref<Entry>>& entries, ShopTabPage* page, void (MenuShop::*onSelect)()) {
  if (!panel) return;
  while (panel->ChildCount() > 0) Engine::Current().DestroyNow(panel->Child(panel->ChildCount() - 1));
  // The old entries went with the panel's children, so their Refs are dropped before new ones are
  // added.
  entries.clear();
  if (!manager) {
    Log::Error(std::string("shop: no ") + Manager::kKindText + " manager; its tab stays empty");
    return;
  }
  Ref<MenuShop> self(this);
  int selected = 0;
  for (const auto& [key, record] : manager->GetItemGroup()) {
    SceneObject* made = Engine::Current().Instantiate(entryTemplate, panel);
    Entry* entry = made ? made->GetComponent<Entry>() : nullptr;
    if (!entry) {
      Log::Error("shop: the entry template " + entryTemplate + " made no entry; the tab stops at " + key);
      // An object without the expected component is removed so that it does not stay in the panel
      // as a stray child. Entries made before it remain usable.
      if (made) Engine::Current().DestroyNow(made);
      break;
    }
    made->SetLocalScale(1);
    entry->Init(key, record);
    // OnSelect passes the entry, but the handler refreshes the whole tab and has no use for it.
    entry->OnSelect = [self, onSelect](auto*) {
      if (self) (self.Get()->*onSelect)();
    };
    entry->RefreshComponents();  // right from the first frame, before the entry starts
    // Taken before the entry is appended, so the list's size is the index this entry is about to
    // get.
    if (manager->IsItemChoosed(key)) selected = static_cast<int>(entries.size());
    entries.emplace_back(entry);
  }
  // Comes after the loop because paging counts and places the finished entries. A selected index
  // of 11 opens page 11 / 9 = 1; with nothing selected the index stays 0 and the first page opens.
  if (page) page->ShowPageOf(selected);
}

void MenuShop::OnEnable() {
  // Shown again (the dialog is kept when it closes): the wheel or a gift may have changed what
  // is owned and worn meanwhile.
  OnSelectPipe();
  // Both tabs are refreshed, not just the visible one. While the lists are still empty, the two
  // calls do nothing.
  OnSelectBG();
}

void MenuShop::OnSelectPipe() {
  for (const Ref<UIShopItem>& entry : uiShopItems)
    if (entry) entry->RefreshComponents();
}

void MenuShop::OnSelectBG() {
  for (const Ref<UIShopItemBackGround>& entry : uiShopBackGrounds)
    if (entry) entry->RefreshComponents();
}


}  // namespace ws
