// The click sound of buttons and toggles.
#include "foundation/ButtonSound.h"

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphics.h"
#include "foundation/SoundManager.h"

namespace ws {
namespace {

void Click() {
  if (SoundManager* m = SoundManager::Instance()) m->PlaySound(SoundType::sfx_button, 1);
}

}  // namespace

void ButtonSound::Start() {
  if (Button* button = Object().GetComponent<Button>()) {
    button->AddListener(Click);
    return;
  }
  // A toggle's own switching listeners come first (they were added when it woke), so switching
  // the effects off is silent and switching them on clicks.
  if (Toggle* toggle = Object().GetComponent<Toggle>()) {
    toggle->AddListener([](bool) { Click(); });
    return;
  }
  Log::Error("ButtonSound on " + Object().Name() + ": no Button or Toggle on the object");
}

void ButtonSound::GiveEveryButton(SceneObject& root) {
  bool pressable = root.GetComponent<Button>() || root.GetComponent<Toggle>();
  if (pressable && !root.GetComponent<ButtonSound>()) root.AddComponent<ButtonSound>();
  for (const auto& child : root.Children()) GiveEveryButton(*child);
}

}  // namespace ws
