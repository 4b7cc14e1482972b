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

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"
#include "screens/Tabs.h"

namespace ws {

class ThePie;

enum class ShopEntryAction { Choose, Buy, Watch, None };

// What an entry offers, from the state table: owned or Free -> Choose; then Coin -> Buy;
// RewardAds -> Watch; LuckySpin -> nothing (only the wheel and the gifts give it).
template <typename ItemType>
ShopEntryAction ShopActionFor(bool owned, ItemType type);

// A tab's page of the shop: a grid of entries cut into pages, and the tab button's face, lit
// while the page shows.
class ShopTabPage : public UITabChild {
 public:
  static constexpr int kColumns = 3;
  static constexpr int kPerPage = 9;

  Ref<SceneObject> content;  // the entries' parent
  Vec2 cellSize{152, 220};
  Vec2 spacing{10, 10};
  Ref<Image> tabFace;         // the tab button's face
  Color tabOn = Color::White(), tabOff = Color::White();
  Ref<Label> tabText;
  Color textOn = Color::White(), textOff = Color::White();
  Ref<SceneObject> pageBar;   // arrows and counter, shown only with more than one page
  Ref<Button> buttonPrevious;
  Ref<Button> buttonNext;
  Ref<Label> labelPage;

  void Start() override;
  void OnShow() override;
  void OnHide() override;
  int Page() const { return page_; }
  int PageCount() const;
  // Places the entries of `page` (clamped) in the grid and hides the others.
  void ShowPage(int page);
  // Shows the page holding the entry at `index` (catalogue order).
  void ShowPageOf(int index) { ShowPage(index / kPerPage); }

 private:
  void SetTabLit(bool on);
  int page_ = 0;
};

// One entry; UIShopItem (pipe skins) and UIShopItemBackGround (backgrounds) differ only in
// their manager, record and the events they send.
template <typename Traits>
class ShopEntry : public Component {
 public:
  using Model = typename Traits::Model;

  Ref<Image> imageFace;
  Ref<Button> buttonWatchAds;
  Ref<Button> buttonBuy;
  Ref<Label> labelCost;
  Ref<Button> buttonChoose;
  Ref<SceneObject> checkMark;
  Ref<Label> labelName;
  Ref<SceneObject> priceTag;  // coin and labelCost: shown while the item is still to be had for a price
  Ref<Image> frame;           // the entry's card, lit while the item is the selected one
  Color frameOn = Color::White(), frameOff = Color::White();
  std::function<void(ShopEntry*)> OnSelect;
  Model itemModel{};
  std::string key;

  void Awake() override;  // hides the check mark, wires the three buttons
  void Start() override { RefreshComponents(); }
  void Init(const std::string& itemKey, const Model& model);
  void RefreshComponents();
  ShopEntryAction Action() const;

  void Choose();
  void Buy();
  void WatchAds();

 private:
  void Unlocked(const char* eventName);
};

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

  // Opens the shop and blocks the board's tiles (a tile-state broadcast, BLOCKING), noting first
  // which tiles were free, unless the shop is already open.
  static void Show();
  // Closes the shop and frees the tiles that were free when it opened, and only those.
  static void Hide();

  void Start() override;      // builds the entries, once; shows tab 0
  void OnEnable() override;   // shown again: every entry recomputed
  void OnDisable() override;  // closed by another way than Hide (a scene change): the tiles too
  void OnBackPressed() override { Hide(); }

 private:
  void RememberFreeTiles();
  void FreeRememberedTiles();
  bool open_ = false;
  std::vector<Ref<ThePie>> tilesFreeBefore_;
};

}  // namespace ws
