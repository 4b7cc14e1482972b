// The screens' and pieces' looks, registered as engine templates by the content files that
// build them. The play scene's menu manager lists the screens by these names.
#pragma once

#include <vector>

#include "engine/Math.h"
#include "screens/MenuLuckyWheel.h"

namespace ws {

class Button;
class Engine;
class SceneObject;

// Home and level selection: "MenuHome", "MenuChooseLevel" (and the page and button templates).
void RegisterHomeScreens(Engine& e);
// The in-level screen and the end screens: "MenuGamePlay", "MenuPreEndGame", "PopupEndGame"
// (and their coin and effect templates).
void RegisterLevelScreens(Engine& e);
// The pause popup: "PopupPause".
void RegisterPausePopup(Engine& e);
// The coin ice block and its floating label and flying coin.
void RegisterIceBlock(Engine& e);
// Adds the play scene's ice-block spawner (called while the play scene is built).
void AddBlockSpawner(Engine& e);
// The small popups: "PopupNotEnoughCoin", "PopupRate", "PopupMoreGame".
void RegisterPopups(Engine& e);
// The shop and the reward dialogs: "MenuShop", "PopupReceiveItem", "PopupReceiveCoinCongrat"
// (and the shop's entry templates).
void RegisterShopScreens(Engine& e);
// The lucky wheel: "MenuLuckyWheel", its slots as WheelSlots in slot order.
void RegisterWheelScreens(Engine& e);
struct WheelSlot {
  LuckyWheelItemType type = LuckyWheelItemType::Coin;
  int coins = 0;  // coin slots only
};
// The shipped twelve: coins 100 .. 2,000 on every other slot, three skins, three backgrounds.
std::vector<WheelSlot> DefaultWheelSlots();
// The slots of wheels built from now on (tests and designers try other counts).
void SetWheelSlots(std::vector<WheelSlot> slots);
// The chat head (a 100 px round badge carrying ButtonLuckyWheel), resting on the left edge
// just below the middle, clear of the logo and of Play; for home.
inline constexpr float kChatHeadSize = 100;
void AddChatHead(SceneObject& homeRoot);
// The watch-for-coins button (ButtonWatchAdsRewards): a gold pill with a video mark, "+500" and a
// coin, 260 x 72, placed like the popups' pills. For the shop and the not-enough-coins popup.
Button* AddWatchForCoinsButton(SceneObject* parent, Vec2 anchor, Vec2 at);

}  // namespace ws
