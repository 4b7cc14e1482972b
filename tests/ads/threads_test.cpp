// End to end on real sandbox threads: SDK callbacks come from the scheduler's worker thread and
// the reward reaches the caller once, on the main thread, even when the SDK reports it twice.
#include <thread>

#include "AdsFixture.h"

namespace ws::adstest {
namespace {

using adsview::AdNetwork;

class ThreadedAdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventManager::Instance().RemoveAllListeners();
    AndroidBridges::Reset();
    PreferenceStore::SetCurrent(PreferenceStore::InMemory());
    SandboxConfig config = InstantConfig();
    for (const char* n : {kSandboxAdMob, kSandboxIronSource, kSandboxUnity}) {
      FormatBehaviour b = Instant();
      b.repeatsReward = true;
      config.Set(n, AdFormat::Rewarded, b);
    }
    auto s = std::make_unique<ThreadScheduler>();
    scheduler = s.get();
    sandbox = std::make_unique<AdSandbox>(config, std::move(s));  // no presenter: adverts end at once
  }
  void TearDown() override {
    sandbox.reset();
  }
  // Waits (without sleeping) for the worker to go idle, then runs a frame to drain what it posted.
  void Settle() {
    for (int i = 0; i < 20; ++i) {
      scheduler->WaitIdle();
      engine.Step(1 / 60.0f);
      scheduler->WaitIdle();
      if (engine.Work().Empty()) return;
    }
    FAIL() << "adverts did not settle";
  }

  Engine engine;
  ThreadScheduler* scheduler = nullptr;
  std::unique_ptr<AdSandbox> sandbox;
};

TEST_F(ThreadedAdsTest, RewardArrivesOnceOnTheMainThread) {
  const std::thread::id mainThread = std::this_thread::get_id();
  ASSERT_NE(scheduler->WorkerId(), mainThread);
  for (AdNetwork network : {AdNetwork::Admob, AdNetwork::IronSource, AdNetwork::Unity}) {
    AdSettingsView s = DefaultAdSettings();
    s.prioritys = {network};
    if (AdManager* old = AdManager::Instance()) engine.DestroyNow(&old->Object());
    CreateAdManagers(engine, s);
    Settle();
    AdManager* manager = AdManager::Instance();
    std::vector<std::thread::id> calls;
    ASSERT_TRUE(manager->ShowRewardAd([&](bool earned) {
      EXPECT_TRUE(earned);
      calls.push_back(std::this_thread::get_id());
    })) << static_cast<int>(network);
    Settle();
    ASSERT_EQ(calls.size(), 1u) << static_cast<int>(network);
    EXPECT_EQ(calls[0], mainThread);
  }
}

}  // namespace
}  // namespace ws::adstest
