#include "screens/MenuHome.h"

namespace ws {

void MenuHome::Show() { SimpleMenu<MenuHome>::Show(); }
void MenuHome::GoToChooseLevel() {}

}  // namespace ws
