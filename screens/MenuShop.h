// The shop: two tabs, the pipe skins and the backgrounds, each a grid of entries with the
// item's face, name and price and exactly one way forward -- Choose (owned or free), Buy (coins)
// or Watch (a rewarded advert) -- and a check mark on the selected one. Unlocking announces the
// item ("New item!"), selects it and refreshes the entries of its tab only.
//
//   MenuShop::Show();   // from ButtonShop (home, the end card); Back or the back key hides it
//
// The board under the shop takes no taps while it is open. Closing gives the tiles back exactly
// the state they had when it opened: a solved board stays solved, tiles under the pause popup
// stay blocked, a board in play is playable again.
//
// Entries are made once, when the shop first starts (the dialog is kept when it closes), and
// refreshed whenever it is shown again. A tab holds nine entries (3 x 3) a page; with more, the
// arrows under the grid turn its pages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ThePie.h"
#include "economy/ShopManager.h"
#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"
#include "screens/Tabs.h"

namespace ws {


enum class ShopEntryAction { Choose, Buy, Watch, None };

// What an entry offers, the state table in order: owned or Free -> Choose; Coin -> Buy;
// RewardAds -> Watch; LuckySpin -> nothing (only the wheel and the gifts give it).
ShopEntryAction ShopActionFor(bool owned, ShopItemType type);

// A tab's page of the shop: a grid of entries cut into pages of nine, and the tab button's face,
// lit while the page shows.
class ShopTabPage : public UITabChild {
 public:
  static constexpr int kColumns = 3;
  static constexpr int kPerPage = 9;

  Ref<SceneObject> content;  // the entries' parent
  Vec2 cellSize{152, 214};
  Vec2 spacing{10, 10};
  Ref<Image> tabFace;  // the tab button's face and caption
  Ref<Label> tabText;
  Color tabOn = Color::White(), tabOff = Color::White();
  Color textOn = Color::White(), textOff = Color::White();
  Ref<SceneObject> pageBar;  // arrows and counter, shown only with more than one page
  Ref<Button> buttonPrevious;
  Ref<Button> buttonNext;
  Ref<Label> labelPage;

  void Start() override;  // wires the arrows
  void OnShow() override { SetTabLit(true); }
  void OnHide() override { SetTabLit(false); }
  int Page() const { return page_; }
  int PageCount() const;
  // Places the entries of `page` (clamped to the pages there are) and hides the others.
  void ShowPage(int page);
  // Shows the page holding the entry at `index` (catalogue order).
  void ShowPageOf(int index) { ShowPage(index / kPerPage); }

 private:
  void SetTabLit(bool on);
  int page_ = 0;
};

// What tells the two kinds of entry apart.
struct PipeShopTraits {
  using Manager = ShopManagerPipe;
  using Model = ShopItemModel;
  static constexpr const char* kBuyEvent = "buy_shop_item_with_coin";
  static constexpr const char* kWatchEvent = "claim_shop_item_free_ads";
  // The skin's full look at kShopFace; "" (logged) when the skin has no such sprite.
  static std::string FacePath(const std::string& key, const Model& model);
};
struct BackgroundShopTraits {
  using Manager = ShopManagerBackground;
  using Model = ShopBackGroundModel;
  static constexpr const char* kBuyEvent = nullptr;  // background entries send no events
  static constexpr const char* kWatchEvent = nullptr;
  static std::string FacePath(const std::string&, const Model& model) { return model.icon; }
};

// One entry of the shop: face, name, price and the one action of its state.
template <typename Traits>
class ShopEntry : public Component {
 public:
  using Model = typename Traits::Model;
  using Manager = typename Traits::Manager;

  Ref<Image> imageFace;
  Ref<Button> buttonWatchAds;
  Ref<Button> buttonBuy;
  Ref<Label> labelCost;
  Ref<Button> buttonChoose;
  Ref<SceneObject> checkMark;
  Ref<Label> labelName;
  Ref<SceneObject> priceTag;  // the coin and labelCost: shown while the item is to be had for a price
  Ref<SceneObject> notForSale;  // in the action's place while the item is only won (LuckySpin)
  Ref<Image> frame;           // the entry's card, lit while its item is the selected one
  Color frameOn = Color::White(), frameOff = Color::White();
  // Set by the shop: called after every selection made through this entry.
  std::function<void(ShopEntry*)> OnSelect;
  Model itemModel{};
  std::string key;

  void Awake() override;  // hides the check mark, wires the three buttons
  void Start() override { RefreshComponents(); }
  // Binds the entry to its record: the price grouped ("15,000"), the face, the name.
  void Init(const std::string& itemKey, const Model& model);
  // The check mark and the one action button from ownership and selection.
  void RefreshComponents();
  ShopEntryAction Action() const;

  // Selects the item, then OnSelect.
  void Choose();
  // Takes the price; on success unlocks, announces and selects; too few coins: the
  // not-enough-coins popup.
  void Buy();
  // A rewarded advert; only a reported reward unlocks, announces and selects.
  void WatchAds();

 private:
  // After the item was paid for: unlock, "New item!" with the face, Choose, the event.
  void Unlocked(const char* eventName);
};

class UIShopItem : public ShopEntry<PipeShopTraits> {};
class UIShopItemBackGround : public ShopEntry<BackgroundShopTraits> {};

class MenuShop : public Dialog<MenuShop> {
 public:
  Ref<Button> buttonBack;
  Ref<SceneObject> panelShopPipe;        // the pipe tab's grid
  std::string shopItemUIPipe;            // template of a pipe-skin entry
  Ref<SceneObject> panelShopBackground;  // the background tab's grid
  std::string shopItemUIBackGround;      // template of a background entry
  Ref<UITabParent> uiTabParent;
  Ref<ShopTabPage> pagePipe;
  Ref<ShopTabPage> pageBackground;
  std::vector<Ref<UIShopItem>> uiShopItems;              // in catalogue order
  std::vector<Ref<UIShopItemBackGround>> uiShopBackGrounds;

  // Opens the shop and blocks the board's tiles (a tile-state broadcast, BLOCKING), noting first
  // which tiles were free, unless the shop is already open.
  static void Show();
  // Closes the shop and frees the tiles that were free when it opened, and only those.
  static void Hide();

  void Start() override;      // builds the entries, once; shows tab 0
  void OnEnable() override;   // shown again: every entry recomputed
  void OnDisable() override;  // closed by another way than Hide (a scene change): the tiles too
  void OnBackPressed() override { Hide(); }
  // A selection in a tab refreshes that tab's entries only.
  void OnSelectPipe();
  void OnSelectBG();

 private:
  template <typename Entry, typename Manager>
  void BuildTab(SceneObject* panel, const std::string& entryTemplate, Manager* manager, std::vector<Ref<Entry>>& entries,
                ShopTabPage* page, void (MenuShop::*onSelect)());
  TilesFreeBeforeCover tilesFreeBefore_;
};

}  // namespace ws
