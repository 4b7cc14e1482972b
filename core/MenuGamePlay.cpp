/*
 * Opens the in-level screen through the base menu's Show, then dresses the instance, if there is
 * one, with a level caption and a pause button that leads to PopupPause.
 */
#include "core/MenuGamePlay.h"

#include <string>

#include "core/PopupPause.h"

namespace ws {

void PanelDoubleBlockCoin::Show(int coin) { bonusCoin = coin; }
void PanelDoubleBlockCoin::Open() {}
void PanelDoubleBlockCoin::Close() {}

void MenuGamePlay::Show(int level) {
  SimpleMenu<MenuGamePlay>::Show();
  if (MenuGamePlay* m = Instance()) {
    // The index counts from 0, so level 0 reads LV.1.
    if (m->labelLevel) m->labelLevel->SetText("LV." + std::to_string(level + 1));
    if (m->buttonPause) m->buttonPause->AddListener([] { PopupPause::Show(); });
  }
}
void MenuGamePlay::LockBtnPause() {}
void MenuGamePlay::UnlockBtnPause() {}
void MenuGamePlay::CleanDecoyPipes() {}
void MenuGamePlay::HintMethod() {}
void MenuGamePlay::CreateVFXCoinExp() {}

}  // namespace ws
