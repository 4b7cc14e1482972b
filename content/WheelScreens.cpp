// The lucky wheel's look and its slots: "MenuLuckyWheel", a wheel of twelve slots (six coin
// amounts, three pipe skins, three backgrounds, coins on every other slot) under a gold
// pointer, inside a gold rim with twenty-four bulbs, a sparkling ring that turns while it
// spins, and the spin buttons under it. Also the chat head that opens it from home.
//
// Slot i sits at 270 - step * i degrees on the wheel's dial, step = 360 / count in whole
// degrees as the controller counts: the controller stops slot i at step * i - 180, which puts
// it at 90 degrees, straight under the pointer.
#include <cmath>
#include <string>
#include <vector>

#include "content/ScreenTemplates.h"
#include "content/UiParts.h"
#include "economy/LuckyWheelController.h"
#include "engine/Engine.h"
#include "engine/ui/Graphics.h"
#include "foundation/Palette.h"
#include "screens/LabelCurrency.h"
#include "screens/MenuLuckyWheel.h"
#include "screens/UIChatHead.h"

namespace ws {
namespace {

constexpr float kWheelDiameter = 470;
constexpr float kFaceDiameter = kWheelDiameter * 480 / 512;  // the face's wedges inside the rim
constexpr float kWheelY = 30;        // the wheel's centre above the screen's centre
constexpr float kIconRadius = 124;    // slot icons from the centre
constexpr float kAmountRadius = 186;  // slot amounts, nearer the rim, clear of the pointer's tip
constexpr int kBulbs = 24;

std::vector<WheelSlot>& ConfiguredSlots() {
  static std::vector<WheelSlot> slots = DefaultWheelSlots();
  return slots;
}

void AddSlot(SceneObject* wheel, int index, int count, const WheelSlot& def) {
  const int step = count > 0 ? 360 / count : 0;
  const float angle = 270.0f - static_cast<float>(step * index);
  SceneObject* slot = wheel->AddChild("Slot" + std::to_string(index));
  slot->SetRectAnchored({0.5f, 0.5f}, {10, 10}, {0, 0});
  slot->SetLocalRotation(angle - 90);  // the slot's up points outward
  // Pictures fill their square; coins and skins leave a margin, so they are drawn larger.
  const float iconSize = def.type == LuckyWheelItemType::Background ? 58 : def.type == LuckyWheelItemType::Coin ? 70 : 80;
  Image* icon = AddImage(slot, "Icon", {0.5f, 0.5f}, {iconSize, iconSize}, {0, kIconRadius}, nullptr);
  icon->preserveAspect = true;
  Label* amount = AddLabel(slot, "TextAmount", {0.5f, 0.5f}, {96, 34}, {0, kAmountRadius}, 25, palette::kFoam);
  amount->bold = true;
  amount->wrap = false;
  amount->autoShrink = true;
  amount->outlineColor = Color::Rgb(0x07202e);
  amount->outlineWidth = 2;
  auto* item = slot->AddComponent<LuckyWheelItem_Flowrin>();
  item->itemType = def.type;
  item->CoinValue = def.coins;
}

void AddRimLights(SceneObject* wheelRoot, LuckyWheelController* controller) {
  auto* lights = wheelRoot->AddComponent<WheelRimLights>();
  lights->wheel = Ref<LuckyWheelController>(controller);
  lights->lit = Color::Rgb(0xfff1a8);
  lights->dim = Color::Rgb(0x9a5a1a);
  const float radius = kWheelDiameter / 2 - 9;
  for (int i = 0; i < kBulbs; ++i) {
    const float a = static_cast<float>(i) * 360.0f / kBulbs * 3.14159265f / 180.0f;
    Image* bulb = AddImage(wheelRoot, "Bulb", {0.5f, 0.5f}, {30, 30}, {radius * std::cos(a), radius * std::sin(a)},
                           Sprites::FromFile("art/wheel_bulb.svg"), lights->lit);
    lights->bulbs.emplace_back(bulb);
  }
}

// The spin buttons: "Spin" with the video mark (free), "Spin" with a coin and the cost.
SceneObject* AddSpinButtons(SceneObject* parent, MenuLuckyWheel* menu) {
  const Vec2 size{300, 86};
  const Vec2 at{0, 0};
  SceneObject* panel = parent->AddChild("SpinButtons");
  panel->SetRectAnchored({0.5f, 0}, size, {0, 200});
  panel->AddComponent<FadeGroup>()->blocksRaycasts = true;  // half faded while the wheel turns
  Button* free = AddLippedPill(panel, "ButtonFreeSpin", "Spin", {0.5f, 0.5f}, at, size, palette::kAqua, palette::kInk);
  Label* freeText = free->Object().GetComponentInChildren<Label>();
  freeText->fontSize = 38;
  freeText->Object().SetRectAnchored({0.5f, 0.5f}, {150, 60}, {26, 0});
  AddImage(&free->Object(), "Video", {0.5f, 0.5f}, {52, 52}, {-78, 0}, Sprites::FromFile("art/ui_video.svg"));
  AddLabel(&free->Object(), "Free", {0.5f, 0}, {200, 26}, {0, -16}, 20, palette::kFoam, "Watch a video")->bold = true;
  menu->buttonFreeSpin = Ref<Button>(free);

  Button* coins = AddLippedPill(panel, "ButtonCoinSpin", "Spin", {0.5f, 0.5f}, at, size, palette::kSand, palette::kInk);
  Label* coinText = coins->Object().GetComponentInChildren<Label>();
  coinText->fontSize = 38;
  coinText->Object().SetRectAnchored({0.5f, 0.5f}, {110, 60}, {-62, 0});
  AddImage(&coins->Object(), "Coin", {0.5f, 0.5f}, {40, 40}, {26, 0}, Sprites::FromFile("art/coin.svg"));
  Label* cost = AddLabel(&coins->Object(), "Cost", {0.5f, 0.5f}, {96, 44}, {92, 0}, 30, palette::kInk,
                         LabelCurrency::FormatGrouped(1000));
  cost->bold = true;
  cost->wrap = false;
  cost->autoShrink = true;
  cost->alignment = TextAlign::Left;
  menu->buttonCoinSpin = Ref<Button>(coins);
  menu->textCost = Ref<Label>(cost);
  coins->Object().SetActive(false);
  return panel;
}

void BuildLuckyWheel(SceneObject& root) {
  root.AddComponent<Canvas>()->overrideSorting = true;
  auto* menu = root.AddComponent<MenuLuckyWheel>();
  menu->DestroyWhenClosed = false;  // its spin count lives as long as the run's dialog
  menu->defaultIconCoin = Sprites::FromFile("art/coin.svg");
  // A deep backdrop (home's logo and buttons would fight the wheel through the popups' dim)
  // with a warm glow behind the wheel.
  SceneObject* dim = root.AddChild("Dim");
  dim->SetRectStretched();
  dim->AddComponent<Image>()->color = Color{0.02f, 0.07f, 0.11f, 0.96f};
  SceneObject* panel = root.AddChild("Panel");
  panel->SetRectStretched();
  AddPopupTransition(root, *panel);

  // The title bar: back on the left, the title, the balance on the right.
  SceneObject* back = &AddImage(panel, "ButtonBack", {0, 1}, {68, 68}, {52, -56}, Sprites::Circle(68),
                                Color::Rgb(0xa8672a), true)->Object();
  AddImage(back, "Face", {0.5f, 0.5f}, {60, 60}, {0, 2}, Sprites::Circle(60), palette::kSand);
  AddImage(back, "Arrow", {0.5f, 0.5f}, {36, 36}, {-2, 2}, Sprites::FromFile("art/arrow_left.svg"));
  menu->buttonBack = Ref<Button>(AddButton(back));
  Label* title = AddLabel(panel, "Title", {0.5f, 1}, {420, 64}, {0, -112}, 50, palette::kSand, "Lucky Wheel");
  title->bold = true;
  title->outlineColor = Color::Rgb(0x6b3f0a);
  title->outlineWidth = 3;
  const Vec2 pill{176, 48};
  SceneObject* purse = &AddImage(panel, "Coins", {1, 1}, pill, {-(pill.x / 2 + 12), -56}, Sprites::Rounded(pill, 24),
                                 Color::Rgb(0x0b2536, 0.92f))->Object();
  AddImage(purse, "Coin", {0, 0.5f}, {40, 40}, {26, 0}, Sprites::FromFile("art/coin.svg"));
  Label* balance = AddLabel(purse, "Amount", {0, 0.5f}, {110, 40}, {52 + 55, 0}, 26, palette::kSand);
  balance->bold = true;
  balance->alignment = TextAlign::Right;
  balance->wrap = false;
  balance->autoShrink = true;
  balance->Object().AddComponent<LabelCurrency>();

  // The wheel: ring behind, rim, the turning face with its slots, hub, pointer on top.
  SceneObject* stage = panel->AddChild("Wheel");
  stage->SetRectAnchored({0.5f, 0.5f}, {kWheelDiameter, kWheelDiameter}, {0, kWheelY});
  // The ring: sixteen small sparkles on a turning holder, so a turn redraws a few small
  // sprites, not a large rotated picture. (Large see-through layers cost the software renderer
  // about a sixth of a 60 fps frame each: the wheel's glow is part of the rim's picture.)
  SceneObject* ringGroup = stage->AddChild("Ring");
  ringGroup->SetRectAnchored({0.5f, 0.5f}, Vec2{kWheelDiameter, kWheelDiameter} * 1.14f, {0, 0});
  auto* ringFade = ringGroup->AddComponent<FadeGroup>();
  ringFade->SetAlpha(0);
  ringFade->blocksRaycasts = false;
  SceneObject* spinner = ringGroup->AddChild("Sparkles");
  spinner->SetRectAnchored({0.5f, 0.5f}, {10, 10}, {0, 0});
  const float sparkleRadius = kWheelDiameter * 1.14f / 2 * 246 / 256;
  for (int i = 0; i < 16; ++i) {
    const float a = static_cast<float>(i) * 22.5f * 3.14159265f / 180.0f;
    const float size = i % 2 ? 16 : 26;
    AddImage(spinner, "Sparkle", {0.5f, 0.5f}, {size, size}, {sparkleRadius * std::cos(a), sparkleRadius * std::sin(a)},
             Sprites::FromFile("art/wheel_sparkle.svg"), i % 2 ? palette::kAqua : Color::Rgb(0xfff6d0));
  }
  auto* ring = spinner->AddComponent<SpinRingEffect>();
  ring->maxSpeed = 40;  // a slow sparkle, well behind the wheel
  ring->ringCanvase = Ref<FadeGroup>(ringFade);  // the group holds the halo too
  // The rim's picture is 584 units for the wheel's 512: its glow reaches past the wheel.
  AddImage(stage, "Rim", {0.5f, 0.5f}, Vec2{kWheelDiameter, kWheelDiameter} * (584.0f / 512), {0, 0},
           Sprites::FromFile("art/wheel_rim.svg"));

  const std::vector<WheelSlot>& slots = ConfiguredSlots();
  const int count = static_cast<int>(slots.size());
  // The shipped face has twelve wedges; another count (a designer's trial) gets a plain face.
  Image* face = AddImage(stage, "Face", {0.5f, 0.5f}, {kFaceDiameter, kFaceDiameter}, {0, 0},
                         count == 12 ? Sprites::FromFile("art/wheel_face.svg") : Sprites::Circle(kFaceDiameter),
                         count == 12 ? Color::White() : Color::Rgb(0x124a66));
  SceneObject* dial = &face->Object();
  for (int i = 0; i < count; ++i) AddSlot(dial, i, count, slots[static_cast<size_t>(i)]);

  auto* controller = stage->AddComponent<LuckyWheelController>();
  controller->wheelObject = Ref<SceneObject>(dial);
  controller->ringEffect = Ref<SpinRingEffect>(ring);
  controller->maxItems = 12;
  AddRimLights(stage, controller);
  AddImage(stage, "Hub", {0.5f, 0.5f}, {86, 86}, {0, 0}, Sprites::FromFile("art/wheel_hub.svg"));

  // The pointer hangs over the top of the rim, its point just inside the face.
  SceneObject* pointer = stage->AddChild("Pointer");
  pointer->SetRectAnchored({0.5f, 0.5f}, {10, 10}, {0, kWheelDiameter / 2 + 22});
  SceneObject* flap = &AddImage(pointer, "Flap", {0.5f, 0.5f}, {60, 80}, {0, 0}, Sprites::FromFile("art/wheel_pointer.svg"))
                           ->Object();
  flap->Rect().pivot = {0.5f, 84.0f / 128};  // turns about the head (48, 44 of 96 x 128)
  auto* tick = pointer->AddComponent<WheelPointerTick>();
  tick->wheel = Ref<LuckyWheelController>(controller);
  tick->flap = Ref<SceneObject>(flap);

  menu->luckyWheel = Ref<LuckyWheelController>(controller);
  for (size_t i = 0; i < dial->ChildCount(); ++i)
    if (auto* item = dial->Child(i)->GetComponent<LuckyWheelItem>()) menu->luckyWheelItems.emplace_back(item);

  SceneObject* buttons = AddSpinButtons(panel, menu);
  auto* layout = root.AddComponent<WheelScreenLayout>();
  layout->stage = Ref<SceneObject>(stage);
  layout->title = Ref<SceneObject>(&title->Object());
  layout->buttons = Ref<SceneObject>(buttons);
  layout->stageHeight = kWheelDiameter * 1.14f + 24;  // the ring's reach and the pointer's head
}

// Where the chat head first rests: on the left beside PLAY (whose centre is 270 px above the
// bottom edge and whose 320 px leave 110 px on each side), so it covers neither the promotion
// card above (from 334 px up) nor the bottom row's buttons below (up to 208 px), on any height.
constexpr float kChatHeadRestAboveBottom = 270;

// The chat head: a round badge carrying ButtonLuckyWheel. Presses through the badge reach the
// button (a child); a drag moves the badge.
void AddChatHeadTo(SceneObject& homeRoot) {
  SceneObject* head = homeRoot.AddChild("ChatHead");
  head->SetRectAnchored({0.5f, 0.5f}, {kChatHeadSize, kChatHeadSize}, {-400, 0});
  auto* chat = head->AddComponent<UIChatHead>();
  chat->firstRestAboveBottom = kChatHeadRestAboveBottom;
  Image* badge = AddImage(head, "ButtonLuckyWheel", {0.5f, 0.5f}, {kChatHeadSize, kChatHeadSize}, {0, 0},
                          Sprites::FromFile("art/chat_head.svg"), Color::White(), true);
  Button* button = AddButton(&badge->Object());
  button->disabledTint = Color::White();  // made non-interactable while dragged: it must not grey
  badge->Object().AddComponent<ButtonLuckyWheel>();
}

}  // namespace

std::vector<WheelSlot> DefaultWheelSlots() {
  using T = LuckyWheelItemType;
  return {{T::Coin, 100}, {T::Pipe, 0}, {T::Coin, 250},  {T::Background, 0}, {T::Coin, 500},  {T::Pipe, 0},
          {T::Coin, 2000}, {T::Background, 0}, {T::Coin, 300}, {T::Pipe, 0}, {T::Coin, 1000}, {T::Background, 0}};
}

void SetWheelSlots(std::vector<WheelSlot> slots) { ConfiguredSlots() = std::move(slots); }

void AddChatHead(SceneObject& homeRoot) { AddChatHeadTo(homeRoot); }

void RegisterWheelScreens(Engine& e) {
  e.RegisterTemplate("MenuLuckyWheel", BuildLuckyWheel, std::type_index(typeid(MenuLuckyWheel)));
}

}  // namespace ws
