// A component that plays clips through Audio::Current(): sound effects, and music as a
// looping source. Stops what it plays when disabled or destroyed.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/audio/Audio.h"

namespace ws {

class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  bool loop = false;
  float volume = 1;          // 0..1; use SetVolume to change a sound that is playing
  bool playOnEnable = false;  // music: starts whenever the source becomes enabled

  // Plays `clip` from the start, replacing what this source played before.
  void Play();
  // Plays another clip over whatever plays; one-shots do not count for IsPlaying but Stop
  // ends them too.
  void PlayOneShot(const AudioClipPtr& shot, float volumeScale = 1);
  void Stop();
  // True while the clip started by Play is sounding (paused counts as sounding).
  bool IsPlaying() const;
  void SetVolume(float v);

  void OnEnable() override;
  void OnDisable() override;

 private:
  Voice main_;
  std::vector<Voice> shots_;
};

}  // namespace ws
