// The sound manager: effects, music and the stored volumes.
#include "foundation/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "foundation/EventManager.h"
#include "platform/PreferenceStore.h"

namespace ws {
namespace {

// Plays effects and music at two volumes kept in the preference store, testing cached copies
// before anything starts. A setter writes the store and raises OnVolumeChange; the handler
// registered in Awake then reloads both copies, so a change reaches playback by way of the store.
// Both PlaySound overloads end in StartEffect, while music goes through PlayMusic. Muting and
// enabling combine these setters with stopping or starting music.
float ClampVolume(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void SoundManager::Awake() {
  EventManager::Instance().AddListener<OnVolumeChange>({this, &SoundManager::HandleVolumeChange});
  // PlayMusic tests the cached volume, so the stored one must be loaded before the default music
  // starts. Otherwise the field's initial 1 would start music for a player who had muted it.
  CacheVolumes();
  PlayDefaultMusic();
}

void SoundManager::OnDestroy() {
  EventManager::Instance().RemoveListener<OnVolumeChange>({this, &SoundManager::HandleVolumeChange});
}

void SoundManager::PlayDefaultMusic() {
  if (musicDefault) PlayMusic(musicDefault, 1, true);
}

void SoundManager::PlaySound(SoundType type, float volumeScale) {
  const AudioClipPtr* clip = soundCollections.Find(type);
  if (!clip || !*clip || volumeSound <= 0) return;
  int index = static_cast<int>(type);
  // Counts only what StartEffect really started. The range check keeps a value cast from outside
  // the enum, such as 12, from indexing past the array.
  if (StartEffect(*clip, volumeScale) && index >= 0 && index < kSoundTypeCount) ++playCounts_[index];
}

void SoundManager::PlaySound(const AudioClipPtr& clip, float volumeScale) { StartEffect(clip, volumeScale); }

bool SoundManager::StartEffect(const AudioClipPtr& clip, float volumeScale) {
  if (!clip) {
    Log::Error("Sound clip is null!");
    return false;
  }
  // Tested before the source, so a silenced channel logs nothing about a missing source.
  if (volumeSound <= 0) return false;
  if (!soundSource) {
    Log::Error("sound manager: the effects source is gone; " + clip->Name() + " is not played");
    return false;
  }
  soundSource->clip = nullptr;
  soundSource->SetVolume(volumeSound);
  soundSource->PlayOneShot(clip, volumeScale);
  return true;
}

int SoundManager::PlayCount(SoundType type) const {
  int index = static_cast<int>(type);
  return index >= 0 && index < kSoundTypeCount ? playCounts_[index] : 0;
}

void SoundManager::PlayMusic(const AudioClipPtr& clip, float volumeScale, bool loop) {
  if (!clip) {
    Log::Error("Audio clip is null!");
    return;
  }
  if (!musicSource) {
    Log::Error("Music Source is null!");
    return;
  }
  if (volumeMusic <= 0) return;
  musicSource->clip = clip;
  // The two factors multiply: a cached volume of 0.5 with a scale of 0.5 plays at 0.25.
  musicSource->SetVolume(volumeMusic * volumeScale);
  musicSource->loop = loop;
  musicSource->Play();
}

void SoundManager::StopMusic() {
  if (musicSource) musicSource->Stop();
}

void SoundManager::PauseMusic() { StopMusic(); }

void SoundManager::ResumeMusic() {
  if (musicSource && musicSource->clip) musicSource->Play();
}

void SoundManager::PlaySoundSource(AudioSource* source, const AudioClipPtr& clip, float volume, bool isloop) {
  if (!source || !clip || volumeSound <= 0) return;
  source->clip = clip;
  source->SetVolume(volumeSound * volume);
  source->loop = isloop;
  source->Play();
}

void SoundManager::SetMusicVolume(float volume) {
  PreferenceStore::Current().SetFloat(MUSIC_VOLUME_KEY, ClampVolume(volume));
  EventManager::Instance().TriggerEvent(OnVolumeChange(VolumeType::Music));
}

void SoundManager::SetSoundVolume(float volume) {
  PreferenceStore::Current().SetFloat(SOUND_VOLUME_KEY, ClampVolume(volume));
  EventManager::Instance().TriggerEvent(OnVolumeChange(VolumeType::Sound));
}

void SoundManager::CacheVolumes() {
  volumeMusic = PreferenceStore::Current().GetFloat(MUSIC_VOLUME_KEY, 1);
  volumeSound = PreferenceStore::Current().GetFloat(SOUND_VOLUME_KEY, 1);
}

void SoundManager::HandleVolumeChange(const OnVolumeChange&) { CacheVolumes(); }

void SoundManager::Mute() {
  SetSoundVolume(0);
  SetMusicVolume(0);
  StopMusic();
}

void SoundManager::EnableSound() {
  SetSoundVolume(1);
  // The volume is raised before the music starts, because PlayMusic returns early while the cached
  // music volume is 0.
  SetMusicVolume(1);
  PlayDefaultMusic();
}

// Asks the store rather than the cached field, so the answer does not depend on the handler having
// run.
bool SoundManager::IsMute() const { return PreferenceStore::Current().GetFloat(SOUND_VOLUME_KEY, 1) <= 0; }

void SoundManager::MuteMusic() {
  SetMusicVolume(0);
  StopMusic();
}

void SoundManager::EnableMusic() {
  SetMusicVolume(1);
  PlayDefaultMusic();
}

bool SoundManager::IsMusicMute() const { return PreferenceStore::Current().GetFloat(MUSIC_VOLUME_KEY, 1) <= 0; }

}  // namespace ws
