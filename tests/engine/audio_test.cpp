// Audio: the silent fallback when no device opens, voices on SDL's dummy audio driver (which
// plays at real-time pace), sources, clips from samples and from WAV files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <SDL_mixer.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"

namespace ws {
namespace {

// Exercises playback through real SDL_mixer channels, both directly on Audio and through
// AudioSource components. A live Audio registers itself as Audio::Current(), and its destruction
// clears that, so tests share this one process-wide slot and the SDL_AUDIODRIVER variable. Where
// both exist, the Audio is declared before the Engine, so sources are torn down while their
// service is still alive. The driver name has to be in the environment before a device is opened,
// whether by the constructor or later by StartOpening.
AudioClipPtr Tone(double seconds, int rate = 22050) {
  // The sample count is truncated: 0.05 s at 22050 Hz gives 1102 samples, not 1102.5.
  std::vector<float> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.2f * std::sin(2 * kPi * 440 * static_cast<float>(i) / rate);
  return AudioClip::FromSamples("tone", std::move(s), rate, 1);
}

// A 16-bit mono WAV of `frames` silent frames.
void WriteWav(const std::filesystem::path& path, int rate, int frames) {
  std::ofstream out(path, std::ios::binary);
  // Copies the integer's bytes as they lie in memory, which matches WAV's little-endian fields on
  // a little-endian host.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  uint32_t dataBytes = static_cast<uint32_t>(frames) * 2;
  out << "RIFF";
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of format chunk and 8 of
  // data header make 36. With 11025 frames the data is 22050 bytes and the field holds 22086.
  u32(36 + dataBytes);
  out << "WAVEfmt ";
  // In order: chunk length, PCM, one channel, sample rate, bytes per second, bytes per frame, bits
  // per sample. The two byte figures must agree with 16-bit mono, so 22050 Hz gives 44100 bytes
  // per second.
  u32(16); u16(1); u16(1); u32(static_cast<uint32_t>(rate)); u32(static_cast<uint32_t>(rate) * 2); u16(2); u16(16);
  out << "data";
  u32(dataBytes);
  for (int i = 0; i < frames; ++i) u16(0);
}

// Polls every 5 ms and returns as soon as the condition holds, so a generous limit costs time only
// on failure. The steady clock keeps system time changes out of the limit.
bool WaitFor(const std::function<bool()>& done, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One last check, so a condition met during the final sleep still counts.
  return done();
}

class AudioTest : public ::testing::Test {
 protected:
  // Overwrite is 0, so a driver already chosen in the environment is kept.
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 0); }
};

// Suites are named after their file so `ctest -R audio` picks them out.
using audioService = AudioTest;

TEST_F(audioService, FallsBackToSilenceWhenNoDeviceOpens) {
  // Copied into a string because the pointer from getenv may not survive the setenv below.
  std::string saved = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  {
    Audio audio;
    // The constructor has already tried the device, so the name can go back before the checks run.
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    EXPECT_TRUE(audio.IsSilent());
    EXPECT_EQ(log.Count("continuing without sound"), 1);
    EXPECT_EQ(Audio::Current(), &audio);
    // Every call works and does nothing.
    Voice v = audio.Play(Tone(1.0), 1, true);
    EXPECT_FALSE(v.Valid());
    EXPECT_FALSE(audio.IsPlaying(v));
    audio.SetVolume(v, 0.5f);
    audio.Stop(v);
    audio.PauseAll();
    EXPECT_TRUE(audio.Paused());
    audio.ResumeAll();
    audio.SetMasterVolume(0.3f);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 0.3f);
    EXPECT_NEAR(audio.LengthSeconds(Tone(0.5)), 0.5, 1e-3);

    Engine engine;
    auto* source = engine.CreateObject("music")->AddComponent<AudioSource>();
    source->clip = Tone(1.0);
    source->loop = true;
    source->Play();
    source->PlayOneShot(Tone(0.1));
    EXPECT_FALSE(source->IsPlaying());
    source->Stop();
  }
  EXPECT_EQ(Audio::Current(), nullptr);
}

TEST_F(audioService, SourcePlaysAndStops) {
  Audio audio;
  ASSERT_FALSE(audio.IsSilent()) << "the dummy driver should open";
  Engine engine;
  auto* source = engine.CreateObject("sfx")->AddComponent<AudioSource>();
  source->clip = Tone(2.0);
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());

  // A short clip ends by itself; a looping one does not.
  source->clip = Tone(0.05);
  source->Play();
  // The clip plays in real time, so its end has to be waited for; 3 s leaves a slow machine ample
  // room over 0.05 s.
  EXPECT_TRUE(WaitFor([&] { return !source->IsPlaying(); }, 3.0));
  source->loop = true;
  source->Play();
  // Four times the clip's 0.05 s length, so a clip that did not loop would have run out by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(source->IsPlaying());

  // Disabling the source (or destroying its object) stops what it plays.
  source->SetEnabled(false);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(audioService, OneShotsOverlapAndStopWithTheirSource) {
  Audio audio;
  ASSERT_FALSE(audio.IsSilent());
  Engine engine;
  auto* source = engine.CreateObject("sfx")->AddComponent<AudioSource>();
  auto shot = Tone(2.0);
  source->PlayOneShot(shot);
  source->PlayOneShot(shot);
  EXPECT_FALSE(source->IsPlaying()) << "one-shots are not the source's clip";
  // Played on the service directly, so no source owns it; it would be cut off if Stop silenced
  // every channel.
  Voice probe = audio.Play(shot);
  EXPECT_TRUE(audio.IsPlaying(probe));
  source->Stop();
  EXPECT_TRUE(audio.IsPlaying(probe)) << "Stop ends only this source's sounds";
}

TEST_F(audioService, ABusyVoiceIsTakenOverAndTheOldHandleGoesQuiet) {
  AudioOptions options;
  // With a single voice the second Play has no free channel and must take the first one's.
  options.voices = 1;
  Audio audio(options);
  ASSERT_FALSE(audio.IsSilent());
  Voice first = audio.Play(Tone(2.0));
  ASSERT_TRUE(audio.IsPlaying(first));
  Voice second = audio.Play(Tone(2.0));
  EXPECT_TRUE(audio.IsPlaying(second));
  // Both handles carry the same channel number, so the channel alone cannot tell the old sound
  // from the new one.
  EXPECT_EQ(second.channel, first.channel);
  EXPECT_FALSE(audio.IsPlaying(first));
  audio.Stop(first);  // a stale handle must not stop the new sound
  EXPECT_TRUE(audio.IsPlaying(second));
  audio.PauseAll();
  EXPECT_TRUE(audio.IsPlaying(second)) << "paused sounds are still playing";
  audio.ResumeAll();
  audio.StopAll();
  EXPECT_FALSE(audio.IsPlaying(second));
}

TEST_F(audioService, ClipsFromWavFilesDecodeAndMissingFilesPlayNothing) {
  // The process id keeps test processes running in parallel out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("wellspring-audio-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  WriteWav(dir / "click.wav", 22050, 11025);  // half a second
  Audio audio;
  ASSERT_FALSE(audio.IsSilent());
  auto clip = AudioClip::FromFile((dir / "click.wav").string());
  EXPECT_NEAR(audio.LengthSeconds(clip), 0.5, 0.01);
  EXPECT_TRUE(audio.IsPlaying(audio.Play(clip)));

  LogCapture log;
  auto missing = AudioClip::FromFile((dir / "nothing.wav").string());
  // Checked before Play, so the report must come from loading the file.
  EXPECT_TRUE(log.Contains("nothing.wav"));
  EXPECT_FALSE(audio.Play(missing).Valid());
  std::filesystem::remove_all(dir);
}

// Opened later on a worker: music asked for meanwhile starts when the device is there, with the
// pause and handle it has by then; one-shots from before are dropped.
TEST_F(audioService, LoopsAskedForWhileOpeningStartWhenTheDeviceOpens) {
  AudioOptions options;
  options.openLater = true;
  Audio audio(options);
  EXPECT_TRUE(audio.Opening());
  EXPECT_FALSE(audio.IsSilent()) << "not known to be silent yet";
  Engine engine;
  auto* music = engine.CreateObject("music")->AddComponent<AudioSource>();
  music->clip = Tone(2.0);
  music->loop = true;
  music->Play();
  EXPECT_TRUE(music->IsPlaying()) << "a waiting loop counts as playing";
  EXPECT_FALSE(audio.Play(Tone(0.2)).Valid()) << "a one-shot before the device is dropped";
  Voice stopped = audio.Play(Tone(2.0), 1, true);
  audio.Stop(stopped);  // stopped while waiting: never starts
  audio.PauseAll();     // focus lost while opening

  // Atomic because the callback may set it from the worker thread while this one polls.
  std::atomic<bool> done{false};
  audio.StartOpening([&] { done = true; });
  ASSERT_TRUE(WaitFor([&] { return done.load(); }, 5.0));
  // The callback only signals that the attempt is over; Update is called before the test expects
  // Opening to be false and the waiting loop to have started.
  audio.Update();
  ASSERT_FALSE(audio.Opening());
  ASSERT_FALSE(audio.IsSilent()) << "the dummy driver should open";
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FALSE(audio.IsPlaying(stopped));
  // Channel -1 asks about all channels, and SDL_mixer counts paused ones as playing. The stopped
  // loop or the dropped one-shot would raise this above 1.
  EXPECT_EQ(Mix_Playing(-1), 1) << "only the music started";
  EXPECT_EQ(Mix_Paused(-1), 1) << "and it starts paused, as asked while opening";
  audio.ResumeAll();
  EXPECT_EQ(Mix_Paused(-1), 0);
  music->Stop();  // through the handle it got before the device opened
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_TRUE(audio.Play(Tone(0.5)).Valid()) << "one-shots play once the device is there";
}

TEST_F(audioService, ALaterOpenThatFailsGoesSilentAndAnUnfinishedOneIsWaitedFor) {
  std::string saved = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  {
    AudioOptions options;
    options.openLater = true;
    Audio audio(options);
    Voice music = audio.Play(Tone(1.0), 1, true);
    std::atomic<bool> done{false};
    audio.StartOpening([&] { done = true; });
    // Its callback fails the test if it ever runs, so the repeated call must be ignored entirely.
    audio.StartOpening([] { ADD_FAILURE() << "a second start opens nothing"; });
    ASSERT_TRUE(WaitFor([&] { return done.load(); }, 5.0));
    audio.Update();
    EXPECT_TRUE(audio.IsSilent());
    EXPECT_FALSE(audio.IsPlaying(music));
    EXPECT_EQ(log.Count("continuing without sound"), 1);
    audio.Stop(music);
  }
  // Put back only after the attempt is over, since the worker may read the variable at any time
  // until then. The next block needs the working driver.
  setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  {
    // Gone while its worker may still be opening: the destructor waits for it.
    AudioOptions options;
    options.openLater = true;
    Audio audio(options);
    audio.StartOpening();
  }
  EXPECT_EQ(Audio::Current(), nullptr);
}

TEST_F(audioService, SourcesWithoutAnAudioServiceAreSilent) {
  ASSERT_EQ(Audio::Current(), nullptr);
  Engine engine;
  auto* source = engine.CreateObject("sfx")->AddComponent<AudioSource>();
  source->clip = Tone(0.1);
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  source->SetVolume(2);
  // A volume above the range is clamped: 2 becomes 1, even with no service to play through.
  EXPECT_FLOAT_EQ(source->volume, 1);
  source->Stop();
}

}  // namespace
}  // namespace ws
