// The click sound of buttons.
#include "foundation/ButtonSound.h"

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphics.h"
#include "foundation/SoundManager.h"

namespace ws {

void ButtonSound::Start() {
  Button* button = Object().GetComponent<Button>();
  if (!button) {
    Log::Error("ButtonSound on " + Object().Name() + ": no Button on the object");
    return;
  }
  button->AddListener([] {
    if (SoundManager* m = SoundManager::Instance()) m->PlaySound(SoundType::sfx_button, 1);
  });
}

}  // namespace ws
