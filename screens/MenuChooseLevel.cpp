#include "screens/MenuChooseLevel.h"

namespace ws {

void MenuChooseLevel::Show() { SimpleMenu<MenuChooseLevel>::Show(); }
void MenuChooseLevel::BackToHome() {}

}  // namespace ws
