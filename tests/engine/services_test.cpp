// The services registry: typed slots, the order they close in, nested installs and the log
// sinks it owns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Services.h"

namespace ws {
namespace {

std::vector<std::string>* gClosed = nullptr;

struct First {
  int value = 0;
  ~First() { if (gClosed) gClosed->push_back("first"); }
};
struct Second {
  ~Second() {
    if (!gClosed) return;
    gClosed->push_back("second");
    // A closing service may still reach the set it lives in.
    gClosed->push_back(Services::Current().Has<First>() ? "first still there" : "first gone");
  }
};

TEST(Services, SlotsAreMadeOnceAndCloseNewestFirstWhileTheOlderOnesStillAnswer) {
  std::vector<std::string> closed;
  gClosed = &closed;
  {
    Services services;
    Services::Scope installed(services);
    EXPECT_FALSE(services.Has<First>());
    services.Slot<First>().value = 7;
    services.Slot<Second>();
    EXPECT_EQ(Services::Current().Slot<First>().value, 7);  // the same value, not a new one
    std::shared_ptr<First> kept = services.Share<First>();
    kept->value = 8;
    EXPECT_EQ(services.Slot<First>().value, 8);
  }
  gClosed = nullptr;
  EXPECT_EQ(closed, (std::vector<std::string>{"second", "first still there", "first"}));
}

TEST(Services, ScopesNestAndAnEngineKeepsTheSetItWasMadeUnder) {
  Services& outer = Services::Current();
  Services a;
  {
    Services::Scope installA(a);
    Engine engine;
    {
      Services b;
      Services::Scope installB(b);
      EXPECT_EQ(&Services::Current(), &b);
      EXPECT_EQ(&engine.GetServices(), &a);
    }
    EXPECT_EQ(&Services::Current(), &a);
  }
  EXPECT_EQ(&Services::Current(), &outer);
}

TEST(Services, AScopeThatEndsOutOfOrderLeavesTheNewerSetInstalled) {
  Services& outer = Services::Current();
  Services a, b;
  auto first = std::make_unique<Services::Scope>(a);
  {
    Services::Scope second(b);
    first.reset();  // ends while b is installed: b stays
    EXPECT_EQ(&Services::Current(), &b);
  }
  EXPECT_EQ(&Services::Current(), &a);  // b put back what it found
  (void)outer;
}

struct CountingSink : LogSink {
  explicit CountingSink(std::shared_ptr<int> n) : count(std::move(n)) {}
  void Write(const LogLine&) override { ++*count; }
  std::shared_ptr<int> count;
};

TEST(Services, LogSinksAddedThroughTheServicesComeOffTheLogWithThem) {
  auto lines = std::make_shared<int>(0);
  auto removedEarly = std::make_shared<int>(0);
  {
    Services services;
    services.AddLogSink(std::make_unique<CountingSink>(lines));
    LogSink* early = services.AddLogSink(std::make_unique<CountingSink>(removedEarly));
    EXPECT_EQ(services.AddLogSink(nullptr), nullptr);  // a file sink that could not open
    Log::Info("one");
    services.RemoveLogSink(early);
    Log::Info("two");
  }
  Log::Info("after");
  EXPECT_EQ(*lines, 2);
  EXPECT_EQ(*removedEarly, 1);
}

}  // namespace
}  // namespace ws
