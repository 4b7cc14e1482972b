// The screens' and pieces' looks, registered as engine templates by the content files that
// build them. The play scene's menu manager lists the screens by these names.
#pragma once

namespace ws {

class Engine;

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

}  // namespace ws
