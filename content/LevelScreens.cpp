// The looks of the screens around a level:
//   "MenuGamePlay"   the in-level screen: pause button, "LV.N" and the coin pill on top, the
//                    cleaner tool button at the bottom, the level intro, the double-coin offer;
//   "MenuPreEndGame" the level-complete screen: stars, ribbon, the reward, coins flying to the
//                    coin counter, Next;
//   "PopupEndGame"   the end card with the picture of the solved board, Next, Replay, the shop
//                    and Home;
// and the small effects they spawn: "UiCoinBurst" (at the coin counter, under a star, where a
// flying coin lands) and "UiFlyingCoin".
//
// The board is at most 5 x 7 cells around the middle of the screen; at 540 x 960 it spans about
// y = 165 .. 865 (screen pixels from the top), so the in-level controls keep to the top bar above
// it and a short button below it.
#include "content/LevelSolver.h"
#include "content/ScreenTemplates.h"
#include "content/UiParts.h"
#include "core/LevelStars.h"
#include "core/LevelTutorial.h"
#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "foundation/Palette.h"
#include "foundation/SoundBank.h"
#include "screens/EndScreens.h"
#include "screens/LabelCurrency.h"
#include "screens/MenuGamePlay.h"
#include "screens/UndoButton.h"
#include "screens/RewardButtons.h"

namespace ws {
namespace {

constexpr Color kNight = Color::Rgb(0x0b2536);
// The in-level coin pill, top right; the level-complete screen's coins land on its coin.
constexpr Vec2 kCoinPill{196, 48};
constexpr Vec2 kCoinPillAt{-(kCoinPill.x / 2 + 12), -130};
constexpr Vec2 kCoinPillCoin{kCoinPillAt.x - kCoinPill.x / 2 + 26, kCoinPillAt.y};
// Steps the fewest-taps search may take at a level's start; the hardest shipped scramble takes
// about 10,000 (a tenth of a millisecond).
constexpr long long kFewestTapsBudget = 400'000;
constexpr const char* kCoinBurst = "UiCoinBurst";
constexpr const char* kFlyingCoin = "UiFlyingCoin";

// A short pop of an effect picture: it grows and fades out, then removes itself.
class UiPop : public Component {
 public:
  float duration = 0.45f;
  float fromScale = 0.4f;
  float toScale = 1.5f;

  void Start() override {
    Object().SetLocalScale(fromScale);
    Tweens::Scale(&Object(), toScale, duration)->SetEase(Ease::OutCubic)->SetUpdate(true);
    if (auto* image = Object().GetComponent<Image>())
      Tweens::Fade(image, 0.0f, duration * 0.6f)->SetDelay(duration * 0.4f)->SetUpdate(true);
    Ref<SceneObject> self(&Object());
    Tweens::Delay(duration, [self] {
      if (self) Engine::Current().Destroy(self.Get());
    }, Object().Liveness())->SetUpdate(true);
  }
};

void AddCoinBurst(Engine& e) {
  e.RegisterTemplate(kCoinBurst, [](SceneObject& root) {
    root.SetRectAnchored({0.5f, 0.5f}, {110, 110});
    auto* image = root.AddComponent<Image>();
    image->sprite = Sprites::FromFile("art/burst.svg");
    image->color = Color::Rgb(0xffe49a);
    image->raycastTarget = false;
    root.AddComponent<UiPop>();
  });
  e.RegisterTemplate(kFlyingCoin, [](SceneObject& root) {
    root.SetRectAnchored({0.5f, 0.5f}, {46, 46});
    auto* image = root.AddComponent<Image>();
    image->sprite = Sprites::FromFile("art/coin.svg");
    image->raycastTarget = false;
  });
}

// ---- the in-level screen ----

void BuildTopBar(SceneObject* root, MenuGamePlay* menu) {
  // The pause button, top left: a round dark button with two bars.
  Image* pauseBack = AddImage(root, "ButtonPause", {0, 1}, {64, 64}, {52, -130}, Sprites::Circle(64),
                              kNight.WithAlpha(0.75f), true);
  SceneObject* pause = &pauseBack->Object();
  for (float x : {-9.0f, 9.0f}) AddImage(pause, "Bar", {0.5f, 0.5f}, {10, 28}, {x, 0}, Sprites::Rounded({10, 28}, 4), palette::kFoam);
  menu->buttonPause = Ref<Button>(pause->AddComponent<Button>());
  pause->AddComponent<FadeGroup>();  // faded while the button is locked (a won level)

  Label* title = AddLabel(root, "Title", {0.5f, 1}, {300, 64}, {0, -62}, 46);
  title->bold = true;
  title->outlineColor = palette::kShadow;
  title->outlineWidth = 2;
  menu->labelLevel = Ref<Label>(title);

  // The coin balance, top right: a dark pill with the coin and the live amount, wide enough for
  // "9,999,999" on one line (a longer balance shrinks to fit).
  Image* purseBack = AddImage(root, "Coins", {1, 1}, kCoinPill, kCoinPillAt, Sprites::Rounded(kCoinPill, 24),
                              kNight.WithAlpha(0.75f));
  SceneObject* purse = &purseBack->Object();
  Image* coin = AddImage(purse, "Coin", {0, 0.5f}, {40, 40}, {26, 0}, Sprites::FromFile("art/coin.svg"));
  menu->coinTransform = Ref<SceneObject>(&coin->Object());
  menu->vfxCoinExp = kCoinBurst;
  Label* coins = AddLabel(purse, "Amount", {0, 0.5f}, {kCoinPill.x - 62, 40}, {52 + (kCoinPill.x - 62) / 2, 0}, 26,
                          palette::kSand);
  coins->bold = true;
  coins->alignment = TextAlign::Right;
  coins->wrap = false;
  coins->autoShrink = true;
  coins->Object().AddComponent<LabelCurrency>();
}

// The cleaner, below the board: brush, "Clean", and the price with a coin.
void BuildCleanerButton(SceneObject* root, MenuGamePlay* menu) {
  Vec2 size{264, 68};
  AddImage(root, "CleanerRim", {0.5f, 0}, size + Vec2{6, 6}, {0, 46}, Sprites::Rounded(size + Vec2{6, 6}, 37),
           palette::kAqua.WithAlpha(0.45f));
  Image* back = AddImage(root, "ButtonCleaner", {0.5f, 0}, size, {0, 46}, Sprites::Rounded(size, 34), palette::kCard, true);
  SceneObject* button = &back->Object();
  menu->buttonHint = Ref<Button>(button->AddComponent<Button>());
  button->AddComponent<FadeGroup>();  // faded while the cleaner cannot be used
  // Brush, caption and price pill side by side with air between: 14..62, 70..154, 166..254.
  AddImage(button, "Brush", {0, 0.5f}, {48, 48}, {38, 2}, Sprites::FromFile("art/ui_broom.svg"));
  Label* caption = AddLabel(button, "Caption", {0, 0.5f}, {84, 40}, {112, 0}, 26, palette::kFoam, "Clean");
  caption->bold = true;
  caption->wrap = false;
  caption->autoShrink = true;
  Image* price = AddImage(button, "Price", {1, 0.5f}, {88, 40}, {-54, 0}, Sprites::Rounded({88, 40}, 20),
                          kNight.WithAlpha(0.8f));
  AddImage(&price->Object(), "Coin", {0, 0.5f}, {26, 26}, {18, 0}, Sprites::FromFile("art/coin.svg"));
  Label* cost = AddLabel(&price->Object(), "Cost", {0, 0.5f}, {52, 36}, {31 + 26, 0}, 20, palette::kSand, "500");
  cost->bold = true;
  cost->wrap = false;
  cost->autoShrink = true;
  menu->labelHintCost = Ref<Label>(cost);
}

// The teaching: the pointing hand of level 1 and the first ice block's caption. Neither takes
// presses, so the tap they ask for reaches the tile or the block under them.
void BuildTutorial(SceneObject* root, MenuGamePlay* menu) {
  auto* tutorial = root->AddComponent<LevelTutorial>();
  if (menu->panelReady) tutorial->waitWhile = Ref<SceneObject>(&menu->panelReady->Object());
  // The art is 96 x 112 with the fingertip at (38, 6); drawn at 84 x 98.
  const Vec2 size{84, 98};
  Image* hand = AddImage(root, "TutorialHand", {0.5f, 0.5f}, size, {0, 0}, Sprites::FromFile("art/tutorial_hand.svg"));
  tutorial->hand = Ref<SceneObject>(&hand->Object());
  tutorial->fingertip = {(38.0f - 48) * size.x / 96, (56.0f - 6) * size.y / 112};

  const Vec2 pill{404, 46};
  Image* tip = AddImage(root, "IceTip", {0.5f, 0.5f}, pill, {0, 0}, Sprites::Rounded(pill, pill.y / 2), kNight.WithAlpha(0.9f));
  tip->Object().AddComponent<FadeGroup>()->blocksRaycasts = false;
  Label* text = AddLabel(&tip->Object(), "Text", {0.5f, 0.5f}, pill - Vec2{24, 6}, {0, 1}, 22, palette::kFoam,
                         "Tap the ice 4 times: its coins are yours!");
  text->bold = true;
  text->wrap = false;
  text->autoShrink = true;
  tutorial->iceTip = Ref<SceneObject>(&tip->Object());
}

// The intro: the brass emblem with "Level-N" big in its middle.
void BuildReady(SceneObject* root, MenuGamePlay* menu) {
  SceneObject* ready = root->AddChild("PanelReady");
  ready->SetRectStretched();
  menu->panelReady = Ref<FadeGroup>(ready->AddComponent<FadeGroup>());
  menu->panelReady->blocksRaycasts = false;
  AddImage(ready, "Shade", {0.5f, 0.5f}, {540, 300}, {0, 40}, Sprites::Solid({540, 300}), kNight.WithAlpha(0.35f));
  Image* emblem = AddImage(ready, "AvatarReady", {0.5f, 0.5f}, {280, 280}, {0, 40}, Sprites::FromFile("art/ui_emblem.svg"));
  menu->avatarReady = Ref<SceneObject>(&emblem->Object());
  Label* small = AddLabel(ready, "Ready", {0.5f, 0.5f}, {300, 40}, {0, 205}, 30, palette::kAqua, "Get ready!");
  small->bold = true;
  small->outlineColor = palette::kShadow;
  small->outlineWidth = 2;
  Label* level = AddLabel(&emblem->Object(), "Level", {0.5f, 0.5f}, {230, 80}, {0, 0}, 54, palette::kFoam, "Level-1");
  level->bold = true;
  level->autoShrink = true;
  level->outlineColor = palette::kShadow;
  level->outlineWidth = 2;
  ready->SetActive(false);
}

// The double-coin offer, hidden below the screen until an ice block breaks.
void BuildDoubleCoin(SceneObject* root, MenuGamePlay* menu) {
  Vec2 size{516, 92};
  SceneObject* panel = root->AddChild("PanelDoubleCoin");
  panel->SetRectAnchored({0.5f, 0}, size, {0, -80});
  auto* offer = panel->AddComponent<PanelDoubleBlockCoin>();
  offer->posOpenY = 52;
  offer->posCloseY = -80;
  AddCard(panel, "Card", {0.5f, 0.5f}, size, {0, 0}, 30);
  AddImage(panel, "IceCoin", {0, 0.5f}, {80, 80}, {50, 2}, Sprites::FromFile("art/ui_ice_coin.svg"));
  Label* caption = AddLabel(panel, "Caption", {0, 0.5f}, {150, 26}, {167, 24}, 18, palette::kFoam.WithAlpha(0.8f),
                            "Double them?");
  caption->alignment = TextAlign::Left;
  Label* amount = AddLabel(panel, "Coin", {0, 0.5f}, {140, 50}, {162, -10}, 40, palette::kSand, "+0");
  amount->bold = true;
  amount->alignment = TextAlign::Left;
  amount->autoShrink = true;
  offer->labelCoin = Ref<Label>(amount);
  Image* doubleBack = AddImage(panel, "ButtonDouble", {1, 0.5f}, {164, 62}, {-136, 0}, Sprites::Rounded({164, 62}, 31),
                               palette::kSand, true);
  offer->buttonDoubleCoin = Ref<Button>(doubleBack->Object().AddComponent<Button>());
  AddImage(&doubleBack->Object(), "Video", {0, 0.5f}, {40, 40}, {34, 0}, Sprites::FromFile("art/ui_video.svg"));
  Label* times = AddLabel(&doubleBack->Object(), "Text", {0.5f, 0.5f}, {90, 50}, {22, 0}, 34, palette::kInk, "\xC3\x97" "2");
  times->bold = true;
  Image* closeBack = AddImage(panel, "ButtonClose", {1, 1}, {36, 36}, {-26, -24}, Sprites::Circle(36), kNight, true);
  offer->buttonClose = Ref<Button>(closeBack->Object().AddComponent<Button>());
  Label* x = AddLabel(&closeBack->Object(), "X", {0.5f, 0.5f}, {36, 36}, {0, 1}, 24, palette::kFoam, "\xC3\x97");
  x->bold = true;
  menu->panelDoubleCoin = Ref<PanelDoubleBlockCoin>(offer);
}

// Undo, left of the cleaner (which spans 138..402 px at the bottom): a round dark button with
// the arrow turning back.
void BuildUndoButton(SceneObject* root) {
  constexpr float kDiameter = 68;
  Image* back = AddImage(root, "ButtonUndo", {0.5f, 0}, {kDiameter, kDiameter}, {-190, 46}, Sprites::Circle(kDiameter),
                         kNight.WithAlpha(0.85f), true);
  SceneObject* o = &back->Object();
  auto* button = o->AddComponent<Button>();
  o->AddComponent<FadeGroup>();  // faded while there is nothing to undo
  AddImage(o, "Icon", {0.5f, 0.5f}, {40, 40}, {0, 0}, Sprites::FromFile("art/icon_undo.svg"));
  o->AddComponent<UndoButton>()->button = Ref<Button>(button);
}

void BuildMenuGamePlay(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* menu = root.AddComponent<MenuGamePlay>();
  root.AddComponent<LevelScore>();  // the taps of the level on screen, for its stars
  BuildTopBar(&root, menu);
  BuildCleanerButton(&root, menu);
  BuildUndoButton(&root);
  // Drawn under the offer and the intro; waits for the intro (built last, drawn on top).
  SceneObject* teaching = root.AddChild("Teaching");
  teaching->SetRectStretched();
  BuildDoubleCoin(&root, menu);
  BuildReady(&root, menu);
  BuildTutorial(teaching, menu);
}

// ---- the level-complete screen ----

void BuildMenuPreEndGame(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* screen = root.AddComponent<MenuPreEndGame>();
  screen->fadeGroup = Ref<FadeGroup>(root.AddComponent<FadeGroup>());
  screen->coinTemplate = kFlyingCoin;
  screen->vfxTemplate = kCoinBurst;
  // The backdrop hides the board whole (the end card shows its picture next); only the top bar
  // above the board's top edge (164 px at 540 x 960) stays clear, so the coins are seen landing
  // on the counter.
  SceneObject* dim = root.AddChild("Dim");
  dim->SetRectStretched(0, 0, 0, 160);
  dim->AddComponent<Image>()->color = Color::Rgb(0x0c2a3d);  // takes the presses meant for the board

  SceneObject* starsObj = root.AddChild("Stars");
  starsObj->SetRectAnchored({0.5f, 1}, {400, 150}, {0, -245});
  auto* stars = starsObj->AddComponent<StarGroup>();
  stars->vfxTemplate = kCoinBurst;
  screen->starGroup = Ref<StarGroup>(stars);
  const Vec2 at[] = {{-120, -12}, {0, 12}, {120, -12}};
  const float sizes[] = {104, 132, 104};
  for (int i = 0; i < 3; ++i) {
    Image* star = AddImage(starsObj, "Star", {0.5f, 0.5f}, {sizes[i], sizes[i]}, at[i], Sprites::FromFile("art/star.svg"));
    stars->stars.emplace_back(star);
    stars->sounds.push_back(SoundBank::Effect(SoundType::Sfx_Coin));
  }

  Image* ribbon = AddImage(&root, "Ribbon", {0.5f, 1}, {480, 120}, {0, -370}, Sprites::FromFile("art/ribbon.svg"));
  Label* banner = AddLabel(&ribbon->Object(), "Text", {0.5f, 0.5f}, {340, 60}, {0, 7}, 38, palette::kFoam, "Level complete");
  banner->bold = true;
  banner->autoShrink = true;
  banner->outlineColor = palette::kShadow;
  banner->outlineWidth = 2;

  // The reward: caption, then the coin and the amount side by side (the amount starts 14 px
  // right of the coin, so even "9,999" stays clear of it), then how many taps the level took.
  SceneObject* card = AddCard(&root, "Reward", {0.5f, 0.5f}, {340, 190}, {0, -40});
  AddLabel(card, "Caption", {0.5f, 1}, {300, 40}, {0, -30}, 26, palette::kFoam.WithAlpha(0.8f), "Reward");
  Image* coin = AddImage(card, "Coin", {0.5f, 0.5f}, {64, 64}, {-84, 2}, Sprites::FromFile("art/coin.svg"));
  Label* amount = AddLabel(card, "Amount", {0.5f, 0.5f}, {190, 70}, {-52 + 14 + 95, 2}, 56, palette::kSand, "250");
  amount->bold = true;
  amount->alignment = TextAlign::Left;
  amount->wrap = false;
  amount->autoShrink = true;
  screen->labelCoin = Ref<Label>(amount);
  Label* taps = AddLabel(card, "Taps", {0.5f, 0}, {310, 30}, {0, 26}, 20, palette::kAqua);
  taps->wrap = false;
  taps->autoShrink = true;
  screen->labelTaps = Ref<Label>(taps);

  // The coins' way: from the reward coin, up in an arc, onto the coin counter of the top bar.
  SceneObject* from = coin->Object().AddChild("PathStart");
  from->SetRectAnchored({0.5f, 0.5f}, {1, 1});
  SceneObject* arc = root.AddChild("PathArc");
  arc->SetRectAnchored({0.5f, 0.5f}, {1, 1}, {40, 230});
  SceneObject* to = root.AddChild("PathEnd");
  to->SetRectAnchored({1, 1}, {1, 1}, kCoinPillCoin);  // the in-level screen's coin counter
  for (SceneObject* p : {from, arc, to}) screen->pathTransforms.emplace_back(p);

  // Above the native advert the screen asks for at the bottom (its card reaches 217 px up).
  screen->buttonNext = Ref<Button>(AddPill(&root, "ButtonNext", "Next", {0.5f, 0}, {280, 84}, {0, 280}, palette::kAqua,
                                          palette::kInk, 36));
  screen->buttonNext->focusFirst = true;
}

// ---- the end popup ----

void BuildPopupEndGame(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* popup = root.AddComponent<PopupEndGame>();
  SceneObject* dim = root.AddChild("Dim");
  dim->SetRectStretched();
  dim->AddComponent<Image>()->color = Color{0.02f, 0.06f, 0.1f, 0.7f};

  SceneObject* card = AddCard(&root, "Card", {0.5f, 0.5f}, {440, 760}, {0, 0});
  Label* title = AddLabel(card, "Title", {0.5f, 1}, {400, 60}, {0, -48}, 42, palette::kFoam, "Well done!");
  title->bold = true;
  // The solved board in a brass frame.
  AddImage(card, "Frame", {0.5f, 0.5f}, {246, 424}, {0, 70}, Sprites::Rounded({246, 424}, 16), Color::Rgb(0xc98a2c));
  AddImage(card, "Mat", {0.5f, 0.5f}, {232, 410}, {0, 70}, Sprites::Rounded({232, 410}, 10), kNight);
  Image* shot = AddImage(card, "ScreenShot", {0.5f, 0.5f}, {224, 398}, {0, 70}, nullptr);
  shot->preserveAspect = true;
  popup->uiImageScreenShot = Ref<Image>(shot);

  popup->buttonNext = Ref<Button>(AddPill(card, "ButtonNext", "Next level", {0.5f, 0.5f}, {300, 76}, {0, -210},
                                          palette::kAqua, palette::kInk, 32));
  popup->buttonNext->focusFirst = true;
  // Replay, the shop and Home share the bottom row.
  popup->buttonRestart = Ref<Button>(AddPill(card, "ButtonReplay", "Replay", {0.5f, 0.5f}, {126, 64}, {-136, -306},
                                             palette::kSand, palette::kInk, 26));
  Button* shop = AddPill(card, "ButtonShop", "Shop", {0.5f, 0.5f}, {126, 64}, {0, -306}, Color::Rgb(0x2b7a99),
                         palette::kFoam, 26);
  Label* shopText = shop->Object().GetComponentInChildren<Label>();
  shopText->Object().SetRectAnchored({0.5f, 0.5f}, {80, 64}, {20, 0});
  AddImage(&shop->Object(), "Icon", {0.5f, 0.5f}, {34, 34}, {-38, 1}, Sprites::FromFile("art/ui_shop.svg"));
  shop->Object().AddComponent<ButtonShop>();
  popup->buttonHome = Ref<Button>(AddPill(card, "ButtonHome", "Home", {0.5f, 0.5f}, {126, 64}, {136, -306},
                                          Color::Rgb(0x1d5a78), palette::kFoam, 26));
}

}  // namespace

void RegisterLevelScreens(Engine& e) {
  // The stars' measure: the checker's fewest taps from the board as scrambled.
  LevelScore::FewestTaps() = [](const LevelDataModel& level, const std::vector<int>& angles) {
    TapCount count = MinimumTapsToWin(level, angles, kFewestTapsBudget);
    return TapPlan{count.solvable, count.taps, count.angles};
  };
  AddCoinBurst(e);
  e.RegisterTemplate("MenuGamePlay", BuildMenuGamePlay, std::type_index(typeid(MenuGamePlay)));
  e.RegisterTemplate("MenuPreEndGame", BuildMenuPreEndGame, std::type_index(typeid(MenuPreEndGame)));
  e.RegisterTemplate("PopupEndGame", BuildPopupEndGame, std::type_index(typeid(PopupEndGame)));
}

}  // namespace ws
