// The shop's looks and the reward dialogs': "PopupReceiveItem" (the received item's picture large
// in a halo, under its heading), "PopupReceiveCoinCongrat" (a coin in a halo and the amount) and
// "MenuShop" with its two entry templates. The dialogs are the popups' cards (content/UiParts.h);
// their cards end well above the native advert they ask for along the bottom (about 210 px high
// at scale 0.9).
#include <string>

#include "content/ScreenTemplates.h"
#include "content/UiParts.h"
#include "economy/ShopManager.h"
#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "foundation/Palette.h"
#include "screens/LabelCurrency.h"
#include "screens/MenuShop.h"
#include "screens/PopupReceiveCoinCongrat.h"
#include "screens/PopupReceiveItem.h"
#include "screens/RewardButtons.h"

namespace ws {
namespace {

// A soft glow of two discs centred at `at` (from the card's top) behind a reward, with three
// small stars around it.
void AddHalo(SceneObject* card, float diameter, Vec2 at) {
  AddImage(card, "Glow", {0.5f, 1}, {diameter, diameter}, at, Sprites::Circle(diameter), palette::kAqua.WithAlpha(0.1f));
  const float inner = diameter * 0.74f;
  AddImage(card, "GlowInner", {0.5f, 1}, {inner, inner}, at, Sprites::Circle(inner), palette::kAqua.WithAlpha(0.14f));
  struct Star {
    float x, y, size;  // x, y in diameters from the centre
  };
  const Star stars[] = {{-0.44f, 0.2f, 34}, {0.4f, 0.3f, 24}, {0.36f, -0.34f, 30}};
  for (const Star& s : stars)
    AddPicture(card, "Sparkle", "art/popup_star.svg", {0.5f, 1}, {s.size, s.size}, at + Vec2{s.x, s.y} * diameter);
}

// ---- a received item ----

void BuildReceiveItem(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* popup = root.AddComponent<PopupReceiveItem>();
  AddDim(root);
  SceneObject* card = AddPopupCard(root, {420, 500}, {0, 70});
  popup->label = Ref<Label>(AddTitle(card, PopupReceiveItem::kNewItem, -52));
  AddHalo(card, 260, {0, -235});
  Image* item = AddImage(card, "Item", {0.5f, 1}, {210, 210}, {0, -235}, nullptr);
  item->preserveAspect = true;
  popup->imageItem = Ref<Image>(item);
  popup->buttonClaim =
      Ref<Button>(AddLippedPill(card, "Claim", "Claim", {0.5f, 0}, {0, 58}, {220, 70}, palette::kSand, palette::kInk));
}

// ---- received coins ----

void BuildReceiveCoin(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* popup = root.AddComponent<PopupReceiveCoinCongrat>();
  AddDim(root);
  SceneObject* card = AddPopupCard(root, {420, 470}, {0, 70});
  AddTitle(card, "Well done!", -52);
  AddHalo(card, 200, {0, -205});
  AddPicture(card, "Coin", "art/coin.svg", {0.5f, 1}, {130, 130}, {0, -205});
  Label* amount = AddLabel(card, "Amount", {0.5f, 0}, {380, 50}, {0, 150}, 34, palette::kSand,
                           PopupReceiveCoinCongrat::Text(0));
  amount->bold = true;
  amount->wrap = false;
  amount->autoShrink = true;
  popup->labelCoin = Ref<Label>(amount);
  popup->buttonClaim =
      Ref<Button>(AddLippedPill(card, "Claim", "Claim", {0.5f, 0}, {0, 58}, {220, 70}, palette::kSand, palette::kInk));
}


// ---- the shop ----

constexpr const char* kPipeEntryTemplate = "UIShopItem";
constexpr const char* kBackgroundEntryTemplate = "UIShopItemBackGround";
constexpr Color kEntryCard = Color::Rgb(0x0f3146, 0.94f);
constexpr Color kEntryCardLit = Color::Rgb(0x1b5a78, 0.97f);
constexpr Color kFacePlate = Color::Rgb(0x0a2535);
constexpr Color kTabOff = Color::Rgb(0x0b2536, 0.8f);
constexpr Color kChoose = Color::Rgb(0x7fe3ef);
constexpr Vec2 kCell{152, 214};
// From the top of the screen: the title bar, the tabs, the grid (3 rows of entries); the
// watch-for-coins button keeps to the bottom edge.
constexpr float kTitleY = -52;
constexpr float kTabsY = -128;
constexpr float kGridTop = -168;
constexpr float kGridHeight = 3 * kCell.y + 2 * 10;
constexpr float kBottomY = 62;  // the watch button's centre (and the page arrows'), from the bottom

// An entry's small pill: a caption, optionally an icon before it.
Button* AddEntryPill(SceneObject* parent, const char* name, const char* text, Color fill, const char* icon) {
  Button* b = AddPill(parent, name, text, {0.5f, 0}, {136, 44}, {0, 26}, fill, palette::kInk, 22);
  if (icon) {
    Label* caption = b->Object().GetComponentInChildren<Label>();
    caption->Object().SetRectAnchored({0.5f, 0.5f}, {90, 40}, {16, 0});
    AddImage(&b->Object(), "Icon", {0.5f, 0.5f}, {30, 30}, {-40, 0}, Sprites::FromFile(icon));
  }
  return b;
}

template <typename Entry>
void BuildEntry(SceneObject& root) {
  root.SetRectAnchored({0.5f, 1}, kCell);
  Image* frame = AddImage(&root, "Card", {0.5f, 0.5f}, kCell, {0, 0}, Sprites::Rounded(kCell, 22), kEntryCard, true);
  auto* entry = root.AddComponent<Entry>();
  entry->frame = Ref<Image>(frame);
  entry->frameOff = kEntryCard;
  entry->frameOn = kEntryCardLit;
  AddImage(&root, "Plate", {0.5f, 1}, {124, 104}, {0, -58}, Sprites::Rounded({124, 104}, 16), kFacePlate);
  Image* face = AddImage(&root, "Face", {0.5f, 1}, {96, 96}, {0, -58}, nullptr);
  face->preserveAspect = true;
  entry->imageFace = Ref<Image>(face);
  Image* check = AddImage(&root, "Check", {1, 1}, {38, 38}, {-16, -16}, Sprites::FromFile("art/ui_check.svg"));
  entry->checkMark = Ref<SceneObject>(&check->Object());

  Label* name = AddLabel(&root, "Name", {0.5f, 1}, {kCell.x - 16, 26}, {0, -126}, 21, palette::kFoam);
  name->bold = true;
  name->wrap = false;
  name->autoShrink = true;
  entry->labelName = Ref<Label>(name);

  SceneObject* tag = root.AddChild("Price");
  tag->SetRectAnchored({0.5f, 1}, {kCell.x - 16, 24}, {0, -150});
  AddImage(tag, "Coin", {0.5f, 0.5f}, {22, 22}, {-38, 0}, Sprites::FromFile("art/coin.svg"));
  Label* cost = AddLabel(tag, "Cost", {0.5f, 0.5f}, {80, 24}, {12, 0}, 20, palette::kSand);
  cost->bold = true;
  cost->alignment = TextAlign::Left;
  cost->wrap = false;
  cost->autoShrink = true;
  entry->labelCost = Ref<Label>(cost);
  entry->priceTag = Ref<SceneObject>(tag);

  entry->buttonChoose = Ref<Button>(AddEntryPill(&root, "Choose", "Choose", kChoose, nullptr));
  entry->buttonBuy = Ref<Button>(AddEntryPill(&root, "Buy", "Buy", palette::kSand, nullptr));
  entry->buttonWatchAds = Ref<Button>(AddEntryPill(&root, "Watch", "Watch", palette::kSand, "art/ui_video.svg"));
  Label* prize = AddLabel(&root, "NotForSale", {0.5f, 0}, {136, 44}, {0, 26}, 19, palette::kAqua.WithAlpha(0.8f),
                          "Wheel prize");
  prize->bold = true;
  entry->notForSale = Ref<SceneObject>(&prize->Object());
}

// A tab button (a pill) and its page (the grid, and the page arrows under it).
ShopTabPage* AddTab(SceneObject& root, UITabParent* parent, const char* name, const char* text, float x) {
  const Vec2 size{220, 58};
  Image* face = AddImage(&root, name, {0.5f, 1}, size, {x, kTabsY}, Sprites::Rounded(size, size.y / 2), kTabOff, true);
  SceneObject* o = &face->Object();
  AddButton(o);
  Label* caption = AddLabel(o, "Text", {0.5f, 0.5f}, size, {0, 0}, 26, palette::kFoam, text);
  caption->bold = true;
  auto* button = o->AddComponent<UITabButton>();

  SceneObject* pageObj = root.AddChild(std::string(name) + "Page");
  pageObj->SetRectStretched();
  auto* page = pageObj->AddComponent<ShopTabPage>();
  page->cellSize = kCell;
  page->tabFace = Ref<Image>(face);
  page->tabText = Ref<Label>(caption);
  page->tabOn = palette::kSand;
  page->tabOff = kTabOff;
  page->textOn = palette::kInk;
  page->textOff = palette::kFoam;
  SceneObject* grid = pageObj->AddChild("Grid");
  grid->SetRectAnchored({0.5f, 1}, {3 * kCell.x + 2 * 10, kGridHeight}, {0, kGridTop - kGridHeight / 2});
  page->content = Ref<SceneObject>(grid);

  // Only with more than nine entries: the arrows beside the watch button, the counter above it.
  SceneObject* bar = pageObj->AddChild("Pages");
  bar->SetRectAnchored({0.5f, 0}, {500, 70}, {0, kBottomY});
  auto arrow = [&](const char* n, const char* icon, float ax) {
    SceneObject* a = &AddImage(bar, n, {0.5f, 0.5f}, {64, 64}, {ax, 0}, Sprites::Circle(64), palette::kSand, true)->Object();
    AddImage(a, "Arrow", {0.5f, 0.5f}, {38, 38}, {0, 0}, Sprites::FromFile(icon));
    return AddButton(a);
  };
  page->buttonPrevious = Ref<Button>(arrow("Previous", "art/arrow_left.svg", -210));
  page->buttonNext = Ref<Button>(arrow("Next", "art/arrow_right.svg", 210));
  page->labelPage = Ref<Label>(AddLabel(bar, "Page", {0.5f, 0.5f}, {120, 30}, {0, 52}, 22, palette::kFoam));
  page->pageBar = Ref<SceneObject>(bar);

  button->tab = Ref<UITabChild>(page);
  parent->tabButtons.emplace_back(button);
  return page;
}

void BuildShop(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* shop = root.AddComponent<MenuShop>();
  shop->DestroyWhenClosed = false;  // the entries are made once and kept
  // The backdrop wears the selected background, so choosing one shows it at once behind the
  // shop; a veil over it keeps the entries readable. Both take the presses meant for the board.
  // Opaque sky under it, so no picture with clear parts lets the screen below show through.
  SceneObject* base = root.AddChild("Base");
  base->SetRectStretched();
  base->AddComponent<Image>()->color = palette::kSkyTop;
  SceneObject* backdrop = root.AddChild("Backdrop");
  backdrop->SetRectStretched();
  backdrop->AddComponent<Image>()->sprite = Sprites::FromFile("art/background.svg");
  backdrop->AddComponent<BackGroundClothes>();
  SceneObject* veil = root.AddChild("Veil");
  veil->SetRectStretched();
  veil->AddComponent<Image>()->color = Color{0.02f, 0.08f, 0.13f, 0.55f};
  SceneObject* panel = root.AddChild("Panel");
  panel->SetRectStretched();
  AddPopupTransition(root, *panel);

  // The title bar: back, "Shop", the balance.
  // Back: the level pages' arrow, a sand disc on a darker rim.
  SceneObject* back = &AddImage(panel, "ButtonBack", {0, 1}, {68, 68}, {52, kTitleY}, Sprites::Circle(68),
                                Color::Rgb(0xa8672a), true)->Object();
  AddImage(back, "Face", {0.5f, 0.5f}, {60, 60}, {0, 2}, Sprites::Circle(60), palette::kSand);
  AddImage(back, "Arrow", {0.5f, 0.5f}, {36, 36}, {-2, 2}, Sprites::FromFile("art/arrow_left.svg"));
  shop->buttonBack = Ref<Button>(AddButton(back));
  Label* title = AddLabel(panel, "Title", {0.5f, 1}, {180, 56}, {-40, kTitleY}, 40, palette::kFoam, "Shop");
  title->bold = true;
  title->outlineColor = palette::kShadow;
  title->outlineWidth = 2;
  const Vec2 pill{196, 48};
  // The balance, as on home, with a faint rim: the veil makes the sky behind it darker.
  AddImage(panel, "CoinsRim", {1, 1}, pill + Vec2{4, 4}, {-(pill.x / 2 + 12), kTitleY}, Sprites::Rounded(pill + Vec2{4, 4}, 26),
           palette::kAqua.WithAlpha(0.3f));
  SceneObject* purse = &AddImage(panel, "Coins", {1, 1}, pill, {-(pill.x / 2 + 12), kTitleY}, Sprites::Rounded(pill, 24),
                                 Color::Rgb(0x0b2536, 0.92f))->Object();
  AddImage(purse, "Coin", {0, 0.5f}, {40, 40}, {26, 0}, Sprites::FromFile("art/coin.svg"));
  const float amountWidth = pill.x - 62;
  Label* coins = AddLabel(purse, "Amount", {0, 0.5f}, {amountWidth, 40}, {52 + amountWidth / 2, 0}, 26, palette::kSand);
  coins->bold = true;
  coins->alignment = TextAlign::Right;
  coins->wrap = false;
  coins->autoShrink = true;
  coins->Object().AddComponent<LabelCurrency>();

  // The tabs and their pages.
  auto* tabs = panel->AddComponent<UITabParent>();
  shop->uiTabParent = Ref<UITabParent>(tabs);
  ShopTabPage* pipes = AddTab(*panel, tabs, "TabPipes", "Pipes", -115);
  ShopTabPage* backgrounds = AddTab(*panel, tabs, "TabBackgrounds", "Backgrounds", 115);
  shop->pagePipe = Ref<ShopTabPage>(pipes);
  shop->pageBackground = Ref<ShopTabPage>(backgrounds);
  shop->panelShopPipe = pipes->content;
  shop->panelShopBackground = backgrounds->content;
  shop->shopItemUIPipe = kPipeEntryTemplate;
  shop->shopItemUIBackGround = kBackgroundEntryTemplate;

  // Coins for a video, at the bottom, under whichever tab is shown.
  AddWatchForCoinsButton(panel, {0.5f, 0}, {0, kBottomY});
}

}  // namespace

Button* AddWatchForCoinsButton(SceneObject* parent, Vec2 anchor, Vec2 at) {
  const Vec2 size{260, 72};
  Button* button = AddLippedPill(parent, "WatchForCoins", "", anchor, at, size, palette::kSand, palette::kInk);
  SceneObject* o = &button->Object();
  // The video mark on the left, the amount in the middle and the coin it pays on the right.
  AddImage(o, "Video", {0.5f, 0.5f}, {46, 46}, {-92, 0}, Sprites::FromFile("art/ui_video.svg"));
  AddImage(o, "Coin", {0.5f, 0.5f}, {40, 40}, {92, 0}, Sprites::FromFile("art/coin.svg"));
  Label* amount = o->GetComponentInChildren<Label>();
  amount->Object().SetRectAnchored({0.5f, 0.5f}, {130, 56}, {0, 0});
  amount->fontSize = 32;
  auto* watch = o->AddComponent<ButtonWatchAdsRewards>();
  watch->labelRewardAmount = Ref<Label>(amount);
  amount->text = ButtonWatchAdsRewards::RewardText(500);  // until it starts and reads the settings
  return button;
}

void RegisterShopScreens(Engine& e) {
  e.RegisterTemplate("MenuShop", BuildShop, std::type_index(typeid(MenuShop)));
  e.RegisterTemplate(kPipeEntryTemplate, BuildEntry<UIShopItem>, std::type_index(typeid(UIShopItem)));
  e.RegisterTemplate(kBackgroundEntryTemplate, BuildEntry<UIShopItemBackGround>, std::type_index(typeid(UIShopItemBackGround)));
  e.RegisterTemplate("PopupReceiveItem", BuildReceiveItem, std::type_index(typeid(PopupReceiveItem)));
  e.RegisterTemplate("PopupReceiveCoinCongrat", BuildReceiveCoin, std::type_index(typeid(PopupReceiveCoinCongrat)));
}

}  // namespace ws
