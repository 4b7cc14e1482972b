// Pause, resume and restart.
#include "core/PopupPause.h"

#include "core/LevelManager.h"
#include "foundation/GenericDelegate.h"
#include "foundation/PlayStates.h"
#include "foundation/PlayerPrefManager.h"

namespace ws {
namespace {
// Reaches the tiles through ThePie::OnOperation, which each one subscribes in OnInit.
void Broadcast(ThePieState::PIESTATE s) { GenericDelegate<ThePieState::PIESTATE>::TriggerEvent(s); }
}  // namespace

void PopupPause::Show() {
  SimpleMenu<PopupPause>::Show();
  if (Instance()) EventManager::Instance().TriggerEvent(OnGamePause{});
}

void PopupPause::Start() {
  Ref<PopupPause> self(this);
  if (buttonResume) buttonResume->AddListener([self] { if (self) self->OnResume(); });
  if (buttonRestart) buttonRestart->AddListener([self] { if (self) self->RestartLevel(); });
}

void PopupPause::OnEnable() { Broadcast(ThePieState::PIESTATE::BLOCKING); }

void PopupPause::OnResume() {
  Hide();
  // Tiles take presses again, and a turn frozen at, say, -40 degrees carries on to -90.
  Broadcast(ThePieState::PIESTATE::NORMAL);
}

void PopupPause::RestartLevel() {
  if (LevelManager* loader = LevelManager::Instance()) {
    int index = PlayerPrefManager::Instance().GetSelectedLevel();
    // An index outside the list, such as 5 with 5 levels, skips the reload but still closes the
    // popup.
    if (index >= 0 && index < static_cast<int>(loader->levels.size())) {
      loader->CleanLevel();
      loader->LoadLevel(loader->levels[static_cast<size_t>(index)]);
    }
  }
  Hide();
  // Needed even when no reload ran: the old tiles are still blocked by OnEnable.
  Broadcast(ThePieState::PIESTATE::NORMAL);
}

}  // namespace ws
