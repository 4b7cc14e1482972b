// The one sound toggle of the settings.
#include "foundation/ToggleSound.h"

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "foundation/SoundManager.h"
#include "platform/PreferenceStore.h"

namespace ws {

void ToggleSound::Start() {
  toggleSound = Ref<ToggleStatusUI>(Object().GetComponent<ToggleStatusUI>());
  if (!toggleSound) {
    Log::Error("ToggleSound on " + Object().Name() + ": no ToggleStatusUI on the object");
    return;
  }
  toggleSound->SetToggle(PreferenceStore::Current().GetFloat(SoundManager::SOUND_VOLUME_KEY, 1) > 0);
  // The manager is looked up at each switch: it belongs to the scene, the toggle may not.
  toggleSound->Init(
      [] {
        if (SoundManager* m = SoundManager::Instance()) m->EnableSound();
      },
      [] {
        if (SoundManager* m = SoundManager::Instance()) m->Mute();
      });
}

}  // namespace ws
