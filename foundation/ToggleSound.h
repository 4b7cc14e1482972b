// A settings switch for the sound. On its first frame it shows the stored state without
// triggering anything, then installs the switching actions of the current sound manager.
//
// By default one switch does music and effects together: on when the effects volume is above
// 0; switching calls EnableSound / Mute. The settings popup has one switch per channel instead
// (`channel` Music or Effects), each showing and storing only its own volume.
#pragma once

#include "engine/Component.h"
#include "foundation/ToggleStatusUI.h"

namespace ws {

class ToggleSound : public Component {
 public:
  enum class Channel { MusicAndEffects, Music, Effects };

  Ref<ToggleStatusUI> toggleSound;  // the ToggleStatusUI on the same object, found at Start
  Channel channel = Channel::MusicAndEffects;

  void Start() override;
  // Whether the stored volume of this switch's channel is above 0 (music: "music_volume";
  // otherwise "sound_volume").
  bool StoredOn() const;
};

}  // namespace ws
