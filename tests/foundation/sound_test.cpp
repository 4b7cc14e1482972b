// The sound manager on SDL's dummy audio driver: stored volumes and their clamping, silence at
// volume 0, the exact messages for missing clips and sources, the settings toggle switching
// music and effects together or one channel alone, and the click of buttons and toggles.
#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Graphics.h"
#include "foundation/ButtonSound.h"
#include "foundation/EventManager.h"
#include "foundation/SoundManager.h"
#include "foundation/ToggleSound.h"
#include "foundation/ToggleStatusUI.h"
#include "platform/PreferenceStore.h"
#include "support/TestServices.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

// Makes a mono sine clip at a fifth of full scale. One second is 22050 samples, long enough to be
// still sounding when a test counts channels.
AudioClipPtr Tone(double seconds, float hz = 440) {
  const int rate = 22050;
  std::vector<float> s(static_cast<size_t>(seconds * rate));
  // The phase grows by 2 pi times hz / rate per sample, so at 440 Hz one wave takes about 50
  // samples.
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.2f * std::sin(6.2831853f * hz * static_cast<float>(i) / rate);
  return AudioClip::FromSamples("tone", std::move(s), rate, 1);
}

// Global because the listener is a plain function with no fixture to write to; SetUp empties it
// before each test.
std::vector<VolumeType> gVolumeEvents;
void RecordVolume(const OnVolumeChange& e) { gVolumeEvents.push_back(e.volumeType); }

// Mixer channels sounding now, and whether every one of them is at full volume.
int Sounding() { return Mix_Playing(-1); }
// Passing -1 to the mixer calls reads the channel count and volume without changing them. Idle
// channels are skipped, so the result is also true when nothing plays; check Sounding() first.
bool AllAtFullVolume() {
  for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
    if (Mix_Playing(ch) && Mix_Volume(ch, -1) != MIX_MAX_VOLUME) return false;
  return true;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be set before Audio is created, since SDL picks its driver when it opens the device.
    // The final 0 leaves a driver already chosen in the environment alone.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    dir = TestDataDir();
    // The store is in place before any manager is built, so a test can write a volume first and
    // have the manager start with it.
    PreferenceStore::SetCurrent(PreferenceStore::OpenInDir(dir.string()));
    // Drops listeners left by earlier tests before adding the recorder, so each event is recorded
    // once.
    EventManager::Instance().RemoveAllListeners();
    EventManager::Instance().AddListener<OnVolumeChange>(&RecordVolume, true);
    gVolumeEvents.clear();
    audio = std::make_unique<Audio>();
    ASSERT_FALSE(audio->IsSilent()) << "the dummy driver should open";
    engine = std::make_unique<Engine>();
  }
  void TearDown() override {
    // The engine goes first, so its audio sources are gone before the audio they play through.
    engine.reset();
    audio.reset();
    EventManager::Instance().RemoveAllListeners();
  }

  // A manager as a scene builder makes one: sources on children, every effect with a clip,
  // default music; woken when attached.
  SoundManager* BuildManager() {
    auto root = engine->CreateDetached("SoundManager");
    auto* music = root->AddChild("Music")->AddComponent<AudioSource>();
    auto* effects = root->AddChild("Effects")->AddComponent<AudioSource>();
    auto* manager = root->AddComponent<SoundManager>();
    manager->musicSource = Ref<AudioSource>(music);
    manager->soundSource = Ref<AudioSource>(effects);
    // Each type gets its own one-second clip, 50 Hz above the one before: 300, 350, 400 and so on.
    for (int i = 0; i < kSoundTypeCount; ++i) manager->soundCollections.Set(static_cast<SoundType>(i), Tone(1.0, 300.0f + 50 * i));
    manager->musicDefault = Tone(5.0, 220);
    // Everything above must be set by now, because attaching wakes the manager. Tests find the
    // music playing straight after this call, without stepping a frame.
    engine->Attach(std::move(root));
    return manager;
  }

  // The settings toggle: a Toggle with ToggleStatusUI and ToggleSound, started by one frame.
  Toggle* BuildSoundToggle(bool shownOnBeforeStart,
                           ToggleSound::Channel channel = ToggleSound::Channel::MusicAndEffects, bool clicks = false) {
    auto root = engine->CreateDetached("ToggleSound");
    auto* toggle = root->AddComponent<Toggle>();
    // Sets the shown state without telling listeners. Tests pass a state that disagrees with the
    // store, to see ToggleSound correct it on start.
    toggle->SetIsOnWithoutNotify(shownOnBeforeStart);
    root->AddComponent<ToggleStatusUI>();
    if (clicks) root->AddComponent<ButtonSound>();  // before ToggleSound: it must not take the shown state for a press
    root->AddComponent<ToggleSound>()->channel = channel;
    engine->Attach(std::move(root));
    engine->Step(1.0f / 60);
    return toggle;
  }

  PreferenceStore& Store() { return PreferenceStore::Current(); }

  fs::path dir;
  std::unique_ptr<Audio> audio;
  std::unique_ptr<Engine> engine;
};

TEST_F(SoundTest, AFreshInstallationPlaysMusicAndEffectsAtFullVolume) {
  SoundManager* m = BuildManager();
  EXPECT_EQ(m->GetMusicVolume(), 1.0f);
  EXPECT_EQ(m->GetSoundVolume(), 1.0f);
  EXPECT_FALSE(m->IsMute());
  ASSERT_TRUE(m->musicSource->IsPlaying());
  EXPECT_TRUE(m->musicSource->loop);
  // One channel is the music; the two effects below bring the count to three.
  EXPECT_EQ(Sounding(), 1);
  m->PlaySound(SoundType::sfx_rotate_pipe, 1);
  m->PlaySound(SoundType::Sfx_Coin, 1);  // effects overlap
  EXPECT_EQ(Sounding(), 3);
  EXPECT_TRUE(AllAtFullVolume());
  EXPECT_EQ(SoundManager::Instance(), m);
}

TEST_F(SoundTest, VolumesAreClampedWhenStoredAndReReadThroughTheEvent) {
  SoundManager* m = BuildManager();
  struct Case {
    bool music;
    float given, stored;
  };
  // Covers both ends of the range and the values arithmetic can't order: NaN fails every
  // comparison, so a plain clamp might let it through, yet it must be stored as 0. Infinity
  // becomes 1.
  const std::vector<Case> cases = {
      {false, 1.5f, 1.0f}, {true, -2.0f, 0.0f}, {false, 0.25f, 0.25f}, {true, 0.75f, 0.75f},
      {false, std::numeric_limits<float>::quiet_NaN(), 0.0f}, {true, std::numeric_limits<float>::infinity(), 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.music ? "music " : "sound ") + std::to_string(c.given));
    // Cleared for each case, so the comparison below proves that one call raises exactly one
    // event, for its own channel.
    gVolumeEvents.clear();
    if (c.music) m->SetMusicVolume(c.given);
    else m->SetSoundVolume(c.given);
    // The fallback -1 lies outside the stored range, so a missing key can't pass for a stored 0 or
    // 1.
    EXPECT_EQ(Store().GetFloat(c.music ? "music_volume" : "sound_volume", -1), c.stored);
    EXPECT_EQ(c.music ? m->GetMusicVolume() : m->GetSoundVolume(), c.stored);
    EXPECT_EQ(gVolumeEvents, std::vector<VolumeType>{c.music ? VolumeType::Music : VolumeType::Sound});
  }
  // Music already playing keeps its volume; the stored one applies from the next PlayMusic.
  m->SetMusicVolume(0.75f);
  // The source still has the 1.0 it was started with, although the cases above stored 0, 0.75 and
  // 1 for music.
  EXPECT_EQ(m->musicSource->volume, 1.0f);
  m->PlayMusic(m->musicDefault, 1, true);
  // The volume passed to PlayMusic is scaled by the stored one: 1 x 0.75.
  EXPECT_EQ(m->musicSource->volume, 0.75f);
}

TEST_F(SoundTest, AtEffectsVolumeZeroNothingPlaysAndNothingIsLogged) {
  // Stored before the manager is built, so it is already silent when it wakes.
  Store().SetFloat("sound_volume", 0);
  SoundManager* m = BuildManager();
  ASSERT_TRUE(m->musicSource->IsPlaying());  // music has its own volume
  LogCapture log;
  for (int i = 0; i < kSoundTypeCount; ++i) m->PlaySound(static_cast<SoundType>(i), 1);
  m->PlaySound(Tone(1.0), 1);
  // A source outside the manager shows that PlaySoundSource obeys the effects volume as well.
  auto* own = engine->CreateObject("own")->AddComponent<AudioSource>();
  m->PlaySoundSource(own, Tone(1.0), 1, true);
  // The one channel still sounding is the music.
  EXPECT_EQ(Sounding(), 1);
  EXPECT_FALSE(own->IsPlaying());
  EXPECT_TRUE(log.Lines().empty());
  // IsMute holds here although music is playing, so it must not be read as "everything is silent".
  EXPECT_TRUE(m->IsMute());
}

TEST_F(SoundTest, AtMusicVolumeZeroTheMusicIsNotStarted) {
  Store().SetFloat("music_volume", 0);
  SoundManager* m = BuildManager();
  EXPECT_FALSE(m->musicSource->IsPlaying());
  EXPECT_EQ(Sounding(), 0);
  // Only the music volume was stored, so effects still play at their default.
  m->PlaySound(SoundType::sfx_button, 1);
  EXPECT_EQ(Sounding(), 1);
}

TEST_F(SoundTest, MissingClipsAndSourcesSayExactlyWhat) {
  SoundManager* m = BuildManager();
  // Sets up two kinds of absence, a type with no entry and a type whose entry is null. Both are
  // passed over silently, whereas a null clip handed in directly is logged as an error.
  m->soundCollections.Remove(SoundType::sfx_ice);
  m->soundCollections.Set(SoundType::Sfx_Clap, nullptr);
  struct Case {
    const char* name;
    // Each action puts back what it changes, such as the volume or the music source, so the next
    // case starts from the same manager.
    std::function<void()> act;
    const char* line;  // nullptr: silently nothing
  };
  // The case at volume 0 fixes the order of checks: a null clip is reported before the volume is
  // looked at.
  const std::vector<Case> cases = {
      {"effect clip missing", [&] { m->PlaySound(AudioClipPtr(), 1); }, "Sound clip is null!"},
      {"effect clip missing at volume 0", [&] { m->volumeSound = 0; m->PlaySound(AudioClipPtr(), 1); m->volumeSound = 1; }, "Sound clip is null!"},
      {"music clip missing", [&] { m->PlayMusic(AudioClipPtr(), 1, true); }, "Audio clip is null!"},
      {"music source missing", [&] { auto keep = m->musicSource; m->musicSource.Reset(); m->PlayMusic(Tone(1.0), 1, true); m->musicSource = keep; }, "Music Source is null!"},
      {"type without an entry", [&] { m->PlaySound(SoundType::sfx_ice, 1); }, nullptr},
      {"type with an empty entry", [&] { m->PlaySound(SoundType::Sfx_Clap, 1); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The default music is among these channels, so an equal count also shows that a failed call
    // didn't stop it.
    const int before = Sounding();
    LogCapture log;
    c.act();
    EXPECT_EQ(Sounding(), before);
    if (c.line) {
      // Stops the test here if nothing was logged, because the next lines index the first entry.
      ASSERT_EQ(log.Lines().size(), 1u);
      EXPECT_EQ(log.Lines()[0].text, c.line);
      EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    } else {
      EXPECT_TRUE(log.Lines().empty());
    }
  }
}

TEST_F(SoundTest, TheToggleSwitchesMusicAndEffectsTogether) {
  SoundManager* m = BuildManager();
  // Built showing off while the stored volumes are on, so the toggle has to correct itself when it
  // starts.
  Toggle* toggle = BuildSoundToggle(false);
  EXPECT_TRUE(toggle->IsOn());  // shows the stored state
  // Correcting the display must not count as a press: that would store the volumes again and raise
  // events.
  EXPECT_TRUE(gVolumeEvents.empty());

  toggle->OnPointerClick();  // off
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_EQ(Store().GetFloat("sound_volume", -1), 0.0f);
  EXPECT_EQ(Store().GetFloat("music_volume", -1), 0.0f);
  // The order matters to this comparison: effects are switched first, then music.
  EXPECT_EQ(gVolumeEvents, (std::vector<VolumeType>{VolumeType::Sound, VolumeType::Music}));
  EXPECT_FALSE(m->musicSource->IsPlaying());
  m->PlaySound(SoundType::sfx_button, 1);
  // The music has stopped and the muted effect adds nothing.
  EXPECT_EQ(Sounding(), 0);

  gVolumeEvents.clear();
  toggle->OnPointerClick();  // on
  EXPECT_EQ(Store().GetFloat("sound_volume", -1), 1.0f);
  EXPECT_EQ(Store().GetFloat("music_volume", -1), 1.0f);
  EXPECT_EQ(gVolumeEvents, (std::vector<VolumeType>{VolumeType::Sound, VolumeType::Music}));
  ASSERT_TRUE(m->musicSource->IsPlaying());
  // Switching on starts the default music again by itself, with no scene load or call from the
  // test.
  EXPECT_EQ(m->musicSource->clip, m->musicDefault);
}

TEST_F(SoundTest, AChannelSwitchStoresOnlyItsOwnVolume) {
  struct Case {
    ToggleSound::Channel channel;
    const char* key;
    const char* otherKey;
    VolumeType event;
    // True for the music switch. It also tells whether clicks are still heard after switching off,
    // since only the effects switch mutes them.
    bool stopsMusic;
  };
  const Case cases[] = {
      {ToggleSound::Channel::Music, "music_volume", "sound_volume", VolumeType::Music, true},
      {ToggleSound::Channel::Effects, "sound_volume", "music_volume", VolumeType::Sound, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The store outlives the engine swapped at the end of each case. Deleting both keys brings
    // back the full default volumes and lets HasKey prove that the other channel was never
    // written.
    Store().DeleteKey("music_volume");
    Store().DeleteKey("sound_volume");
    SoundManager* m = BuildManager();
    Toggle* toggle = BuildSoundToggle(false, c.channel, true);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(m->PlayCount(SoundType::sfx_button), 0) << "showing the stored state is no press";
    gVolumeEvents.clear();

    toggle->OnPointerClick();  // off
    EXPECT_EQ(Store().GetFloat(c.key, -1), 0.0f);
    // Asks for the key and not its value, because a missing key and a stored full volume would
    // sound the same.
    EXPECT_FALSE(Store().HasKey(c.otherKey));
    EXPECT_EQ(gVolumeEvents, std::vector<VolumeType>{c.event});
    EXPECT_EQ(m->musicSource->IsPlaying(), !c.stopsMusic);
    EXPECT_EQ(m->PlayCount(SoundType::sfx_button), c.stopsMusic ? 1 : 0) << "a muted effects channel is silent";

    toggle->OnPointerClick();  // on
    EXPECT_EQ(Store().GetFloat(c.key, -1), 1.0f);
    EXPECT_TRUE(m->musicSource->IsPlaying());
    EXPECT_EQ(m->musicSource->clip, m->musicDefault);
    // The music switch clicks on both presses, giving 2. The effects switch is silent when turned
    // off and heard when turned on, giving 1, so the click follows the new volume.
    EXPECT_EQ(m->PlayCount(SoundType::sfx_button), c.stopsMusic ? 2 : 1);
    // A new engine removes this case's manager and toggle, so the next manager has no rival. Both
    // `m` and `toggle` are dead pointers from here on.
    engine = std::make_unique<Engine>();
  }
}

TEST_F(SoundTest, OpeningTheSettingsWhileMutedShowsOffWithoutMutingAgain) {
  Store().SetFloat("sound_volume", 0);
  Store().SetFloat("music_volume", 0);
  BuildManager();
  // Shown as on while both stored volumes are 0, the reverse of the mismatch in the other toggle
  // tests.
  Toggle* toggle = BuildSoundToggle(true);
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_TRUE(gVolumeEvents.empty());
}

TEST_F(SoundTest, PausingAndResumingTheMusic) {
  SoundManager* m = BuildManager();
  m->PauseMusic();
  // A paused source reports not playing, just like a stopped one, so IsPlaying can't tell the two
  // apart.
  EXPECT_FALSE(m->musicSource->IsPlaying());
  m->ResumeMusic();
  EXPECT_TRUE(m->musicSource->IsPlaying());
  m->StopMusic();
  EXPECT_FALSE(m->musicSource->IsPlaying());
}

TEST_F(SoundTest, ACallersOwnSourcePlaysAtTheEffectsVolume) {
  Store().SetFloat("sound_volume", 0.5f);
  SoundManager* m = BuildManager();
  auto* own = engine->CreateObject("own")->AddComponent<AudioSource>();
  AudioClipPtr clip = Tone(1.0);
  m->PlaySoundSource(own, clip, 0.5f, true);
  EXPECT_TRUE(own->IsPlaying());
  EXPECT_EQ(own->clip, clip);
  EXPECT_TRUE(own->loop);
  // Stored 0.5 times the requested 0.5. These values are exact in binary, so an exact comparison
  // works.
  EXPECT_EQ(own->volume, 0.25f);
}

TEST_F(SoundTest, AButtonWithButtonSoundClicks) {
  // Keeps the music from starting, so every channel counted below is a click.
  Store().SetFloat("music_volume", 0);
  auto root = engine->CreateDetached("Button");
  auto* button = root->AddComponent<Button>();
  root->AddComponent<ButtonSound>();
  engine->Attach(std::move(root));
  // One frame lets the components start before the button is pressed.
  engine->Step(1.0f / 60);
  button->Click();  // no manager in the scene yet: nothing, and no crash
  EXPECT_EQ(Sounding(), 0);

  // The manager arrives after the button has started, so ButtonSound has to find it at the time of
  // the click.
  SoundManager* m = BuildManager();
  button->Click();
  EXPECT_EQ(Sounding(), 1);
  // Changes the manager's own field directly, so nothing is stored by this step.
  m->volumeSound = 0;
  button->Click();
  // Still the one-second tone of the click before; the muted click adds no channel.
  EXPECT_EQ(Sounding(), 1);
}

}  // namespace
}  // namespace ws
