// The event bus: order, snapshot dispatch, scene-scoped and persistent listeners, identity of
// handlers, exact-type matching and the liveness of receivers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/EventManager.h"
#include "foundation/Events.h"

namespace ws {
namespace {

std::vector<std::string> gJournal;

class Listener : public Component {
 public:
  explicit Listener(std::string listenerName) : name(std::move(listenerName)) {}
  std::string name;
  std::function<void()> during;  // runs inside the handler, after it wrote its line
  void Handle(const OnGameStart&) {
    gJournal.push_back(name);
    if (during) during();
  }
  void HandleAgain(const OnGameStart&) { gJournal.push_back(name + "'"); }
  void HandleCoins(const OnCurrencyChange& e) {
    gJournal.push_back(name + ":" + std::to_string(e.amount) + "/" + std::to_string(e.total));
  }
};

// A receiver whose liveness the test controls, to stand for an object whose memory was reused.
struct FakeReceiver {
  AliveHandle token = std::make_shared<AliveToken>();
  const AliveHandle& Liveness() const { return token; }
  void Handle(const OnGameStart&) { gJournal.push_back("fake"); }
};

// A listener whose Listener part does not sit at the start of the object.
struct Extra {
  virtual ~Extra() = default;
  int padding = 0;
};
class OffsetListener : public Extra, public Listener {
 public:
  OffsetListener() : Listener("offset") {}
};

class OnGameStartVariant : public OnGameStart {};

void FreeHandler(const OnGameStart&) { gJournal.push_back("free"); }

class EventBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventManager::Instance().RemoveAllListeners();
    gJournal.clear();
  }
  void TearDown() override { EventManager::Instance().RemoveAllListeners(); }

  Listener* Make(const std::string& name) { return engine.CreateObject(name)->AddComponent<Listener>(name); }
  static EventDelegate<OnGameStart> H(Listener* l) { return {l, &Listener::Handle}; }
  // Raises OnGameStart and returns who ran, space-separated.
  std::string Raise(const IEventParameterBase& e = OnGameStart{}) {
    gJournal.clear();
    bus.TriggerEvent(e);
    std::string out;
    for (auto& j : gJournal) out += (out.empty() ? "" : " ") + j;
    return out;
  }

  Engine engine;
  EventManager& bus = EventManager::Instance();
};

TEST_F(EventBusTest, HandlersRunInRegistrationOrderAndOneAddedDuringDispatchRunsNextTime) {
  Listener* a = Make("a");
  Listener* b = Make("b");
  Listener* c = Make("c");
  bus.AddListener(H(a));
  bus.AddListener(H(b));
  b->during = [&] { bus.AddListener(H(c)); };
  EXPECT_EQ(Raise(), "a b");
  EXPECT_EQ(Raise(), "a b c");
}

TEST_F(EventBusTest, DuplicatesWithinAManagerAreIgnoredButSceneAndPersistentBothRun) {
  Listener* a = Make("a");
  Listener* b = Make("b");
  bus.AddListener(H(a));
  bus.AddListener(H(b));
  bus.AddListener(H(a));  // keeps its first place
  EXPECT_EQ(Raise(), "a b");

  bus.RemoveAllListeners();
  bus.AddListener(H(a), true);   // persistent first...
  bus.AddListener(H(b), false);  // ...but scene-scoped handlers run first
  bus.AddListener(H(a), false);
  EXPECT_EQ(Raise(), "b a a");
}

TEST_F(EventBusTest, PersistentHandlerAddedByASceneHandlerRunsInTheSameEvent) {
  Listener* a = Make("a");
  Listener* p = Make("p");
  a->during = [&] { bus.AddListener(H(p), true); };
  bus.AddListener(H(a));
  EXPECT_EQ(Raise(), "a p");
}

TEST_F(EventBusTest, SceneUnloadClearsSceneScopedListenersAndKeepsPersistentOnes) {
  Listener* s = Make("scene");
  Listener* p = Make("persistent");
  engine.DontDestroyOnLoad(&p->Object());
  bus.AddListener(H(s));
  bus.AddListener(H(p), true);
  // Receivers that outlive the load: only the unload can drop these scene-scoped handlers.
  bus.AddListener<OnGameStart>({p, &Listener::HandleAgain});
  bus.AddListener(EventDelegate<OnGameStart>(&FreeHandler));
  // A listener of the new scene registers in Awake, after the unload notification.
  engine.RegisterScene("Next", [](Engine& e) {
    struct Registrar : Listener {
      Registrar() : Listener("next") {}
      void Awake() override { EventManager::Instance().AddListener<OnGameStart>({this, &Listener::Handle}); }
    };
    e.CreateObject("next")->AddComponent<Registrar>();
  });
  engine.LoadScene("Next");
  EXPECT_EQ(Raise(), "next persistent");
}

TEST_F(EventBusTest, RemoveAllListenersClearsBothManagers) {
  bus.AddListener(H(Make("a")));
  bus.AddListener(H(Make("b")), true);
  bus.RemoveAllListeners();
  EXPECT_EQ(Raise(), "");
  EXPECT_EQ(bus.HandlerCount() + bus.Persistent().HandlerCount(), 0u);
}

TEST_F(EventBusTest, SeparatelyBuiltHandlersAreEqualByObjectAndOperation) {
  Listener* a = Make("a");
  Listener* b = Make("b");
  OffsetListener* m = engine.CreateObject("m")->AddComponent<OffsetListener>();
  Listener* mAsListener = m;
  ASSERT_NE(static_cast<void*>(m), static_cast<void*>(mAsListener));
  struct Case {
    EventDelegate<OnGameStart> x, y;
    bool equal;
  };
  std::vector<Case> cases = {
      {H(a), H(a), true},
      {{m, &Listener::Handle}, {mAsListener, &Listener::Handle}, true},
      {&FreeHandler, &FreeHandler, true},
      {H(a), H(b), false},
      {H(a), {a, &Listener::HandleAgain}, false},
      {H(a), &FreeHandler, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].x == cases[i].y, cases[i].equal) << "case " << i;
    if (cases[i].equal) {
      EXPECT_EQ(std::hash<EventDelegate<OnGameStart>>{}(cases[i].x), std::hash<EventDelegate<OnGameStart>>{}(cases[i].y))
          << "case " << i;
    }
  }
}

TEST_F(EventBusTest, RemovingWithAFreshlyBuiltEqualHandlerRemovesTheRegistration) {
  Listener* a = Make("a");
  Listener* b = Make("b");
  bus.AddListener(H(a));
  bus.AddListener(H(b), true);
  bus.RemoveListener(H(a));
  bus.RemoveListener(H(b));
  bus.RemoveListener(H(Make("never")));  // never registered: nothing happens
  EXPECT_FALSE(bus.IsListenerRegistered(H(a)));
  EXPECT_FALSE(bus.IsListenerRegistered(H(b)));
  EXPECT_EQ(Raise(), "");
}

TEST_F(EventBusTest, OnlyTheExactRunTimeTypeIsMatched) {
  Listener* base = Make("base");
  bus.AddListener(H(base));
  EXPECT_EQ(Raise(OnGameStartVariant{}), "");
  EXPECT_EQ(Raise(OnGameStart{}), "base");
  EXPECT_EQ(Raise(OnGameCompleted{}), "");
}

TEST_F(EventBusTest, EventFieldsReachTheHandler) {
  Listener* a = Make("a");
  bus.AddListener<OnCurrencyChange>({a, &Listener::HandleCoins});
  EXPECT_EQ(Raise(OnCurrencyChange(CurrencyType::Currency_Coin, 25, 125)), "a:25/125");
}

TEST_F(EventBusTest, HandlerRemovedDuringADispatchStillRunsInIt) {
  Listener* a = Make("a");
  Listener* b = Make("b");
  a->during = [&] { bus.RemoveListener(H(b)); };
  bus.AddListener(H(a));
  bus.AddListener(H(b));
  EXPECT_EQ(Raise(), "a b");
  EXPECT_EQ(Raise(), "a");
}

TEST_F(EventBusTest, DestroyedReceiversAreSkippedAndDroppedEvenMidDispatch) {
  Listener* a = Make("a");
  Listener* b = Make("b");
  Listener* c = Make("c");
  Listener* gone = Make("gone");
  a->during = [&] { engine.DestroyNow(&b->Object()); };
  bus.AddListener(H(a));
  bus.AddListener(H(b));
  bus.AddListener(H(gone), true);
  bus.AddListener(H(c));
  engine.Destroy(&gone->Object());
  engine.Step(1 / 60.0f);  // `gone` dies at the end of the frame, without unregistering
  EXPECT_EQ(Raise(), "a c");
  EXPECT_EQ(bus.HandlerCount(), 2u);
  EXPECT_EQ(bus.Persistent().HandlerCount(), 0u);
  EXPECT_FALSE(bus.IsListenerRegistered(H(b)));
}

// Receivers that die without unregistering, for an event nobody raises (a board restarted
// again and again): their handlers go as the next handler of that event comes, instead of
// piling up until it is raised.
TEST_F(EventBusTest, DeadHandlersOfAnEventNeverRaisedDoNotPileUp) {
  for (int board = 0; board < 20; ++board) {
    Listener* tile = Make("tile");
    bus.AddListener(H(tile));
    engine.DestroyNow(&tile->Object());
  }
  EXPECT_EQ(bus.HandlerCount(), 1u);
  EXPECT_EQ(Raise(), "");
  EXPECT_EQ(bus.HandlerCount(), 0u);
}

TEST_F(EventBusTest, DeadEntryDoesNotBlockANewReceiverAtTheSameAddress) {
  FakeReceiver r;
  EventDelegate<OnGameStart> h(&r, &FakeReceiver::Handle);
  bus.AddListener(h);
  r.token->alive = false;                  // the old object died without unregistering...
  r.token = std::make_shared<AliveToken>();  // ...and a new one now lives at its address
  bus.AddListener(EventDelegate<OnGameStart>(&r, &FakeReceiver::Handle));
  EXPECT_TRUE(bus.IsListenerRegistered(h));
  EXPECT_EQ(Raise(), "fake");
  EXPECT_EQ(bus.HandlerCount(), 1u);
}

TEST_F(EventBusTest, RaisingWithoutAnEventIsLoggedAndDispatchesNothing) {
  bus.AddListener(H(Make("a")));
  LogCapture log;
  bus.TriggerEvent(static_cast<const IEventParameterBase*>(nullptr));
  EXPECT_TRUE(gJournal.empty());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
  EXPECT_TRUE(log.Contains("TriggerEvent called without an event object"));
}

TEST_F(EventBusTest, RaisingWithoutListenersAndRemovingUnknownHandlersWriteNothing) {
  LogCapture log;
  bus.TriggerEvent(OnGameOver{});
  bus.RemoveListener(H(Make("a")));
  bus.SceneUnLoaded("Any");
  EXPECT_TRUE(log.Lines().empty());  // the diagnostic hook stays silent
}

}  // namespace
}  // namespace ws
