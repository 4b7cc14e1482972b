// The looks of the gift pieces. Both popups are the house's popup cards (content/UiParts.h): the
// free-gift card ends above the banner it asks for along the bottom edge; the welcome card ends
// above its native advert, whose lower edge sits at 90 % of the screen's height and which is
// 230 px high at scale 1 (so on a 960 px screen the card stays above 634 px from the top).
#include "content/GiftScreens.h"

#include "content/UiParts.h"
#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "foundation/NotificationController.h"
#include "foundation/Palette.h"
#include "screens/GiftBox.h"
#include "screens/GiftDefination.h"
#include "screens/GiftGeneratorManager.h"
#include "screens/PopupFreeGift.h"
#include "screens/PopupSplashAds.h"

namespace ws {
namespace {

constexpr Color kDarkPill = Color::Rgb(0x0b2536, 0.7f);
constexpr const char* kGiftIcon = "art/gift_box.svg";
constexpr const char* kRays = "art/gift_rays.svg";

// The prize in the middle of a card: rays behind it and a soft disc, centred `at` from the top.
Image* AddPrize(SceneObject* card, Vec2 at, float size, const char* picture) {
  AddPicture(card, "Rays", kRays, {0.5f, 1}, {size * 1.7f, size * 1.7f}, at);
  AddImage(card, "Glow", {0.5f, 1}, {size * 1.15f, size * 1.15f}, at, Sprites::Circle(size * 1.15f),
           palette::kAqua.WithAlpha(0.12f));
  Image* prize = AddImage(card, "Prize", {0.5f, 1}, {size, size}, at, picture ? Sprites::FromFile(picture) : nullptr);
  prize->preserveAspect = true;
  return prize;
}

// ---- the free gift ----

void BuildFreeGift(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* gift = root.AddComponent<GiftDefination_Flowrin>();
  gift->spriteCoin = Sprites::FromFile(GiftDefination_Flowrin::kCoinIcon);
  AddDim(root);
  SceneObject* card = AddPopupCard(root, {420, 520}, {0, 60});
  AddTitle(card, "Free gift!", -52);
  Image* icon = AddPrize(card, {0, -200}, 150, nullptr);
  Label* info = AddLabel(card, "Info", {0.5f, 1}, {380, 44}, {0, -318}, 32, palette::kSand);
  info->bold = true;
  info->wrap = false;
  info->autoShrink = true;
  AddBody(card, "Hint", "Watch a short video to take it", {0.5f, 1}, {0, -362}, {360, 34})->fontSize = 21;
  Button* claim = AddLippedPill(card, "Claim", "Claim", {0.5f, 0}, {0, 104}, {240, 70}, palette::kSand, palette::kInk);
  AddImage(&claim->Object(), "Video", {0.5f, 0.5f}, {40, 40}, {-74, 0}, Sprites::FromFile("art/ui_video.svg"));
  claim->Object().GetComponentInChildren<Label>()->Object().SetRectAnchored({0.5f, 0.5f}, {150, 56}, {18, 0});
  Button* cancel = AddPill(card, "Cancel", "No thanks", {0.5f, 0}, {200, 48}, {0, 36}, Color{1, 1, 1, 0.0f},
                           kCardText, 22);
  auto* popup = root.AddComponent<PopupFreeGift>();
  popup->defination = Ref<FreeGiftDefination>(gift);
  popup->labelInfor = Ref<Label>(info);
  popup->iconItem = Ref<Image>(icon);
  popup->buttonClaim = Ref<Button>(claim);
  popup->buttonCancel = Ref<Button>(cancel);
}

// ---- the welcome popup ----

void BuildSplash(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* popup = root.AddComponent<PopupSplashAds>();
  AddDim(root);
  SceneObject* card = AddPopupCard(root, {420, 440}, {0, 76});
  AddTitle(card, "Welcome!", -52);
  AddPrize(card, {0, -170}, 120, "art/coin.svg");
  Label* coins = AddLabel(card, "Coins", {0.5f, 1}, {380, 60}, {0, -262}, 44, palette::kSand,
                          PopupSplashAds::BonusText(popup->coinBonus));
  coins->bold = true;
  coins->wrap = false;
  coins->autoShrink = true;
  coins->outlineColor = palette::kShadow;
  coins->outlineWidth = 2;
  AddBody(card, "Note", "coins to play with, on the house", {0.5f, 1}, {0, -304}, {360, 30})->fontSize = 20;
  popup->labelCoin = Ref<Label>(coins);
  popup->buttonClose =
      Ref<Button>(AddLippedPill(card, "Close", "Close", {0.5f, 0}, {0, 46}, {200, 64}, palette::kSand, palette::kInk));
}

}  // namespace

void AddGiftBox(SceneObject* screen) {
  constexpr float kDiameter = 72;
  SceneObject* o = screen->AddChild("GiftBox");
  // Beside the coin counter (196 wide, 12 from the edge), on the same line as it and the gear.
  o->SetRectAnchored({1, 1}, {kDiameter, kDiameter}, {-(12 + 196 + 16 + kDiameter / 2), -56});
  auto* gift = o->AddComponent<GiftDefination_Flowrin>();
  gift->spriteCoin = Sprites::FromFile(GiftDefination_Flowrin::kCoinIcon);

  SceneObject* button = o->AddChild("Button");
  button->SetRectStretched();
  AddImage(button, "Ring", {0.5f, 0.5f}, {kDiameter, kDiameter}, {0, 0}, Sprites::Circle(kDiameter),
           palette::kSand.WithAlpha(0.85f), true);
  AddImage(button, "Disc", {0.5f, 0.5f}, {kDiameter - 6, kDiameter - 6}, {0, 0}, Sprites::Circle(kDiameter - 6),
           Color::Rgb(0x0b2536, 0.92f));
  AddPicture(button, "Icon", kGiftIcon, {0.5f, 0.5f}, {50, 50}, {0, 2});
  Button* press = AddButton(button);

  // While hidden: a faded gift and the time left on a small pill in the same place.
  // 92 wide, a little left of the box's centre: 12 px clear of the coin counter.
  SceneObject* countdown = &AddImage(o, "Countdown", {0.5f, 0.5f}, {92, 44}, {-6, 0}, Sprites::Rounded({92, 44}, 22),
                                     kDarkPill)->Object();
  Image* faded = AddPicture(countdown, "Icon", kGiftIcon, {0, 0.5f}, {28, 28}, {20, 1});
  faded->color = Color{1, 1, 1, 0.55f};
  Label* left = AddLabel(countdown, "Time", {0, 0.5f}, {56, 34}, {62, 0}, 22, palette::kFoam, "0:00");
  left->bold = true;
  left->wrap = false;
  countdown->SetActive(false);

  auto* box = o->AddComponent<GiftBox>();
  box->buttonGift = Ref<Button>(press);
  box->defination = Ref<FreeGiftDefination>(gift);
  box->countdown = Ref<SceneObject>(countdown);
  box->labelCountdown = Ref<Label>(left);
}

void CreateGiftManagers(Engine& e) {
  e.CreateObject("NotificationController")->AddComponent<NotificationController>();
  SceneObject* generator = e.CreateObject("GiftGeneratorManager");
  generator->AddComponent<GiftDefination_Flowrin>();
  generator->AddComponent<GiftGeneratorManager>();
}

void RegisterGiftScreens(Engine& e) {
  e.RegisterTemplate("PopupFreeGift", BuildFreeGift, std::type_index(typeid(PopupFreeGift)));
  e.RegisterTemplate("PopupSplashAds", BuildSplash, std::type_index(typeid(PopupSplashAds)));
}

}  // namespace ws
