// Enumeration broadcasts: duplicates, last-occurrence removal, snapshot raises, dead receivers,
// concurrent subscription, and the do-nothing listener.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "foundation/AntiMissingListener.h"
#include "foundation/EventManager.h"
#include "foundation/GenericDelegate.h"
#include "foundation/PlayStates.h"

namespace ws {
namespace {

// Checks the static listener list that GenericDelegate keeps for one enum type. Subscribers and a
// free function write to one journal, and Raise turns a single broadcast into a space-joined
// string, so one comparison shows who ran, in what order and with which value. The list outlives a
// test, so the fixture clears it on both sides. The last test leaves the Probe list and looks at
// two lists that AntiMissingListener joins.
enum class Probe { Zero, One, Two };
using Broadcast = GenericDelegate<Probe>;

std::vector<std::string> gJournal;

class Subscriber : public Component {
 public:
  explicit Subscriber(std::string subscriberName) : name(std::move(subscriberName)) {}
  std::string name;
  std::function<void()> during;
  // The entry is the name plus the number of the value, so "a" given Probe::Two writes "a2". It is
  // written before the hook runs, so a hook that changes the list or destroys objects cannot hide
  // the call that started it.
  void On(Probe value) {
    gJournal.push_back(name + std::to_string(static_cast<int>(value)));
    if (during) during();
  }
};

void Counted(Probe) { gJournal.push_back("free"); }

class GenericDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventManager::Instance().RemoveAllListeners();
    Broadcast::TheEvent().Clear();
    gJournal.clear();
  }
  void TearDown() override { Broadcast::TheEvent().Clear(); }
  Subscriber* Make(const std::string& name) { return engine.CreateObject(name)->AddComponent<Subscriber>(name); }
  // A delegate built anew for the same subscriber must equal the one added earlier, as the tests
  // remove entries with a fresh D(a).
  static Broadcast::TheDelegate D(Subscriber* s) { return {s, &Subscriber::On}; }
  std::string Raise(Probe v = Probe::One) {
    gJournal.clear();
    Broadcast::TriggerEvent(v);
    std::string out;
    for (auto& j : gJournal) out += (out.empty() ? "" : " ") + j;
    return out;
  }
  // Destroyed after TearDown has run, so the list is emptied while the subscribers still exist.
  Engine engine;
};

TEST_F(GenericDelegateTest, EmptyListRaisesNothing) {
  EXPECT_EQ(Raise(), "");
  Broadcast::TheEvent().Remove(&Counted);  // removing from an empty list changes nothing
  EXPECT_EQ(Broadcast::TheEvent().Count(), 0u);
}

TEST_F(GenericDelegateTest, SubscriberAddedTwiceRunsTwiceAndOneRemovalLeavesOne) {
  Subscriber* a = Make("a");
  Broadcast::TheEvent().Add(D(a));
  Broadcast::TheEvent().Add(D(a));
  EXPECT_EQ(Raise(Probe::Two), "a2 a2");
  Broadcast::TheEvent().Remove(D(a));
  EXPECT_EQ(Raise(Probe::Two), "a2");
  // A live subscriber with the same method that was never added: the match must look at the target
  // too, or this would take a's last entry.
  Broadcast::TheEvent().Remove(D(Make("stranger")));
  EXPECT_EQ(Raise(Probe::Two), "a2");
}

TEST_F(GenericDelegateTest, RemovalTakesTheLastOccurrence) {
  Subscriber* a = Make("a");
  Subscriber* b = Make("b");
  Broadcast::TheEvent().Add(D(a));
  Broadcast::TheEvent().Add(D(b));
  Broadcast::TheEvent().Add(D(a));
  // The list is a, b, a. Dropping the first a would give "b0 a0"; dropping the last gives "a0 b0".
  Broadcast::TheEvent().Remove(D(a));
  EXPECT_EQ(Raise(Probe::Zero), "a0 b0");
}

TEST_F(GenericDelegateTest, RaiseUsesTheListAsItStoodWhenItBegan) {
  Subscriber* a = Make("a");
  Subscriber* b = Make("b");
  Subscriber* c = Make("c");
  a->during = [&] {
    Broadcast::TheEvent().Add(D(c));
    Broadcast::TheEvent().Remove(D(b));
  };
  Broadcast::TheEvent().Add(D(a));
  Broadcast::TheEvent().Add(D(b));
  EXPECT_EQ(Raise(), "a1 b1");
  // Without this the next raise would add c once more.
  a->during = nullptr;
  EXPECT_EQ(Raise(), "a1 c1");
}

TEST_F(GenericDelegateTest, DestroyedSubscribersAreSkippedAndDropped) {
  Subscriber* a = Make("a");
  Subscriber* b = Make("b");
  // b dies while a is being called, when the raise has already begun with b in its list, so
  // liveness has to be checked just before each call.
  a->during = [&] { engine.DestroyNow(&b->Object()); };
  Broadcast::TheEvent().Add(D(a));
  Broadcast::TheEvent().Add(D(b));
  Broadcast::TheEvent().Add(&Counted);
  EXPECT_EQ(Raise(), "a1 free");
  EXPECT_EQ(Broadcast::TheEvent().Count(), 2u);
}

TEST_F(GenericDelegateTest, ConcurrentSubscribersAreNeverLost) {
  constexpr int kThreads = 8, kEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([] {
      // A thread removes only after its own adds, so every removal finds an entry. 8 threads add
      // 500 and remove 250 each, which leaves 2000.
      for (int i = 0; i < kEach; ++i) Broadcast::TheEvent().Add(&Counted);
      for (int i = 0; i < kEach / 2; ++i) Broadcast::TheEvent().Remove(&Counted);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Broadcast::TheEvent().Count(), static_cast<size_t>(kThreads * kEach / 2));
  // The journal has no lock; raising after the joins keeps it on this thread alone.
  Raise();
  EXPECT_EQ(gJournal.size(), static_cast<size_t>(kThreads * kEach / 2));
}

TEST_F(GenericDelegateTest, AntiMissingListenerHoldsBothListsWhileItExists) {
  auto& pie = GenericDelegate<ThePieState::PIESTATE>::TheEvent();
  auto& menu = GenericDelegate<MenuGamePlayState::MENU_STATE>::TheEvent();
  // The fixture does not clear these two lists, so the test compares with the counts it found.
  size_t pieBefore = pie.Count(), menuBefore = menu.Count();
  SceneObject* o = engine.CreateObject("anti");
  o->AddComponent<AntiMissingListener>();
  engine.Step(1 / 60.0f);  // subscribes on start
  EXPECT_EQ(pie.Count(), pieBefore + 1);
  EXPECT_EQ(menu.Count(), menuBefore + 1);
  GenericDelegate<ThePieState::PIESTATE>::TriggerEvent(ThePieState::PIESTATE::BLOCKING);
  engine.DestroyNow(o);
  EXPECT_EQ(pie.Count(), pieBefore);
  EXPECT_EQ(menu.Count(), menuBefore);
}

}  // namespace
}  // namespace ws
