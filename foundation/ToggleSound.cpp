// The settings switches for music and effects.
#include "foundation/ToggleSound.h"

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "foundation/SoundManager.h"
#include "platform/PreferenceStore.h"

namespace ws {
namespace {

// The manager is looked up at each switch: it belongs to the scene, the switch may not.
std::function<void()> OnManager(void (SoundManager::*action)()) {
  return [action] {
    if (SoundManager* m = SoundManager::Instance()) (m->*action)();
  };
}

}  // namespace

bool ToggleSound::StoredOn() const {
  const char* key = channel == Channel::Music ? SoundManager::MUSIC_VOLUME_KEY : SoundManager::SOUND_VOLUME_KEY;
  return PreferenceStore::Current().GetFloat(key, 1) > 0;
}

void ToggleSound::Start() {
  toggleSound = Ref<ToggleStatusUI>(Object().GetComponent<ToggleStatusUI>());
  if (!toggleSound) {
    Log::Error("ToggleSound on " + Object().Name() + ": no ToggleStatusUI on the object");
    return;
  }
  toggleSound->ShowToggle(StoredOn());  // a shown state is no press: no click, no switching
  switch (channel) {
    case Channel::MusicAndEffects:
      toggleSound->Init(OnManager(&SoundManager::EnableSound), OnManager(&SoundManager::Mute));
      break;
    case Channel::Music:
      toggleSound->Init(OnManager(&SoundManager::EnableMusic), OnManager(&SoundManager::MuteMusic));
      break;
    case Channel::Effects:
      toggleSound->Init(OnManager(&SoundManager::EnableEffects), OnManager(&SoundManager::MuteEffects));
      break;
  }
}

}  // namespace ws
