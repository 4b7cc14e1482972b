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
//
// Opening a device can block: with no sound card SDL's ALSA path waits on its hotplug thread
// for ~100 ms. The game therefore opens it later, on a worker (AudioOptions::openLater and
// StartOpening, called by the window host once its first frame is up). Until the device is
// there, one-shot sounds are dropped (a click heard late is worse than none) and looping
// sounds -- music -- are remembered and start when it opens, at the volume, master volume and
// pause they have by then. Their handles keep working across the switch.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"

struct SDL_Thread;

namespace ws {

struct AudioOptions {
  int frequency = 44100;
  int channels = 2;       // output channels
  int bufferSamples = 1024;
  int voices = 32;        // mixer channels: sounds that can play at once
  // Open nothing in the constructor; StartOpening() opens the device on a worker thread.
  bool openLater = false;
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

  // True once it is known that nothing will be heard (no device); false while opening.
  bool IsSilent() const;
  // True from an openLater construction until the device is adopted (open or failed).
  bool Opening() const { return opening_; }
  // openLater: starts opening the device on a worker thread (only the first call does).
  // `opened` runs on that worker when it is done, open or not; it should make the main thread
  // call Update() soon. It may run after its caller is gone, so it must capture only what
  // outlives this Audio or is safe to use late.
  void StartOpening(std::function<void()> opened = {});
  // Main thread: takes over the device once the worker is done (every call below does too).
  void Update();
  // Main thread: waits for a worker that is still opening (the window host, before it stops
  // SDL's video, so SDL is never started and stopped on two threads at once), then Update().
  void FinishOpening();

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
  struct LateLoop {
    uint64_t id = 0;
    AudioClipPtr clip;
    float volume = 1;
  };
  void Adopt();
  void JoinWorker();
  static int OpenOnWorker(void* self);
  Voice Resolve(Voice v) const;

  AudioOptions options_;
  std::unique_ptr<Backend> backend_;
  Audio* previous_ = nullptr;
  bool paused_ = false;
  float master_ = 1;
  // While the device opens: loops asked for (started when it opens), and afterwards the
  // voices they became, by the id their handles carry.
  bool opening_ = false;
  uint64_t lateIds_ = 0;
  std::vector<LateLoop> lateLoops_;
  std::unordered_map<uint64_t, Voice> lateVoices_;
  // The worker (an SDL thread: SDL frees its per-thread state only on its own threads) and
  // what it made; `opened_` says the result may be taken.
  SDL_Thread* worker_ = nullptr;
  std::function<void()> onOpened_;
  std::atomic<bool> opened_{false};
  std::unique_ptr<Backend> result_;
  std::string error_;
};

}  // namespace ws
