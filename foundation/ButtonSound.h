// Plays the click effect (sfx_button) whenever the button on its object is pressed. The
// handler is added on the first frame and looks the sound manager up at each press.
#pragma once

#include "engine/Component.h"

namespace ws {

class ButtonSound : public Component {
 public:
  void Start() override;
};

}  // namespace ws
