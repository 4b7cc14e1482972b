// The sandbox file reader and the schedulers.
#include <gtest/gtest.h>

#include "platform/ads/SandboxConfig.h"
#include "platform/ads/SdkScheduler.h"

namespace ws {
namespace {

TEST(SandboxConfigTest, ReadsDefaultsThenNetworkValues) {
  // Values are layered: the built-in ones, then the file's "defaults", then the network's own.
  // Each layer replaces only the members it names.
  auto r = ParseSandboxConfig(R"({
    "defaults": {"rewarded": {"loadSeconds": 0.25}},
    "networks": {"AdMob": {"rewarded": {"fill": 0, "failMessage": "Out of stock"}},
                 "Unity Ads": {"interstitial": {"closesEarly": true, "playSeconds": 4, "closableAfter": 1}}}
  })");
  ASSERT_TRUE(r.ok()) << r.error();
  FormatBehaviour admob = r.value().For("AdMob", AdFormat::Rewarded);
  EXPECT_EQ(admob.fill, 0);
  EXPECT_EQ(admob.failMessage, "Out of stock");
  EXPECT_EQ(admob.loadSeconds, 0.25);  // from the file's defaults
  // ironSource is not in the file at all, yet it still gets the file's default for rewarded.
  EXPECT_EQ(r.value().For("ironSource", AdFormat::Rewarded).loadSeconds, 0.25);
  EXPECT_TRUE(r.value().For("Unity Ads", AdFormat::Interstitial).closesEarly);
  // The file says nothing about banners, so the built-in value comes through.
  EXPECT_EQ(r.value().For("ironSource", AdFormat::Banner).fill, SandboxConfig::DefaultFor(AdFormat::Banner).fill);
  EXPECT_GT(SandboxConfig::DefaultFor(AdFormat::Banner).fill, 0.5);  // most loads fill
}

TEST(SandboxConfigTest, RefusesWhatItDoesNotUnderstand) {
  struct Case {
    const char* text;
    // Looked for as a part of the message, so a row needs only the telling words, mostly with the
    // path to the member.
    const char* error;
  };
  // The rows go from the whole text inward to single values. In the playSeconds row each number is
  // acceptable alone; it is 3 against 2 that is refused.
  const Case cases[] = {
      {"", "not valid JSON"},
      {"[1]", "top level must be an object"},
      {R"({"network": {}})", "unknown member network"},
      {R"({"networks": {"Acme": {}}})", "unknown network networks.Acme"},
      {R"({"networks": {"AdMob": {"video": {}}}})", "unknown format networks.AdMob.video"},
      {R"({"networks": {"AdMob": {"banner": {"fill": 2}}}})", "networks.AdMob.banner.fill must be from"},
      {R"({"networks": {"AdMob": {"banner": {"fill": "all"}}}})", "networks.AdMob.banner.fill must be a number"},
      {R"({"networks": {"AdMob": {"banner": {"showFails": 1}}}})", "showFails must be true or false"},
      {R"({"networks": {"AdMob": {"banner": {"colour": 1}}}})", "unknown member networks.AdMob.banner.colour"},
      {R"({"defaults": {"rewarded": {"playSeconds": 2, "closableAfter": 3}}})", "closableAfter must not exceed playSeconds"},
      {R"({"networks": {"AdMob": {"banner": {"failMessage": 5}}}})", "failMessage must be text"},
  };
  for (const Case& c : cases) {
    auto r = ParseSandboxConfig(c.text);
    EXPECT_FALSE(r.ok()) << c.text;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.text << " -> " << r.error();
  }
  // For the oversized text and the absent file only the refusal is checked, not the wording.
  EXPECT_FALSE(ParseSandboxConfig(std::string(300 * 1024, ' ')).ok());
  EXPECT_FALSE(LoadSandboxConfigFile("/nonexistent/ads-sandbox.json").ok());
}

TEST(SdkSchedulerTest, ManualRunsEarliestFirstAndThreadedWaitsForIdle) {
  ManualScheduler manual;
  std::vector<int> order;
  manual.After(2, [&] { order.push_back(2); });
  manual.After(0, [&] {
    order.push_back(0);
    // Queued while another job runs, at time 0, so it is due at 1 and goes ahead of the job due at
    // 2 that was queued first. RunAll counts it too, hence 3.
    manual.After(1, [&] { order.push_back(1); });
  });
  EXPECT_EQ(manual.RunAll(), 3);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

  ThreadScheduler threaded;
  // Atomic because the jobs run on the scheduler's thread. They hold a reference to it, so they
  // must be finished before the test returns.
  std::atomic<int> ran{0};
  for (int i = 0; i < 5; ++i) threaded.After(0, [&] { ++ran; });
  threaded.WaitIdle();
  EXPECT_EQ(ran, 5);
  threaded.Shutdown();
  // Work handed over after Shutdown is dropped, so the count stays at 5.
  threaded.After(0, [&] { ++ran; });
  EXPECT_EQ(ran, 5);
}

}  // namespace
}  // namespace ws
