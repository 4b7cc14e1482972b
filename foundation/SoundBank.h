// The game's sounds, made in code: the twelve effects and a calm looping music bed. Nothing is
// shipped as audio files.
//
//   SoundBank::Configure(*soundManager);   // when building a scene's sound manager
//
// Cost. The effects take a few milliseconds together and are made on first use, then kept for
// the process. The music (24 s) takes longer, so it is made on a worker thread started by the
// first Configure (or PrepareMusic); until it is ready, managers configured without it get it
// handed over on the main thread as soon as it exists (a small helper component polls for it
// each frame, so the worker never touches the engine, even if the engine goes away first).
//
// Every sound is mono float PCM that starts and ends at exactly 0, with envelopes so nothing
// clicks; the music is built on a circle, so its end joins its start without a seam. The same
// seed every run: the sounds are identical each time.
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "foundation/SoundManager.h"

namespace ws {

class SoundBank {
 public:
  static constexpr int kEffectRate = 44100;
  static constexpr int kMusicRate = 22050;

  // Sets the manager's twelve effect clips and, when it has none, its default music (now, or
  // handed over when the worker finishes). Call before the manager's object is attached, as a
  // scene builder sets any other field.
  static void Configure(SoundManager& manager);

  // The effects, made on first call and kept.
  static const SoundCollections& Effects();
  static AudioClipPtr Effect(SoundType type);
  // Starts making the music on a worker thread, once; returns at once.
  static void PrepareMusic();
  // The music once it is made, else null. Any thread.
  static AudioClipPtr MusicIfReady();
  // The music, waiting for the worker if needed (tools and tests; main thread).
  static AudioClipPtr WaitForMusic();

  // The plain synthesis, uncached, for the preview tool and tests.
  static std::vector<float> SynthesizeEffect(SoundType type);
  static std::vector<float> SynthesizeMusic();
  // "sfx_button", "Sfx_Complete", ...: the effect's name as the code spells it.
  static const char* Name(SoundType type);
};

}  // namespace ws
