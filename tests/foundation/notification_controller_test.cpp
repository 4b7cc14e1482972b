// The notification controller against a fake bridge that records its calls: what is called with
// which activity, what is skipped without the bridge or the activity, and the claim callback,
// called from another thread, run on the main thread in a later frame -- and dropped once the
// run that made it has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/host/HeadlessHost.h"
#include "foundation/NotificationController.h"
#include "platform/AndroidBridge.h"
#include "platform/NotificationBridge.h"

namespace ws {
namespace {

// Records every call; answers "GetRewardData" with `reward`.
class FakeNotificationBridge : public AndroidObject {
 public:
  // Kept apart from the bridge object because the registered factory makes a new bridge on each
  // request. The test reads the calls and the callback here without holding any bridge.
  struct Shared {
    std::string reward = "coin-500";
    std::vector<std::string> calls;  // "Method(arg kinds)"
    AndroidObjectPtr callback;
  };
  explicit FakeNotificationBridge(std::shared_ptr<Shared> s) : shared_(std::move(s)) {}
  std::string ClassName() const override { return kNotificationBridgeClass; }
  // Records the call as text before answering it. Objects appear by class name and strings in
  // quotes, each followed by a comma, and other kinds of argument leave no trace, so clearing the
  // reward reads SetRewardData(activity,"",).
  BridgeValue Call(const std::string& method, const std::vector<BridgeValue>& args) override {
    std::string record = method + "(";
    for (const BridgeValue& a : args) {
      if (const auto* o = std::get_if<AndroidObjectPtr>(&a)) record += (*o ? (*o)->ClassName() : "null") + ",";
      else if (const auto* t = std::get_if<std::string>(&a)) record += "\"" + *t + "\",";
    }
    shared_->calls.push_back(record + ")");
    if (method == "GetRewardData") return shared_->reward;
    // Clears the reward whatever text was passed, so a later GetRewardData answers with an empty
    // string.
    if (method == "SetRewardData") shared_->reward.clear();
    // The first argument is the activity and the second the callback. std::get throws if the
    // second holds another kind of value.
    if (method == "SetCallBack" && args.size() > 1) shared_->callback = std::get<AndroidObjectPtr>(args[1]);
    return {};
  }

 private:
  std::shared_ptr<Shared> shared_;
};

class NotificationControllerTest : public ::testing::Test {
 protected:
  // Registered classes and the current activity are static and would otherwise carry over from one
  // test to the next.
  void SetUp() override { AndroidBridges::Reset(); }
  void TearDown() override { AndroidBridges::Reset(); }

  // Call this before Make: the controller reports a missing bridge or activity as soon as it is
  // created.
  void Install(bool bridge, bool activity) {
    if (bridge)
      AndroidBridges::RegisterClass(kNotificationBridgeClass,
                                    [s = shared] { return std::make_shared<FakeNotificationBridge>(s); });
    if (activity) AndroidBridges::SetCurrentActivity(std::make_shared<DesktopActivity>());
  }
  NotificationController* Make(Engine& engine) {
    return engine.CreateObject("NotificationController")->AddComponent<NotificationController>();
  }

  std::shared_ptr<FakeNotificationBridge::Shared> shared = std::make_shared<FakeNotificationBridge::Shared>();
};

TEST_F(NotificationControllerTest, EveryCallGoesToTheBridgeWithTheActivityAndNoneWithoutEither) {
  // A null logged text means that no message is checked. The calls list is the full record in
  // order, so an extra call fails the test as well.
  struct Case {
    bool bridge, activity;
    const char* logged;
    const char* reward;  // what GetRewardData answers
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {false, true, "[Notification] Java Obj is null", "", {}},
      {true, false, "[Notification] Activity is null", "", {}},
      {true, true, nullptr, "coin-500",
       {"GetRewardData(activity,)", "SetRewardData(activity,\"\",)", "GetRewardData(activity,)",
        std::string("SetCallBack(activity,") + kNotificationCallbackClass + ",)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("bridge ") + (c.bridge ? "yes" : "no") + ", activity " + (c.activity ? "yes" : "no"));
    AndroidBridges::Reset();
    shared = std::make_shared<FakeNotificationBridge::Shared>();
    // The factory copies the shared pointer when it is registered, so it has to be registered
    // again after shared is replaced, or the calls would land in the previous case's record.
    Install(c.bridge, c.activity);
    Engine engine;
    // Opened before Make, since the message is logged during creation.
    LogCapture log;
    NotificationController* n = Make(engine);
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged));
    }
    EXPECT_EQ(n->GetRewardData(), c.reward);
    n->ResetRewardData();
    if (c.bridge && c.activity) {
      EXPECT_EQ(n->GetRewardData(), "") << "a reward read and cleared is read again";
    }
    // Made in every case: without a bridge or an activity it has to pass quietly and leave no
    // record.
    n->SetCallbacks(n->MakeCallback([] {}));
    EXPECT_EQ(shared->calls, c.calls);
  }
}

TEST_F(NotificationControllerTest, AClaimCalledOnAnotherThreadRunsOnTheMainThreadInALaterFrame) {
  Install(true, true);
  // Held by pointers so that the test can end the run halfway and then use the callback again.
  auto engine = std::make_unique<Engine>();
  auto host = std::make_unique<HeadlessHost>(*engine);
  NotificationController* n = Make(*engine);
  // Atomic because a callback that ran directly would write it from the bridge's thread.
  std::atomic<int> runs{0};
  std::thread::id ranOn;
  n->SetCallbacks(n->MakeCallback([&] {
    ranOn = std::this_thread::get_id();
    ++runs;
  }));
  ASSERT_TRUE(shared->callback);
  std::thread bridgeThread([cb = shared->callback] { cb->Call("OnClickClaimReward", {}); });
  // After the join the call has returned in full, so a count of 0 means that the action was queued
  // for later and is not merely slow.
  bridgeThread.join();
  EXPECT_EQ(runs.load(), 0) << "the action ran on the bridge's thread";
  // One frame on this thread takes the queued action and runs it, which the thread id below
  // confirms.
  host->Step();
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());

  // The bridge keeps the callback past the run: a late claim is dropped, not run on a dead engine.
  AndroidObjectPtr kept = shared->callback;
  // The host was built on a reference to the engine, so it has to go first.
  host.reset();
  engine.reset();
  // The lambda holds its own copy of the pointer, so the callback object is still alive although
  // the engine and the controller are gone.
  std::thread late([kept] { kept->Call("OnClickClaimReward", {}); });
  late.join();
  EXPECT_EQ(runs.load(), 1);
}

}  // namespace
}  // namespace ws
