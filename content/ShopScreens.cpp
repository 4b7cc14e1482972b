// The shop's looks and the reward dialogs': "PopupReceiveItem" (the received item's picture large
// in a halo, under its heading), "PopupReceiveCoinCongrat" (a coin in a halo and the amount) and
// "MenuShop" with its two entry templates. The dialogs are the popups' cards (content/UiParts.h);
// their cards end well above the native advert they ask for along the bottom (about 210 px high
// at scale 0.9).
#include <string>

#include "content/ScreenTemplates.h"
#include "content/UiParts.h"
#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "foundation/Palette.h"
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
  e.RegisterTemplate("PopupReceiveItem", BuildReceiveItem, std::type_index(typeid(PopupReceiveItem)));
  e.RegisterTemplate("PopupReceiveCoinCongrat", BuildReceiveCoin, std::type_index(typeid(PopupReceiveCoinCongrat)));
}

}  // namespace ws
