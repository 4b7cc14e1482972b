// The looks of the home screen, the level-selection screen, one page of level buttons and a level
// button. Both screens cover the board with the sky; the level page sits on a card and slides
// sideways when the page turns.
#include <memory>
#include <utility>

#include "content/GiftScreens.h"
#include "content/ScreenTemplates.h"
#include "content/UiParts.h"
#include "economy/ShopManager.h"
#include "core/TouchHelper.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Tween.h"
#include "engine/ui/Graphics.h"
#include "foundation/Palette.h"
#include "screens/LabelCurrency.h"
#include "screens/LevelSelection.h"
#include "screens/MenuChooseLevel.h"
#include "screens/MenuHome.h"
#include "screens/PopupMoreGame.h"
#include "screens/PopupRate.h"
#include "screens/PromotionSystem.h"
#include "screens/RewardButtons.h"

namespace ws {
namespace {

constexpr const char* kPanelLevelTemplate = "PanelLevel";
constexpr const char* kLevelButtonTemplate = "UIButtonLevel";
// The page and its arrows stay above the native advert the screen shows at the bottom (its card
// reaches 184 px up from the bottom edge).
constexpr Vec2 kTileSize{78, 78};
constexpr Vec2 kTileSpacing{14, 12};
constexpr int kColumns = 4;
constexpr int kRows = 6;
// A page of tiles; the page's clip is a little taller, so the current level's ring (6 px round
// its tile) is not cut on the top and bottom rows.
constexpr Vec2 kPageSize{kColumns * kTileSize.x + (kColumns - 1) * kTileSpacing.x,
                         kRows * kTileSize.y + (kRows - 1) * kTileSpacing.y};
constexpr float kRingRoom = 16;
constexpr float kPageSlide = 560;  // logical pixels a page travels when it turns
constexpr float kPageTurnSeconds = 0.28f;
constexpr Color kDarkPill = Color::Rgb(0x0b2536, 0.7f);

void AddSky(SceneObject& root) {
  SceneObject* sky = root.AddChild("Sky");
  sky->SetRectStretched();
  auto* image = sky->AddComponent<Image>();
  image->sprite = Sprites::FromFile("art/background.svg");  // also takes presses meant for the board
  sky->AddComponent<BackGroundClothes>();
}


// The coin balance, top right: a dark pill with the coin and the live amount, as in the level;
// "9,999,999" fits on one line and a longer balance shrinks to fit.
constexpr Vec2 kCoinPill{196, 48};
void AddCoinPill(SceneObject* parent) {
  SceneObject* purse = &AddImage(parent, "Coins", {1, 1}, kCoinPill, {-(kCoinPill.x / 2 + 12), -56},
                                 Sprites::Rounded(kCoinPill, 24), kDarkPill)->Object();
  AddImage(purse, "Coin", {0, 0.5f}, {40, 40}, {26, 0}, Sprites::FromFile("art/coin.svg"));
  const float amountWidth = kCoinPill.x - 62;  // from the coin's right edge to 10 px short of the end
  Label* coins = AddLabel(purse, "Amount", {0, 0.5f}, {amountWidth, 40}, {52 + amountWidth / 2, 0}, 26, palette::kSand);
  coins->bold = true;
  coins->alignment = TextAlign::Right;
  coins->wrap = false;
  coins->autoShrink = true;
  coins->Object().AddComponent<LabelCurrency>();
}

// A pill button with a rim one shade darker and a bold caption.
Button* AddPillButton(SceneObject* parent, const char* name, Vec2 anchor, Vec2 size, Vec2 at, Color fill,
                      Color rim, const char* text, float fontSize) {
  SceneObject* o = parent->AddChild(name);
  o->SetRectAnchored(anchor, size, at);
  auto* back = o->AddComponent<Image>();
  back->sprite = Sprites::Rounded(size, size.y / 2);
  back->color = rim;
  Button* button = AddButton(o);
  Vec2 inner = size - Vec2{10, 10};
  AddImage(o, "Face", {0.5f, 0.5f}, inner, {0, 2}, Sprites::Rounded(inner, inner.y / 2), fill);
  AddImage(o, "Shine", {0.5f, 1}, {inner.x - inner.y, 6}, {0, -14}, Sprites::Rounded({inner.x - inner.y, 6}, 3),
           Color{1, 1, 1, 0.45f});
  if (text) {
    Label* caption = AddLabel(o, "Text", {0.5f, 0.5f}, size, {0, 2}, fontSize, palette::kInk, text);
    caption->bold = true;
  }
  return button;
}

// A round dark button with an icon.
Button* AddRoundButton(SceneObject* parent, const char* name, Vec2 anchor, float diameter, Vec2 at, const char* icon) {
  SceneObject* o = parent->AddChild(name);
  o->SetRectAnchored(anchor, {diameter, diameter}, at);
  auto* back = o->AddComponent<Image>();
  back->sprite = Sprites::Circle(diameter);
  back->color = kDarkPill;
  AddImage(o, "Icon", {0.5f, 0.5f}, Vec2{diameter, diameter} * 0.6f, {0, 0}, Sprites::FromFile(icon));
  return AddButton(o);
}

// ---- home ----

// One of the studio's games, over the lower half of the pipes between the tagline and PLAY:
// its clip on the left, icon, name and an install button on the right. Nothing shows until the
// promotion list has a promoted game (the card is the panel's content).
void AddPromotionFocus(SceneObject& root) {
  // 130 high: the clip with 9 px above and below; its top stays under the daily button's
  // caption (which ends 469 px above the bottom edge), its bottom 14 px above PLAY.
  constexpr Vec2 kCard{440, 130};
  constexpr Vec2 kClip{192, 108};  // the sample clips' own size, 16:9
  SceneObject* focusObj = root.AddChild("PromotionFocus");
  focusObj->SetRectAnchored({0.5f, 0}, kCard, {0, 399});
  auto* focus = focusObj->AddComponent<PromotionFocusPanel>();
  SceneObject* content = focusObj->AddChild("Content");
  content->SetRectStretched();
  content->SetActive(false);
  SceneObject* card = AddCard(content, "Card", {0.5f, 0.5f}, kCard, {0, 0}, 26);
  SceneObject* frame = &AddImage(card, "ClipFrame", {0, 0.5f}, kClip + Vec2{4, 4}, {14 + kClip.x / 2, 0},
                                 Sprites::Rounded(kClip + Vec2{4, 4}, 6), Color::Rgb(0x0b2536))->Object();
  Image* screen = AddImage(frame, "Clip", {0.5f, 0.5f}, kClip, {0, 0}, nullptr, Color::Rgb(0x17506b));
  screen->preserveAspect = true;
  const float right = 14 + kClip.x + 14;  // where the right column starts, from the card's left edge
  const float column = kCard.x - right - 14;
  SceneObject* col = card->AddChild("Details");
  col->SetRectAnchored({0, 0.5f}, {column, kCard.y - 20}, {right + column / 2, 0});
  Image* icon = AddImage(col, "Icon", {0, 1}, {52, 52}, {26, -26}, nullptr);
  icon->preserveAspect = true;
  Label* name = AddLabel(col, "Name", {0, 1}, {column - 62, 52}, {62 + (column - 62) / 2, -26}, 22, palette::kFoam);
  name->bold = true;
  name->alignment = TextAlign::Left;
  name->autoShrink = true;
  Button* install = AddPillButton(col, "ButtonInstall", {0.5f, 0}, {column, 54}, {0, 27}, palette::kSand,
                                  Color::Rgb(0xb98a2e), "Install", 24);
  focus->labelName = Ref<Label>(name);
  focus->icon = Ref<Image>(icon);
  focus->videoScreen = Ref<Image>(screen);
  focus->buttonInstalls.push_back(Ref<Button>(install));
  focus->content = Ref<SceneObject>(content);
}

void BuildMenuHome(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* menu = root.AddComponent<MenuHome>();
  AddSky(root);
  AddCoinPill(&root);
  AddGiftBox(&root);

  SceneObject* logo = &AddImage(&root, "Logo", {0.5f, 1}, {480, 220}, {0, -210}, Sprites::FromFile("art/home_logo.svg"))->Object();
  Label* title = AddLabel(logo, "Title", {0.5f, 0.5f}, {440, 84}, {0, 6}, 66, palette::kFoam, "Wellspring");
  title->bold = true;
  title->outlineColor = Color::Rgb(0x0b2536);
  title->outlineWidth = 3;
  Label* tagline = AddLabel(&root, "Tagline", {0.5f, 1}, {480, 40}, {0, -348}, 24, palette::kAqua, "Lead the water home");
  tagline->bold = true;

  AddImage(&root, "Pipes", {0.5f, 0.5f}, {540, 300}, {0, -20}, Sprites::FromFile("art/home_pipes.svg"));

  Button* play = AddPillButton(&root, "ButtonPlay", {0.5f, 0}, {320, 104}, {0, 270}, palette::kAqua,
                               Color::Rgb(0x1f8fb4), nullptr, 0);
  SceneObject* playObj = &play->Object();
  // The icon ends about 34 px left of "PLAY" (46 px bold, about 120 px wide, centred 22 right).
  AddImage(playObj, "Icon", {0.5f, 0.5f}, {44, 44}, {-94, 2}, Sprites::FromFile("art/home_play_icon.svg"));
  Label* playText = AddLabel(playObj, "Text", {0.5f, 0.5f}, {200, 56}, {22, 16}, 46, palette::kInk, "PLAY");
  playText->bold = true;
  // The level PLAY opens, set when the screen shows.
  Label* playLevel = AddLabel(playObj, "Level", {0.5f, 0.5f}, {200, 32}, {22, -24}, 24, Color::Rgb(0x17506b));
  playLevel->bold = true;
  menu->buttonPlay = Ref<Button>(play);
  menu->labelPlayLevel = Ref<Label>(playLevel);

  AddPromotionFocus(root);
  // The daily puzzle on the right, across from the wheel, over the basin's bubbles: a round
  // button with the calendar, its name (or "Solved") under it and the streak on a badge.
  Button* daily = AddRoundButton(&root, "ButtonDaily", {1, 0.5f}, 84, {-66, 66}, "art/icon_daily.svg");
  Label* dailyText = AddLabel(&daily->Object(), "Text", {0.5f, 0}, {140, 30}, {0, -20}, 20, palette::kSand, "Daily");
  dailyText->bold = true;
  SceneObject* badge = &AddImage(&daily->Object(), "Streak", {1, 1}, {40, 30}, {-4, -4}, Sprites::Rounded({40, 30}, 15),
                                 palette::kSand)->Object();
  badge->GetComponent<Image>()->raycastTarget = false;
  Label* streak = AddLabel(badge, "Days", {0.5f, 0.5f}, {36, 28}, {0, 1}, 18, palette::kInk, "0");
  streak->bold = true;
  streak->wrap = false;
  streak->autoShrink = true;
  badge->SetActive(false);
  menu->buttonDaily = Ref<Button>(daily);
  menu->labelDaily = Ref<Label>(dailyText);
  menu->labelStreak = Ref<Label>(streak);

  // Settings, top left, across from the coins.
  menu->buttonSettings = Ref<Button>(AddRoundButton(&root, "ButtonSettings", {0, 1}, 72, {56, -56}, "art/settings_gear.svg"));

  // Bottom row, clear of the banner the home screen shows at the bottom edge: more games on
  // the left, the rate button (or a thank-you once rated) on the right.
  SceneObject* bottom = root.AddChild("BottomRow");
  bottom->SetRectAnchored({0.5f, 0}, {460, 96}, {0, 160});
  SceneObject* slot = bottom->AddChild("MoreGamesSlot");
  slot->SetRectAnchored({0, 0.5f}, {96, 96}, {48, 0});
  menu->moreGamesSlot = Ref<SceneObject>(slot);
  Button* more = AddRoundButton(slot, "ButtonMoreGames", {0.5f, 0.5f}, 84, {0, 0}, "art/popup_more_games.svg");
  more->Object().AddComponent<ButtonMoreGames>()->button = Ref<Button>(more);

  // Level selection and the shop in the middle, each with its name under it.
  Button* levels = AddRoundButton(bottom, "ButtonLevels", {0.5f, 0.5f}, 84, {-62, 0}, "art/icon_levels.svg");
  Label* levelsText = AddLabel(&levels->Object(), "Text", {0.5f, 0}, {140, 30}, {0, -20}, 20, palette::kSand, "Levels");
  levelsText->bold = true;
  menu->buttonLevels = Ref<Button>(levels);
  Button* shop = AddRoundButton(bottom, "ButtonShop", {0.5f, 0.5f}, 84, {62, 0}, "art/ui_shop.svg");
  Label* shopText = AddLabel(&shop->Object(), "Text", {0.5f, 0}, {140, 30}, {0, -20}, 20, palette::kSand, "Shop");
  shopText->bold = true;
  shop->Object().AddComponent<ButtonShop>();

  SceneObject* rateSlot = bottom->AddChild("RateSlot");
  rateSlot->SetRectAnchored({1, 0.5f}, {96, 96}, {-48, 0});
  auto* panel = rateSlot->AddComponent<PanelRate>();
  Button* rate = AddRoundButton(rateSlot, "ButtonRate", {0.5f, 0.5f}, 84, {0, 0}, "art/popup_star.svg");
  auto* rateButton = rate->Object().AddComponent<ButtonRate>();
  rateButton->isSaveRated = true;
  rateButton->eventName = "home";
  panel->panelRate = Ref<SceneObject>(&rate->Object());
  SceneObject* thanks = rateSlot->AddChild("Thanks");
  thanks->SetRectStretched();
  Image* star = AddImage(thanks, "Star", {0.5f, 0.5f}, {52, 52}, {0, 10}, Sprites::FromFile("art/popup_star.svg"));
  star->raycastTarget = false;
  Label* thanksText = AddLabel(thanks, "Text", {0.5f, 0}, {110, 30}, {0, 12}, 18, palette::kSand, "Thanks!");
  thanksText->bold = true;
  panel->decorate = Ref<SceneObject>(thanks);
  // The panel chooses when it is enabled; both start hidden so nothing flashes before.
  rate->Object().SetActive(false);
  thanks->SetActive(false);

  // Last, so it floats above everything on home while dragged.
  AddChatHead(root);
}

// ---- level selection ----

// The page turn clips: forward, the new page comes in from the right and the old one leaves to
// the left; backward the other way. "hide" removes the page when it has left.
AnimationOverride PageTurn(float direction) {
  auto controller = std::make_shared<AnimatorOverrideController>();
  controller->states.push_back({"show", [direction](SceneObject& o, Animator&) {
    Vec3 p = o.LocalPosition();
    o.SetLocalPosition({direction * kPageSlide, p.y, p.z});
    Tweens::MoveLocalX(&o, 0, kPageTurnSeconds)->SetEase(Ease::OutQuad);
    if (auto* fade = o.GetComponent<FadeGroup>()) {
      fade->SetAlpha(0);
      Tweens::Fade(fade, 1, kPageTurnSeconds);
    }
  }, kPageTurnSeconds});
  controller->states.push_back({"hide", [direction](SceneObject& o, Animator&) {
    Ref<PanelLevel> page(o.GetComponent<PanelLevel>());
    if (auto* fade = o.GetComponent<FadeGroup>()) {
      fade->blocksRaycasts = false;  // a leaving page takes no presses
      Tweens::Fade(fade, 0, kPageTurnSeconds);
    }
    Tweens::MoveLocalX(&o, -direction * kPageSlide, kPageTurnSeconds)->SetEase(Ease::InQuad)->OnComplete([page] {
      if (page) page->Remove();
    });
  }, kPageTurnSeconds});
  return controller;
}

void BuildPanelLevel(SceneObject& root) {
  root.SetRectAnchored({0.5f, 0.5f}, kPageSize);  // centred in its clip, clear of the ring room
  auto* panel = root.AddComponent<PanelLevel>();
  panel->uiLevelItemTemplate = kLevelButtonTemplate;
  panel->columns = kColumns;
  panel->cellSize = kTileSize;
  panel->spacing = kTileSpacing;
  panel->container = Ref<SceneObject>(&root);
  root.AddComponent<FadeGroup>();
  auto* animator = root.AddComponent<Animator>();
  // Without a direction: appear in place, go at once.
  animator->AddState("show", [](SceneObject&, Animator&) {});
  animator->AddState("hide", [](SceneObject& o, Animator&) {
    if (auto* page = o.GetComponent<PanelLevel>()) page->Remove();
  });
  panel->animator = Ref<Animator>(animator);
}

// A level tile: the number in the upper part and, under it, the level's best stars (solved), a
// small play mark (the level to play next, which also wears a gold ring) or the
// padlock (locked, the number dimmed). Three-digit numbers shrink to fit the tile.
void BuildLevelButton(SceneObject& root) {
  root.SetRectAnchored({0.5f, 0.5f}, kTileSize);
  auto* button = root.AddComponent<UIButtonLevel>();
  // The ring first, so it draws under the tile and shows as a rim around it.
  Image* ring = AddImage(&root, "Current", {0.5f, 0.5f}, kTileSize + Vec2{12, 12}, {0, 0},
                         Sprites::Rounded(kTileSize + Vec2{12, 12}, 20), palette::kSand);
  button->currentMarker = Ref<SceneObject>(&ring->Object());
  Image* picture = AddImage(&root, "Tile", {0.5f, 0.5f}, kTileSize, {0, 0}, nullptr, Color::White(), true);
  AddButton(&root)->disabledTint = Color::White();  // the locked picture is the look
  button->sprites = {Sprites::FromFile("art/level_tile.svg"), Sprites::FromFile("art/level_tile_locked.svg")};
  picture->sprite = button->sprites[0];
  button->picture = Ref<Image>(picture);
  Label* number = AddLabel(&root, "Number", {0.5f, 0.5f}, {kTileSize.x - 20, 40}, {0, 10}, 32, palette::kInk);
  number->bold = true;
  number->wrap = false;
  number->autoShrink = true;
  button->labelLevel = Ref<Label>(number);
  button->numberColor = palette::kInk;
  button->lockedNumberColor = palette::kFoam.WithAlpha(0.55f);
  Image* lock = AddImage(&root, "Lock", {0.5f, 0.5f}, {24, 24}, {0, -20}, Sprites::FromFile("art/lock.svg"));
  button->lockIcon = Ref<SceneObject>(&lock->Object());
  for (int i = 0; i < 3; ++i) {
    Image* star = AddImage(&root, "Star", {0.5f, 0.5f}, {18, 18}, {(static_cast<float>(i) - 1) * 19, -20},
                           Sprites::FromFile("art/star.svg"));
    button->starImages.emplace_back(star);
  }
  button->starLitColor = Color::White();
  button->starEmptyColor = Color::Rgb(0x1f6f8f, 0.55f);
  Image* play = AddImage(&root, "Play", {0.5f, 0.5f}, {20, 20}, {2, -20}, Sprites::FromFile("art/home_play_icon.svg"),
                         palette::kInk);
  button->playIcon = Ref<SceneObject>(&play->Object());
}

ButtonSwitchPage* AddArrowButton(SceneObject* parent, const char* name, Vec2 at, const char* icon) {
  SceneObject* o = parent->AddChild(name);
  o->SetRectAnchored({0.5f, 0.5f}, {84, 84}, at);
  auto* rim = o->AddComponent<Image>();
  rim->sprite = Sprites::Circle(84);
  rim->color = Color::Rgb(0xa8672a);
  Image* face = AddImage(o, "Face", {0.5f, 0.5f}, {74, 74}, {0, 2}, Sprites::Circle(74), palette::kSand);
  (void)face;
  AddImage(o, "Arrow", {0.5f, 0.5f}, {46, 46}, {0, 2}, Sprites::FromFile(icon));
  return o->AddComponent<ButtonSwitchPage>();
}

void BuildMenuChooseLevel(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  // The page controller first, so it has its page size when the screen builds the pages.
  auto* pages = root.AddComponent<PanelLevelManager>();
  auto* touch = root.AddComponent<TouchHelper>();
  AddSky(root);

  Button* home = AddRoundButton(&root, "ButtonHome", {0, 1}, 72, {56, -56}, "art/home_icon.svg");
  // Between the home button (ends 92 from the left) and the coin pill (starts 208 from the
  // right) at any window width; on a narrow window it shrinks to fit.
  Label* title = AddLabel(&root, "Title", {0, 1}, {60, 60}, {0, -56}, 32, palette::kFoam, "Select level");
  constexpr float kTitleLeft = 100, kTitleRight = 12 + kCoinPill.x + 8;
  RectLayout& titleRect = title->Object().Rect();
  titleRect.anchorMin = {0, 1};
  titleRect.anchorMax = {1, 1};
  titleRect.sizeDelta = {-(kTitleLeft + kTitleRight), 60};
  title->Object().SetLocalPosition({(kTitleLeft - kTitleRight) / 2, -56, 0});
  title->bold = true;
  title->wrap = false;
  title->autoShrink = true;
  title->outlineColor = palette::kShadow;
  title->outlineWidth = 2;
  AddCoinPill(&root);

  const Vec2 page = kPageSize;
  SceneObject* card = AddCard(&root, "Card", {0.5f, 0.5f}, page + Vec2{64, 40}, {0, 98}, 30);
  SceneObject* container = card->AddChild("Pages");
  // As wide as the card, so a turning page is cut at the card's edge; the tiles stay centred.
  container->SetRectAnchored({0.5f, 0.5f}, {page.x + 40, page.y + kRingRoom}, {0, 0});
  container->AddComponent<ClipMask>();

  SceneObject* bar = root.AddChild("PageBar");
  bar->SetRectAnchored({0.5f, 0}, {460, 90}, {0, 242});
  ButtonSwitchPage* previous = AddArrowButton(bar, "ButtonPrevious", {-150, 0}, "art/arrow_left.svg");
  ButtonSwitchPage* next = AddArrowButton(bar, "ButtonNext", {150, 0}, "art/arrow_right.svg");
  SceneObject* counter = &AddImage(bar, "Counter", {0.5f, 0.5f}, {150, 56}, {0, 0}, Sprites::Rounded({150, 56}, 28), kDarkPill)->Object();
  Label* pageLabel = AddLabel(counter, "Page", {0.5f, 0.5f}, {150, 56}, {0, 1}, 30, palette::kFoam);
  pageLabel->bold = true;

  pages->buttonNext = Ref<ButtonSwitchPage>(next);
  pages->buttonPrevious = Ref<ButtonSwitchPage>(previous);
  pages->panelLevelTemplate = kPanelLevelTemplate;
  pages->panelContainer = Ref<SceneObject>(container);
  pages->labelPage = Ref<Label>(pageLabel);
  pages->animationNext = PageTurn(1);
  pages->animationBack = PageTurn(-1);
  pages->touchHelper = Ref<TouchHelper>(touch);

  auto* menu = root.AddComponent<MenuChooseLevel>();
  menu->panelLevelManager = Ref<PanelLevelManager>(pages);
  menu->buttonHome = Ref<Button>(home);
}

}  // namespace

void RegisterHomeScreens(Engine& e) {
  e.RegisterTemplate("MenuHome", BuildMenuHome, std::type_index(typeid(MenuHome)));
  e.RegisterTemplate("MenuChooseLevel", BuildMenuChooseLevel, std::type_index(typeid(MenuChooseLevel)));
  e.RegisterTemplate(kPanelLevelTemplate, BuildPanelLevel, std::type_index(typeid(PanelLevel)));
  e.RegisterTemplate(kLevelButtonTemplate, BuildLevelButton, std::type_index(typeid(UIButtonLevel)));
}

}  // namespace ws
