// The small popups' looks: "PopupNotEnoughCoin" (a coin purse, watch-for-coins and an OK), "PopupRate" (the
// rating prompt with five stars, a rate button and "Later"), "PopupMoreGame" (the studio's
// other games: a grid of their icons, "PromotionIcon", or its empty state while there are none), "PopupSettings" (music, sound and fullscreen switches,
// rate and more games) and "PopupCommon" (a yes/no question: leaving the game). Each is the
// board dimmed behind a rounded card with a thin aqua rim, bold titles and pill buttons, and
// fades in and out with the dialog stack's transition.
#include <string>

#include "content/ScreenTemplates.h"
#include "content/UiParts.h"
#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"
#include "foundation/Palette.h"
#include "foundation/ToggleSound.h"
#include "foundation/ToggleStatusUI.h"
#include "screens/PopupMoreGame.h"
#include "screens/PromotionSystem.h"
#include "screens/PopupNotEnoughCoin.h"
#include "screens/PopupRate.h"
#include "screens/PopupSettings.h"

namespace ws {
namespace {

// ---- Not enough coins ----

void BuildNotEnoughCoin(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* popup = root.AddComponent<PopupNotEnoughCoin>();
  AddDim(root);
  SceneObject* card = AddPopupCard(root, {400, 560}, {0, 30});
  AddTitle(card, "Not enough coins", -52);
  AddPicture(card, "Purse", "art/popup_coin_purse.svg", {0.5f, 1}, {170, 152}, {0, -176});
  AddBody(card, "Text", "Watch a video for coins, or solve levels and break coin ice blocks.", {0.5f, 0.5f}, {0, -30});
  // The way to coins now: a rewarded video (ButtonWatchAdsRewards), the popup's main pill.
  popup->buttonWatchAds = Ref<Button>(AddWatchForCoinsButton(card, {0.5f, 0}, {0, 140}));
  popup->buttonCancel = Ref<Button>(
      AddLippedPill(card, "Ok", "OK", {0.5f, 0}, {0, 52}, {200, 62}, Color::Rgb(0x1d5a78), palette::kFoam));
}

// ---- Rating prompt ----

void AddStars(SceneObject* parent, float y) {
  SceneObject* row = parent->AddChild("Stars");
  row->SetRectAnchored({0.5f, 0.5f}, {330, 66}, {0, y});
  for (int i = 0; i < 5; ++i) {
    float x = -132 + 66.0f * static_cast<float>(i);
    float lift = i == 2 ? 8.0f : i == 1 || i == 3 ? 4.0f : 0.0f;  // a gentle arc
    AddPicture(row, ("Star" + std::to_string(i + 1)).c_str(), "art/popup_star.svg", {0.5f, 0.5f}, {60, 60}, {x, lift});
  }
}

void BuildRate(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* popup = root.AddComponent<PopupRate>();
  AddDim(root);
  SceneObject* card = AddPopupCard(root, {430, 500}, {0, 10});
  AddTitle(card, "Enjoying Wellspring?", -52);

  SceneObject* panelObj = card->AddChild("PanelRate");
  panelObj->SetRectStretched(0, 110, 0, 100);
  SceneObject* prompt = panelObj->AddChild("Prompt");
  prompt->SetRectStretched();
  AddStars(prompt, 80);
  AddBody(prompt, "Text", "A few stars on the store help other puzzle fans find the game.", {0.5f, 0.5f}, {0, 0});
  Button* rate = AddLippedPill(prompt, "Rate", "Rate now", {0.5f, 0}, {0, 40}, {260, 72}, palette::kSand, palette::kInk);
  auto* rateButton = rate->Object().AddComponent<ButtonRate>();
  rateButton->isSaveRated = true;
  rateButton->eventName = "popup";

  SceneObject* thanks = panelObj->AddChild("Thanks");  // for players who have rated already
  thanks->SetRectStretched();
  AddStars(thanks, 60);
  AddBody(thanks, "Text", "Thank you for playing!", {0.5f, 0.5f}, {0, -30});

  auto* panel = panelObj->AddComponent<PanelRate>();
  panel->panelRate = Ref<SceneObject>(prompt);
  panel->decorate = Ref<SceneObject>(thanks);

  popup->buttonCancel =
      Ref<Button>(AddLippedPill(card, "Later", "Later", {0.5f, 0}, {0, 58}, {200, 62}, palette::kAqua, palette::kInk));
}

// ---- More games ----

constexpr const char* kPromotionIconTemplate = "PromotionIcon";
constexpr Vec2 kPromotionCell{124, 150};

void BuildMoreGame(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* popup = root.AddComponent<PopupMoreGame>();
  AddDim(root);
  SceneObject* card = AddPopupCard(root, {420, 480}, {0, 10});
  AddTitle(card, "More games", -52);
  // The empty state, shown until the promotion panel has icons to show.
  SceneObject* empty = card->AddChild("EmptyState");
  empty->SetRectStretched();
  AddPicture(empty, "Shelf", "art/popup_more_games.svg", {0.5f, 1}, {220, 170}, {0, -190});
  AddBody(empty, "Empty", "No other games to show right now.\nCheck back soon!", {0.5f, 0.5f}, {0, -74});
  // The studio's games: two rows of three between the title and Close.
  SceneObject* panelObj = card->AddChild("PromotionPanel");
  panelObj->SetRectStretched(0, 110, 0, 96);
  SceneObject* icons = panelObj->AddChild("Icons");
  icons->SetRectStretched();
  auto* panel = panelObj->AddComponent<PromotionPanel>();
  panel->iconPanel = Ref<SceneObject>(icons);
  panel->iconPromotionTemplate = kPromotionIconTemplate;
  panel->emptyState = Ref<SceneObject>(empty);
  panel->cellSize = kPromotionCell;
  popup->buttonClose =
      Ref<Button>(AddLippedPill(card, "Close", "Close", {0.5f, 0}, {0, 62}, {220, 70}, palette::kAqua, palette::kInk));
}

// One game of the more-games grid: its icon on a rounded tile, its name under it.
void BuildPromotionIcon(SceneObject& root) {
  root.SetRectAnchored({0.5f, 1}, kPromotionCell);
  auto* item = root.AddComponent<PromotionIcon>();
  const Vec2 tile{104, 104};
  Image* back = AddImage(&root, "Tile", {0.5f, 1}, tile, {0, -8 - tile.y / 2}, Sprites::Rounded(tile, 24),
                         Color::Rgb(0x0d2b3d), true);
  Image* image = AddImage(&back->Object(), "Icon", {0.5f, 0.5f}, {88, 88}, {0, 0}, nullptr);
  image->preserveAspect = true;
  image->raycastTarget = false;
  Label* name = AddLabel(&root, "Name", {0.5f, 0}, {kPromotionCell.x - 4, 34}, {0, 16}, 18, kCardText);
  name->wrap = false;
  name->autoShrink = true;
  item->imageIcon = Ref<Image>(image);
  item->buttonItem = Ref<Button>(AddButton(&back->Object()));
  item->labelName = Ref<Label>(name);
}

// ---- Settings ----

constexpr Color kRow = Color::Rgb(0x0d2b3d);       // a settings row, a shade under the card
constexpr Color kSwitchOff = Color::Rgb(0x2b4d61);  // the track of a switch that is off

// A switch: a slate track with the knob on the left; when on, the aqua track with the knob on
// the right covers it. Returns the Toggle (its ToggleStatusUI is on the same object).
Toggle* AddSwitch(SceneObject* parent, const char* name, Vec2 anchor, Vec2 at) {
  const Vec2 size{92, 48};
  const float knob = 38;
  Image* track = AddImage(parent, name, anchor, size, at, Sprites::Rounded(size, size.y / 2), kSwitchOff, true);
  SceneObject* o = &track->Object();
  AddImage(o, "Knob", {0, 0.5f}, {knob, knob}, {5 + knob / 2, 0}, Sprites::Circle(knob), Color::Rgb(0x9fb8c4));
  SceneObject* on = o->AddChild("On");
  on->SetRectStretched();
  auto* onTrack = on->AddComponent<Image>();
  onTrack->sprite = Sprites::Rounded(size, size.y / 2);
  onTrack->color = palette::kAqua;
  onTrack->raycastTarget = false;
  AddImage(on, "Knob", {1, 0.5f}, {knob, knob}, {-5 - knob / 2, 0}, Sprites::Circle(knob), palette::kFoam);
  auto* toggle = o->AddComponent<Toggle>();
  toggle->checkmark = Ref<SceneObject>(on);
  o->AddComponent<ToggleStatusUI>();
  o->AddComponent<ButtonSound>();
  return toggle;
}

// A row of the settings: an icon, a name and a switch on a darker band. Returns the switch.
Toggle* AddSwitchRow(SceneObject* card, const char* name, const char* text, const char* icon, float y) {
  const Vec2 size{350, 66};
  SceneObject* row = &AddImage(card, name, {0.5f, 1}, size, {0, y}, Sprites::Rounded(size, 22), kRow)->Object();
  AddPicture(row, "Icon", icon, {0, 0.5f}, {38, 38}, {36, 0});
  Label* label = AddLabel(row, "Text", {0, 0.5f}, {170, 40}, {150, 0}, 28, palette::kFoam, text);
  label->bold = true;
  label->alignment = TextAlign::Left;
  label->wrap = false;  // "Colour-blind" shrinks a little rather than break
  label->autoShrink = true;
  return AddSwitch(row, "Switch", {1, 0.5f}, {-56, 0});
}

void BuildSettings(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* popup = root.AddComponent<PopupSettings>();
  AddDim(root);
  SceneObject* card = AddPopupCard(root, {430, 692}, {0, 10});
  AddTitle(card, "Settings", -52);

  Toggle* music = AddSwitchRow(card, "Music", "Music", "art/icon_music.svg", -132);
  music->Object().AddComponent<ToggleSound>()->channel = ToggleSound::Channel::Music;
  Toggle* sound = AddSwitchRow(card, "Sound", "Sound", "art/icon_sound.svg", -208);
  sound->Object().AddComponent<ToggleSound>()->channel = ToggleSound::Channel::Effects;
  Toggle* full = AddSwitchRow(card, "Fullscreen", "Fullscreen", "art/icon_fullscreen.svg", -284);
  full->Object().AddComponent<ToggleFullscreen>();
  Toggle* glow = AddSwitchRow(card, "Glow", "Water glow", "art/icon_glow.svg", -360);
  glow->Object().AddComponent<ToggleAid>()->aid = ToggleAid::Aid::Glow;
  Toggle* colourBlind = AddSwitchRow(card, "ColourBlind", "Colour-blind", "art/icon_colour_blind.svg", -436);
  colourBlind->Object().AddComponent<ToggleAid>()->aid = ToggleAid::Aid::ColourBlind;

  Button* rate = AddLippedPill(card, "Rate", "Rate us", {0.5f, 1}, {-100, -530}, {188, 62}, palette::kSand, palette::kInk);
  popup->buttonRate = Ref<Button>(rate);
  Button* more = AddLippedPill(card, "MoreGames", "More games", {0.5f, 1}, {100, -530}, {188, 62}, palette::kAqua,
                               palette::kInk);
  more->Object().AddComponent<ButtonMoreGames>()->button = Ref<Button>(more);  // opens the popup; hidden like home's
  popup->buttonMoreGames = Ref<Button>(more);

  popup->buttonClose = Ref<Button>(
      AddLippedPill(card, "Close", "Close", {0.5f, 0}, {0, 58}, {200, 62}, Color::Rgb(0x1d5a78), palette::kFoam));
}

// ---- A yes/no question ----

void BuildCommon(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* popup = root.AddComponent<PopupCommon>();
  AddDim(root);
  SceneObject* card = AddPopupCard(root, {400, 330}, {0, 10});
  AddPicture(card, "Leave", "art/icon_leave.svg", {0.5f, 1}, {60, 60}, {0, -56});
  Label* question = AddTitle(card, "", -120);
  popup->textDescription = Ref<Label>(question);
  AddBody(card, "Text", "Your progress is saved.", {0.5f, 1}, {0, -176}, {340, 36});
  popup->buttonCancel =
      Ref<Button>(AddLippedPill(card, "No", "No", {0.5f, 0}, {-94, 56}, {170, 64}, palette::kAqua, palette::kInk));
  popup->buttonAccept = Ref<Button>(
      AddLippedPill(card, "Yes", "Yes", {0.5f, 0}, {94, 56}, {170, 64}, Color::Rgb(0x1d5a78), palette::kFoam));
}

}  // namespace

void RegisterPopups(Engine& e) {
  e.RegisterTemplate("PopupNotEnoughCoin", BuildNotEnoughCoin, std::type_index(typeid(PopupNotEnoughCoin)));
  e.RegisterTemplate("PopupRate", BuildRate, std::type_index(typeid(PopupRate)));
  e.RegisterTemplate("PopupMoreGame", BuildMoreGame, std::type_index(typeid(PopupMoreGame)));
  e.RegisterTemplate(kPromotionIconTemplate, BuildPromotionIcon, std::type_index(typeid(PromotionIcon)));
  e.RegisterTemplate("PopupSettings", BuildSettings, std::type_index(typeid(PopupSettings)));
  e.RegisterTemplate("PopupCommon", BuildCommon, std::type_index(typeid(PopupCommon)));
}

}  // namespace ws
