// The play scene's sound manager: background music on one source, effects as overlapping
// one-shots on another, at the two volumes kept in the preference store.
//
//   SoundManager::Instance()->PlaySound(SoundType::sfx_rotate_pipe, 1);
//   SoundManager::Instance()->PlaySound(starClip, 1);
//   SoundManager::Instance()->Mute();
//
// (Instance() is null when the loaded scenes hold no manager; test it.)
//
// Volumes. "music_volume" and "sound_volume" are floats in [0, 1], 1 when absent. Setters clamp
// and store, then raise OnVolumeChange; the manager's own handler re-reads both into the cached
// `volumeMusic`/`volumeSound`. A volume of 0 silences its channel completely: no effect is
// started, music is not started at all. Changing the music volume does not change music that
// is already playing; it applies from the next PlayMusic.
//
// The clips of the ten effects and the default music are scene-configured; SoundBank makes
// pleasant ones in code (SoundBank::Configure). Sources are Refs, so a manager whose sources
// are gone logs instead of crashing. With no audio device everything plays silently.
//
// The settings have one switch per channel (MuteMusic / EnableMusic, MuteEffects /
// EnableEffects); Mute and EnableSound switch both at once.
//
// PlayCount(type) counts the effects the manager has started (at a volume above 0, with a clip
// and a source), device or not, so tests and tools can see what a scene played.
//
// Lifecycle: Awake registers the scene-scoped volume handler, caches the volumes and starts
// `musicDefault` (looping) if it is set. Each scene that holds a manager restarts its music when
// it loads. Main thread only.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "foundation/Events.h"
#include "foundation/SerializableMap.h"
#include "foundation/Singleton.h"

namespace ws {

// The game's sound effects, in their stored order.
enum class SoundType {
  sfx_button = 0,           // a button with ButtonSound is pressed
  Sfx_Complete = 1,         // the pre-end-of-level screen is shown
  Sfx_Congrat = 2,          // a reward popup is shown
  Sfx_Ready = 3,            // a level starts
  sfx_rotate_pipe = 4,      // a pipe tile is pressed
  Sfx_Water = 5,            // the water starts to flow
  Sfx_Clap = 6,             // with Sfx_Complete
  Sfx_Coin = 7,             // coin effects and each flying coin
  sfx_ice = 8,              // an ice block is tapped
  sfx_ice_cube_appear = 9,  // an ice block appears
  Sfx_WheelTick = 10,       // a slot boundary of the lucky wheel passes the pointer
  Sfx_WheelStop = 11,       // the lucky wheel comes to rest
};
inline constexpr int kSoundTypeCount = 12;

// The clip of each effect, in stored order.
class SoundCollections : public SerializableMap<SoundType, AudioClipPtr> {};

class SoundManager : public SingletonMono<SoundManager> {
 public:
  static constexpr const char* MUSIC_VOLUME_KEY = "music_volume";
  static constexpr const char* SOUND_VOLUME_KEY = "sound_volume";

  Ref<AudioSource> musicSource;         // plays the music
  Ref<AudioSource> soundSource;         // plays the effects as one-shots, so they overlap
  SoundCollections soundCollections;    // clip of each SoundType
  AudioClipPtr musicDefault;            // optional: started when the manager is created
  float volumeSound = 1;                // cached effects volume
  float volumeMusic = 1;                // cached music volume

  void Awake() override;
  void OnDestroy() override;

  // The effect's clip from soundCollections; nothing (and no message) when the type has no
  // clip or the effects volume is 0.
  void PlaySound(SoundType type, float volumeScale = 1);
  // Logs "Sound clip is null!" for an empty clip; plays nothing at effects volume 0.
  void PlaySound(const AudioClipPtr& clip, float volumeScale = 1);
  // Logs "Audio clip is null!" / "Music Source is null!"; not started at music volume 0.
  void PlayMusic(const AudioClipPtr& clip, float volumeScale = 1, bool loop = true);
  void StopMusic();
  // The engine's sources cannot hold a position, so pausing stops the music and resuming
  // starts its clip again from the beginning (no caller in the game relies on the position).
  // Kept from the design; nothing calls them yet.
  void PauseMusic();
  void ResumeMusic();
  // Plays `clip` on the caller's own source at volumeSound x `volume`; nothing when the source
  // or clip is empty or the effects volume is 0.
  // Kept from the design; nothing calls it yet.
  void PlaySoundSource(AudioSource* source, const AudioClipPtr& clip, float volume, bool isloop);

  // Store the volume clamped to [0, 1] (NaN as 0), then raise OnVolumeChange.
  void SetMusicVolume(float volume);
  void SetSoundVolume(float volume);
  // Kept from the design; nothing calls them yet.
  float GetMusicVolume() const { return volumeMusic; }
  float GetSoundVolume() const { return volumeSound; }
  // Re-reads both cached volumes from the store.
  void CacheVolumes();

  // Both volumes to 0 (events: Sound, then Music), then stops the music.
  void Mute();
  // Both volumes to 1, then starts the default music as at creation.
  void EnableSound();
  // True when the stored effects volume is 0 or below.
  // Kept from the design; nothing calls it yet.
  bool IsMute() const;

  // One channel at a time. Music: volume 0 and the music stops / volume 1 and the default music
  // starts again. Effects: volume 0 / 1.
  void MuteMusic();
  void EnableMusic();
  void MuteEffects() { SetSoundVolume(0); }
  void EnableEffects() { SetSoundVolume(1); }
  // True when the stored music volume is 0 or below.
  bool IsMusicMute() const;

  // How many effects of `type` this manager has started.
  int PlayCount(SoundType type) const;

 private:
  void HandleVolumeChange(const OnVolumeChange& e);
  void PlayDefaultMusic();
  bool StartEffect(const AudioClipPtr& clip, float volumeScale);  // false when nothing started

  int playCounts_[kSoundTypeCount] = {};
};

}  // namespace ws
