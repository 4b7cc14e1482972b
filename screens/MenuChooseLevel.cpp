#include "screens/MenuChooseLevel.h"

#include "ads/AdManager.h"
#include "core/LevelManager.h"
#include "screens/LevelSelection.h"
#include "screens/MenuHome.h"

namespace ws {

void MenuChooseLevel::Show() {
  SimpleMenu<MenuChooseLevel>::Show();
  if (!Instance()) return;
  if (AdManager* ads = AdManager::Instance()) ads->ShowNative(0.5f, 1.0f, 0.8f, "default");
}

void MenuChooseLevel::Awake() {
  SimpleMenu<MenuChooseLevel>::Awake();
  LevelManager* loader = LevelManager::Instance();
  int levels = loader ? static_cast<int>(loader->levels.size()) : 0;
  if (panelLevelManager) panelLevelManager->Init(levels);
}

void MenuChooseLevel::Start() {
  Ref<MenuChooseLevel> self(this);
  if (buttonHome) buttonHome->AddListener([self] { if (self) self->BackToHome(); });
}

void MenuChooseLevel::BackToHome() {
  // Selection closes first: closing a screen takes the adverts down, and it would take down the
  // banner home has just asked for.
  MenuChooseLevel::Hide();
  MenuHome::Show();
}

}  // namespace ws
