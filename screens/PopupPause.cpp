// Pause, resume, restart and leave.
#include "screens/PopupPause.h"

#include "ads/AdManager.h"
#include "core/LevelManager.h"
#include "foundation/GenericDelegate.h"
#include "foundation/PlayStates.h"
#include "foundation/PlayerPrefManager.h"
#include "screens/DailyPlay.h"
#include "screens/MenuChooseLevel.h"
#include "screens/MenuGamePlay.h"
#include "screens/PopupSettings.h"

namespace ws {
namespace {
void Broadcast(ThePieState::PIESTATE s) { GenericDelegate<ThePieState::PIESTATE>::TriggerEvent(s); }
}  // namespace

void PopupPause::Show() {
  SimpleMenu<PopupPause>::Show();
  if (!Instance()) return;
  EventManager::Instance().TriggerEvent(OnGamePause{});
  if (AdManager* ads = AdManager::Instance()) ads->ShowNative(0.5f, 1.0f, 0.8f, "default");
}

void PopupPause::Start() {
  Ref<PopupPause> self(this);
  if (buttonResume) buttonResume->AddListener([self] { if (self) self->OnResume(); });
  if (buttonRestart) buttonRestart->AddListener([self] { if (self) self->RestartLevel(); });
  if (buttonHome) buttonHome->AddListener([self] { if (self) self->BackToHome(); });
  if (buttonSettings) buttonSettings->AddListener([] { PopupSettings::Show(); });
}

void PopupPause::OnEnable() { Broadcast(ThePieState::PIESTATE::BLOCKING); }

void PopupPause::OnResume() {
  Hide();
  Broadcast(ThePieState::PIESTATE::NORMAL);
}

void PopupPause::RestartLevel() {
  if (DailyPlay::Restart()) {
    // the daily on the board, from its start
  } else if (LevelManager* loader = LevelManager::Instance()) {
    int index = PlayerPrefManager::Instance().GetSelectedLevel();
    if (index >= 0 && index < static_cast<int>(loader->levels.size())) {
      LevelText text = loader->levels[static_cast<size_t>(index)];
      MenuGamePlay::Show(index);
      loader->CleanLevel();
      loader->LoadLevel(text);
    }
  }
  Hide();
  Broadcast(ThePieState::PIESTATE::NORMAL);
}

void PopupPause::BackToHome() {
  DailyPlay::End();  // the level pages choose a numbered level next
  if (LevelManager* loader = LevelManager::Instance()) loader->CleanLevel();
  // Both layers close before the level pages open: closing a screen takes the adverts down, and
  // it would take down the native advert the level pages have just asked for.
  Hide();
  MenuGamePlay::Hide();
  MenuChooseLevel::Show();
}

}  // namespace ws
