// AudioSource: a component's voices on the audio service.
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace ws {

// Holds one main voice, restarted by stopping the old one first, and a list of one-shot voices
// that overlap it. Requests go to the current Audio, and without one nothing sounds.
void AudioSource::Play() {
  Audio* audio = Audio::Current();
  if (!audio) return;
  audio->Stop(main_);
  main_ = audio->Play(clip, volume, loop);
}

void AudioSource::PlayOneShot(const AudioClipPtr& shot, float volumeScale) {
  Audio* audio = Audio::Current();
  if (!audio) return;
  // Forget finished one-shots so the list stays as long as what is sounding.
  shots_.erase(std::remove_if(shots_.begin(), shots_.end(), [&](Voice v) { return !audio->IsPlaying(v); }), shots_.end());
  // The source's volume is applied once, here: a later SetVolume reaches only the main voice.
  Voice v = audio->Play(shot, volume * volumeScale, false);
  if (v.Valid()) shots_.push_back(v);
}

void AudioSource::Stop() {
  if (Audio* audio = Audio::Current()) {
    audio->Stop(main_);
    for (Voice v : shots_) audio->Stop(v);
  }
  main_ = {};
  shots_.clear();
}

bool AudioSource::IsPlaying() const {
  Audio* audio = Audio::Current();
  return audio && audio->IsPlaying(main_);
}

void AudioSource::SetVolume(float v) {
  // NaN is tested first because clamp would pass it through.
  volume = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  if (Audio* audio = Audio::Current()) audio->SetVolume(main_, volume);
}

void AudioSource::OnEnable() {
  if (playOnEnable && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace ws
