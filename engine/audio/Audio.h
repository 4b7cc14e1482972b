// The audio service: SDL_mixer opened once, voices (a clip playing on a mixer channel) and
// the pause used when the window loses focus.
//
// Construct one Audio for the program (it becomes Audio::Current(); AudioSource components
// play through it). If the device cannot be opened -- no sound card, a headless machine
// without SDL_AUDIODRIVER=dummy -- one line is logged and a silent backend takes over: every
// call works and nothing is heard, so the game never has to ask. With no Audio at all, sources
// are silent too.
//
// Voices are handles (channel + serial): when a channel is reused by another sound, the old
// handle simply reads as not playing, and Stop on it does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace ws {

struct AudioOptions {
  int frequency = 44100;
  int channels = 2;       // output channels
  int bufferSamples = 1024;
  int voices = 32;        // mixer channels: sounds that can play at once
};

struct Voice {
  int channel = -1;
  uint64_t serial = 0;
  bool Valid() const { return channel >= 0; }
};

class Audio {
 public:
  explicit Audio(AudioOptions options = {});
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;
  // The most recently constructed live Audio, or nullptr.
  static Audio* Current();

  bool IsSilent() const;
  // Starts a clip; `loop` repeats it until stopped. Returns an invalid voice when silent, the
  // clip is empty or cannot be decoded. When every voice is busy the oldest one is taken.
  Voice Play(const AudioClipPtr& clip, float volume = 1, bool loop = false);
  bool IsPlaying(Voice v) const;
  void Stop(Voice v);
  void SetVolume(Voice v, float volume);  // 0..1, times the master volume
  void StopAll();

  // Focus loss: everything holds where it is and resumes together. Sounds started while
  // paused start paused.
  void PauseAll();
  void ResumeAll();
  bool Paused() const;

  void SetMasterVolume(float volume);  // 0..1
  float MasterVolume() const;

  // Length of a clip once decoded for this device (file clips), else its own length.
  double LengthSeconds(const AudioClipPtr& clip);

  class Backend;

 private:
  std::unique_ptr<Backend> backend_;
  Audio* previous_ = nullptr;
  bool paused_ = false;
  float master_ = 1;
};

}  // namespace ws
