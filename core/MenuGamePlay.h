// The in-level screen over the board: level number, the intro that announces the level, the pause
// button, the paid cleaner and the offer to double an ice block's coins.
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"
#include "foundation/PlayStates.h"

namespace ws {

// Slides in from below to offer an ice block's coins once more for a rewarded advert.
class PanelDoubleBlockCoin : public Component {
 public:
  Ref<Button> buttonClose;
  Ref<Button> buttonDoubleCoin;
  Ref<Label> labelCoin;
  float posOpenY = 0;
  float posCloseY = 0;
  int bonusCoin = 0;

  void Show(int coin);
  void Open();
  void Close();
};

class MenuGamePlay : public SimpleMenu<MenuGamePlay> {
 public:
  Ref<Button> buttonPause;
  Ref<Label> labelLevel;
  Ref<Button> buttonHint;
  Ref<PanelDoubleBlockCoin> panelDoubleCoin;
  Ref<SceneObject> coinTransform;  // the coin counter, where flying coins land
  std::string vfxCoinExp;          // template of the burst at the coin counter
  Ref<SceneObject> avatarReady;    // the intro's emblem (its child label shows the level)
  Ref<FadeGroup> panelReady;

  // Opens the screen for the 0-based level index.
  static void Show(int level);
  static void LockBtnPause();
  static void UnlockBtnPause();
  void CleanDecoyPipes();
  void HintMethod();
  void CreateVFXCoinExp();
};

}  // namespace ws
