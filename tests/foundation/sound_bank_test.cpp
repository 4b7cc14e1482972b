// The synthesised sounds: every effect audible, finite, unclipped and free of clicks at its ends;
// the music a seamless loop with no silent gap; and Configure handing both to a manager.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "foundation/EventManager.h"
#include "foundation/SoundBank.h"
#include "foundation/SoundManager.h"
#include "platform/PreferenceStore.h"

namespace ws {
namespace {

double Rms(const std::vector<float>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

void ExpectCleanSignal(const std::vector<float>& s) {
  float peak = 0;
  for (float v : s) {
    ASSERT_TRUE(std::isfinite(v));
    peak = std::max(peak, std::fabs(v));
  }
  EXPECT_LE(peak, 0.99f) << "clipping";
  EXPECT_GT(Rms(s, 0, s.size()), 0.01) << "too quiet to hear";
}

TEST(SoundBankTest, EveryEffectIsAudibleCleanAndStartsAndEndsAtRest) {
  struct Case {
    SoundType type;
    double minSeconds, maxSeconds;
  };
  const std::vector<Case> cases = {
      {SoundType::sfx_button, 0.03, 0.15},       {SoundType::Sfx_Complete, 0.8, 2.5},
      {SoundType::Sfx_Congrat, 0.8, 2.5},        {SoundType::Sfx_Ready, 0.2, 0.8},
      {SoundType::sfx_rotate_pipe, 0.05, 0.2},   {SoundType::Sfx_Water, 1.3, 1.8},
      {SoundType::Sfx_Clap, 0.5, 2.0},           {SoundType::Sfx_Coin, 0.2, 0.8},
      {SoundType::sfx_ice, 0.1, 0.5},            {SoundType::sfx_ice_cube_appear, 0.4, 1.5},
      {SoundType::Sfx_WheelTick, 0.02, 0.06},    {SoundType::Sfx_WheelStop, 0.6, 1.5},
  };
  ASSERT_EQ(cases.size(), static_cast<size_t>(kSoundTypeCount));
  for (const Case& c : cases) {
    SCOPED_TRACE(SoundBank::Name(c.type));
    const std::vector<float> s = SoundBank::SynthesizeEffect(c.type);
    const double seconds = static_cast<double>(s.size()) / SoundBank::kEffectRate;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    ExpectCleanSignal(s);
    ASSERT_GT(s.size(), 100u);
    // At rest at both ends: nothing jumps when the clip starts or is cut off.
    EXPECT_LT(std::fabs(s.front()), 1e-4f);
    EXPECT_LT(std::fabs(s.back()), 1e-4f);
    // Faded at both ends: the first and last half millisecond stay well under the peak.
    float peak = 0, head = 0, tail = 0;
    for (size_t i = 0; i < s.size(); ++i) peak = std::max(peak, std::fabs(s[i]));
    for (size_t i = 0; i < 22; ++i) {
      head = std::max(head, std::fabs(s[i]));
      tail = std::max(tail, std::fabs(s[s.size() - 1 - i]));
    }
    EXPECT_LT(head, 0.3f * peak);
    EXPECT_LT(tail, 0.3f * peak);
    EXPECT_EQ(SoundBank::SynthesizeEffect(c.type), s) << "the same sound every run";
  }
}

TEST(SoundBankTest, TheMusicIsASeamlessLoopWithoutGaps) {
  const std::vector<float> s = SoundBank::SynthesizeMusic();
  const size_t rate = SoundBank::kMusicRate, n = s.size();
  const double seconds = static_cast<double>(n) / rate;
  EXPECT_GE(seconds, 20.0);
  EXPECT_LE(seconds, 30.0);
  ExpectCleanSignal(s);
  for (size_t second = 0; second + 1 <= n / rate; ++second)
    EXPECT_GT(Rms(s, second * rate, (second + 1) * rate), 0.01) << "a gap in second " << second;

  // The first play starts at rest, and each repeat continues the wave: the step from the last
  // sample to the first is like its neighbours, and so is the bend.
  EXPECT_LT(std::fabs(s[0]), 0.01f);
  const float seam = std::fabs(s[0] - s[n - 1]);
  const float around = std::max(std::fabs(s[1] - s[0]), std::fabs(s[n - 1] - s[n - 2]));
  EXPECT_LE(seam, 1.5f * around + 1e-3f);
  const float bend = std::fabs(s[1] - 2 * s[0] + s[n - 1]);
  const float bendBefore = std::fabs(s[n - 1] - 2 * s[n - 2] + s[n - 3]);
  const float bendAfter = std::fabs(s[2] - 2 * s[1] + s[0]);
  EXPECT_LE(bend, 2 * std::max(bendBefore, bendAfter) + 1e-3f);
  // Loudness carries across the seam: the last and first tenths of a second match.
  const double tail = Rms(s, n - rate / 10, n), head = Rms(s, 0, rate / 10);
  EXPECT_NEAR(tail, head, 0.5 * std::max(tail, head));
}

class SoundBankConfigureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    PreferenceStore::SetCurrent(PreferenceStore::InMemory());
    EventManager::Instance().RemoveAllListeners();
  }
  void TearDown() override { EventManager::Instance().RemoveAllListeners(); }
  // Steps frames (in real time, so the worker can finish) until `done` or 10 s have passed.
  bool StepUntil(Engine& engine, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
      engine.Step(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  SoundManager* Build(Engine& engine) {
    auto root = engine.CreateDetached("SoundManager");
    auto* manager = root->AddComponent<SoundManager>();
    manager->musicSource = Ref<AudioSource>(root->AddChild("Music")->AddComponent<AudioSource>());
    manager->soundSource = Ref<AudioSource>(root->AddChild("Effects")->AddComponent<AudioSource>());
    SoundBank::Configure(*manager);
    engine.Attach(std::move(root));
    return manager;
  }
};

TEST_F(SoundBankConfigureTest, AManagerGetsEveryEffectAndTheMusicPlays) {
  Audio audio;
  ASSERT_FALSE(audio.IsSilent());
  Engine engine;
  SoundManager* m = Build(engine);
  ASSERT_EQ(m->soundCollections.size(), static_cast<size_t>(kSoundTypeCount));
  for (int i = 0; i < kSoundTypeCount; ++i) {
    AudioClipPtr clip = SoundBank::Effect(static_cast<SoundType>(i));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), SoundBank::Name(static_cast<SoundType>(i)));
    EXPECT_EQ(*m->soundCollections.Find(static_cast<SoundType>(i)), clip);
  }
  // Now or after the worker finishes, the manager holds the music and plays it.
  ASSERT_TRUE(StepUntil(engine, [&] { return m->musicDefault != nullptr && m->musicSource->IsPlaying(); }));
  EXPECT_EQ(m->musicDefault, SoundBank::WaitForMusic());
  EXPECT_TRUE(m->musicSource->loop);
}

TEST_F(SoundBankConfigureTest, AMutedManagerGetsTheMusicWithoutPlayingIt) {
  Audio audio;
  PreferenceStore::Current().SetFloat("music_volume", 0);
  Engine engine;
  SoundManager* m = Build(engine);
  ASSERT_TRUE(StepUntil(engine, [&] { return m->musicDefault != nullptr; }));
  for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60);
  EXPECT_FALSE(m->musicSource->IsPlaying());
  m->EnableSound();
  EXPECT_TRUE(m->musicSource->IsPlaying());
}

}  // namespace
}  // namespace ws
