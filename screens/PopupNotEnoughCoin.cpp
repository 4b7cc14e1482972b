#include "screens/PopupNotEnoughCoin.h"

namespace ws {

void PopupNotEnoughCoin::Show() { Open(); }
void PopupNotEnoughCoin::Hide() { Close(); }

}  // namespace ws
