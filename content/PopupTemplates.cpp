// The small popups' looks: "PopupNotEnoughCoin" (a coin purse and an OK), "PopupRate" (the
// rating prompt with five stars, a rate button and "Later") and "PopupMoreGame" (the studio's
// other games; for now its empty state). Each is the board dimmed behind a rounded card with a
// thin aqua rim, bold titles and pill buttons.
#include <string>

#include "content/Palette.h"
#include "content/ScreenTemplates.h"
#include "content/UiParts.h"
#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "screens/PopupMoreGame.h"
#include "screens/PopupNotEnoughCoin.h"
#include "screens/PopupRate.h"

namespace ws {
namespace {

constexpr Color kCardText = Color::Rgb(0xb9dfe8);  // body text on the card, quieter than titles

void AddDim(SceneObject& root) {
  SceneObject* dim = root.AddChild("Dim");
  dim->SetRectStretched();
  dim->AddComponent<Image>()->color = Color{0.02f, 0.06f, 0.1f, 0.65f};  // takes presses meant for the board
}

// A popup's card: a soft shadow, the rim (a slightly larger rounded rectangle) and the card; returns the card.
SceneObject* AddPopupCard(SceneObject& root, Vec2 size, Vec2 at) {
  Vec2 rim = size + Vec2{6, 6};
  AddImage(&root, "Shadow", {0.5f, 0.5f}, rim, at + Vec2{0, -8}, Sprites::Rounded(rim, 39), palette::kShadow);
  AddImage(&root, "Rim", {0.5f, 0.5f}, rim, at, Sprites::Rounded(rim, 39), palette::kAqua.WithAlpha(0.4f));
  return &AddImage(&root, "Card", {0.5f, 0.5f}, size, at, Sprites::Rounded(size, 36), palette::kCard, true)->Object();
}

Label* AddTitle(SceneObject* card, const char* text, float y) {
  Label* l = AddLabel(card, "Title", {0.5f, 1}, {380, 64}, {0, y}, 38, palette::kFoam, text);
  l->bold = true;
  l->autoShrink = true;
  l->wrap = false;
  return l;
}

Label* AddBody(SceneObject* card, const char* name, const char* text, Vec2 anchor, Vec2 at, Vec2 size = {340, 80}) {
  Label* l = AddLabel(card, name, anchor, size, at, 24, kCardText, text);
  return l;
}

Image* AddPicture(SceneObject* parent, const char* name, const char* path, Vec2 anchor, Vec2 size, Vec2 at) {
  Image* image = AddImage(parent, name, anchor, size, at, Sprites::FromFile(path));
  image->preserveAspect = true;
  return image;
}

// The popups' pill: the plain pill with a darker lip under it, so it reads as pressable.
Button* AddLippedPill(SceneObject* parent, const char* name, const char* text, Vec2 anchor, Vec2 at, Vec2 size,
                      Color fill, Color ink) {
  SceneObject* o = parent->AddChild(name);
  o->SetRectAnchored(anchor, size, at);
  SceneObject* lip = o->AddChild("Lip");  // a darker edge under the pill, so it reads as pressable
  lip->SetRectStretched(0, -6, 0, 0);
  auto* lipImage = lip->AddComponent<Image>();
  lipImage->sprite = Sprites::Rounded(size, size.y / 2);
  lipImage->color = Color{fill.r * 0.62f, fill.g * 0.62f, fill.b * 0.62f, 1};
  lipImage->raycastTarget = false;
  lip->SetSiblingIndex(0);
  auto* back = o->AddComponent<Image>();
  back->sprite = Sprites::Rounded(size, size.y / 2);
  back->color = fill;
  auto* button = o->AddComponent<Button>();
  SceneObject* face = o->AddChild("Face");
  face->SetRectStretched();
  auto* faceImage = face->AddComponent<Image>();
  faceImage->sprite = Sprites::Rounded(size, size.y / 2);
  faceImage->color = fill;
  faceImage->raycastTarget = false;
  Label* label = AddLabel(o, "Text", {0.5f, 0.5f}, size, {0, 0}, 28, ink, text);
  label->bold = true;
  return button;
}

// ---- Not enough coins ----

void BuildNotEnoughCoin(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* popup = root.AddComponent<PopupNotEnoughCoin>();
  AddDim(root);
  SceneObject* card = AddPopupCard(root, {400, 470}, {0, 10});
  AddTitle(card, "Not enough coins", -52);
  AddPicture(card, "Purse", "art/popup_coin_purse.svg", {0.5f, 1}, {190, 170}, {0, -186});
  AddBody(card, "Text", "Solve levels and break coin ice blocks to fill your purse.", {0.5f, 0.5f}, {0, -70});
  popup->buttonCancel = Ref<Button>(AddLippedPill(card, "Ok", "OK", {0.5f, 0}, {0, 62}, {220, 70}, palette::kSand, palette::kInk));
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

void BuildMoreGame(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* popup = root.AddComponent<PopupMoreGame>();
  AddDim(root);
  SceneObject* card = AddPopupCard(root, {420, 480}, {0, 10});
  AddTitle(card, "More games", -52);
  AddPicture(card, "Shelf", "art/popup_more_games.svg", {0.5f, 1}, {220, 170}, {0, -190});
  AddBody(card, "Empty", "No other games to show right now.\nCheck back soon!", {0.5f, 0.5f}, {0, -74});
  popup->buttonClose =
      Ref<Button>(AddLippedPill(card, "Close", "Close", {0.5f, 0}, {0, 62}, {220, 70}, palette::kAqua, palette::kInk));
}

}  // namespace

void RegisterPopups(Engine& e) {
  e.RegisterTemplate("PopupNotEnoughCoin", BuildNotEnoughCoin, std::type_index(typeid(PopupNotEnoughCoin)));
  e.RegisterTemplate("PopupRate", BuildRate, std::type_index(typeid(PopupRate)));
  e.RegisterTemplate("PopupMoreGame", BuildMoreGame, std::type_index(typeid(PopupMoreGame)));
}

}  // namespace ws
