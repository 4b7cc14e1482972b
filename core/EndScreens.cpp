/*
 * Forwards each screen's Show to the SimpleMenu base instantiated for its own type.
 */
#include "core/EndScreens.h"

namespace ws {

void MenuPreEndGame::Show() { SimpleMenu<MenuPreEndGame>::Show(); }
void PopupEndGame::Show() { SimpleMenu<PopupEndGame>::Show(); }
void PopupEndGame::NextLevel() {}
void PopupEndGame::BackToHome() {}

}  // namespace ws
