// The two screens after a solved level: the pre-end screen that pays the level's coins and stores
// the progress, then the end popup with the solved board, replay, next level and home.
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class MenuPreEndGame : public SimpleMenu<MenuPreEndGame> {
 public:
  Ref<Button> buttonNext;
  Ref<Label> labelCoin;

  static void Show();
};

class PopupEndGame : public SimpleMenu<PopupEndGame> {
 public:
  Ref<Image> uiImageScreenShot;
  Ref<Button> buttonRestart;

  static void Show();
  void NextLevel();
  void BackToHome();
};

}  // namespace ws
