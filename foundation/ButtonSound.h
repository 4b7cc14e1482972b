// Plays the click effect (sfx_button) whenever the button on its object is pressed, or the
// toggle on its object is switched. The handler is added on the first frame and looks the sound
// manager up at each press.
//
// The screen builders put it on every button they make (content/UiParts.h AddButton), and the
// dialog stack gives it to every button of a screen it creates that has none
// (GiveEveryButton), so no screen's button is silent.
#pragma once

#include "engine/Component.h"

namespace ws {

class SceneObject;

class ButtonSound : public Component {
 public:
  void Start() override;
  // Adds a ButtonSound to every object at or under `root` (inactive ones too) that carries a
  // Button or a Toggle and has none yet.
  static void GiveEveryButton(SceneObject& root);
};

}  // namespace ws
