// The settings toggle that switches music and effects together. On its first frame it shows
// the stored state (on when the effects volume is above 0) without triggering anything, then
// installs EnableSound (on) and Mute (off) of the current sound manager. There is no separate
// music switch.
#pragma once

#include "engine/Component.h"
#include "foundation/ToggleStatusUI.h"

namespace ws {

class ToggleSound : public Component {
 public:
  Ref<ToggleStatusUI> toggleSound;  // the ToggleStatusUI on the same object, found at Start

  void Start() override;
};

}  // namespace ws
