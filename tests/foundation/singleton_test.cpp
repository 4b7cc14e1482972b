// The four singleton bases, the persistent helpers and the main-thread dispatcher.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/Engine.h"
#include "foundation/EventManager.h"
#include "foundation/MainThreadDispatcher.h"
#include "foundation/Singleton.h"

namespace ws {
namespace {

// The tallies live outside the components because the losing copy is destroyed and could not be
// asked afterwards. The manager and its sidecar share `starts`, while `updates` counts the manager
// alone.
struct Counts {
  int awakeSteps = 0, starts = 0, updates = 0;
};
Counts gCounts;

class PersistentManager : public SingletonDontDestroyMono<PersistentManager> {
 public:
  int state = 0;
  void Awake() override {
    // The base call has to come first: it settles which copy holds the slot, and IsDuplicate is
    // read right after it. Returning early keeps the losing copy from doing its own creation
    // steps.
    SingletonDontDestroyMono::Awake();
    if (IsDuplicate()) return;
    ++gCounts.awakeSteps;
  }
  void Start() override { ++gCounts.starts; }
  void Update() override { ++gCounts.updates; }
};

// Rides on the manager's object: it must die with the losing copy and never start.
class Sidecar : public Component {
 public:
  void Start() override { ++gCounts.starts; }
};

class SceneThing : public SingletonMono<SceneThing> {};

class AutoThing : public SingletonDontDestroyMonoAuto<AutoThing> {};

class PlainThing : public Singleton<PlainThing> {
 public:
  int value = 0;
};

// Registered for both "A" and "B", so loading one after the other brings in a rival for the
// persistent manager.
void BuildManagerScene(Engine& e) {
  SceneObject* o = e.CreateObject("Manager");
  o->AddComponent<PersistentManager>();
  o->AddComponent<Sidecar>();
  o->AddChild("ManagerChild");
  e.CreateObject("Thing")->AddComponent<SceneThing>();
}

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventManager::Instance().RemoveAllListeners();
    // The tallies and the event manager are shared by the tests, so each test resets them; the
    // engine is a fixture member and is new each time.
    gCounts = {};
    engine.RegisterScene("A", BuildManagerScene);
    engine.RegisterScene("B", BuildManagerScene);
    engine.RegisterScene("Empty", [](Engine&) {});
  }
  void Frame() { engine.Step(1 / 60.0f); }
  Engine engine;
};

TEST_F(SingletonTest, PersistentManagerInTwoScenesLeavesTheFirstWithItsState) {
  engine.LoadScene("A");
  PersistentManager* first = PersistentManager::Instance();
  ASSERT_NE(first, nullptr);
  // A mark to recognise the first copy by: a replacement would show the initial 0.
  first->state = 7;
  Frame();
  engine.LoadScene("B");
  // With the frame in scene A this makes three, hence three updates. Had the second manager lived
  // on, its two frames would have made five.
  Frame();
  Frame();

  EXPECT_EQ(PersistentManager::Instance(), first);
  EXPECT_EQ(first->state, 7);
  EXPECT_TRUE(first->Object().IsPersistent());
  EXPECT_EQ(engine.FindObjectsOfType<PersistentManager>().size(), 1u);
  EXPECT_EQ(engine.FindObjectsOfType<Sidecar>().size(), 1u);  // the loser's whole object went
  // The loser skipped its own creation steps and never started or updated.
  EXPECT_EQ(gCounts.awakeSteps, 1);
  EXPECT_EQ(gCounts.starts, 2);   // the winner and its sidecar, once each
  EXPECT_EQ(gCounts.updates, 3);  // the winner alone, one per frame
}

TEST_F(SingletonTest, EarlyInstanceAccessFindingThisVeryComponentStillRegistersIt) {
  engine.RegisterScene("Early", [](Engine& e) {
    e.CreateObject("Manager")->AddComponent<PersistentManager>();
    ASSERT_NE(PersistentManager::Instance(), nullptr);  // found before its Awake ran
  });
  engine.LoadScene("Early");
  PersistentManager* m = PersistentManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->Object().IsPersistent());
  // The lookup may fill the slot before Awake runs. If Awake then took a filled slot for a rival,
  // the component would count itself a duplicate and this would be 0.
  EXPECT_EQ(gCounts.awakeSteps, 1);
}

TEST_F(SingletonTest, DestroyingTheWinnerEmptiesTheSlotAndALaterCopyWins) {
  engine.LoadScene("A");
  PersistentManager* first = PersistentManager::Instance();
  engine.DestroyNow(&first->Object());
  // Checked before another scene is loaded, so the slot must read empty by itself and not hand out
  // a pointer to the destroyed component.
  EXPECT_EQ(PersistentManager::Instance(), nullptr);
  engine.LoadScene("B");
  PersistentManager* second = PersistentManager::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->Object().IsPersistent());
  // One for each manager: the second met no living rival, so it went through its creation steps
  // too.
  EXPECT_EQ(gCounts.awakeSteps, 2);
}

TEST_F(SingletonTest, SceneSingletonIsSearchedAgainAfterASceneLoad) {
  engine.LoadScene("A");
  // Held as a Ref because the component dies with scene A; the Ref then tests false, where a raw
  // pointer would dangle.
  Ref<SceneThing> inA(SceneThing::Instance());
  ASSERT_TRUE(inA);
  engine.LoadScene("B");
  EXPECT_FALSE(inA);
  SceneThing* inB = SceneThing::Instance();
  ASSERT_NE(inB, nullptr);
  // A new component may be given the address of a dead one, so the Ref is asked instead of
  // comparing raw pointers.
  EXPECT_FALSE(inA.Is(inB));
  EXPECT_EQ(inB->Object().GetScene(), &engine.ActiveScene());
}

TEST_F(SingletonTest, NoComponentMeansEmptyAndNothingIsCreated) {
  engine.LoadScene("Empty");
  // Taken before the lookups, to show that a failed search for either kind of singleton adds no
  // object.
  size_t before = engine.ObjectCount();
  EXPECT_EQ(SceneThing::Instance(), nullptr);
  EXPECT_EQ(PersistentManager::Instance(), nullptr);
  EXPECT_EQ(engine.ObjectCount(), before);
}

TEST_F(SingletonTest, SlotFromAnEarlierEngineReadsEmpty) {
  {
    // The inner engine is the current one while it lives, so the lookup fills the slot from it.
    // Once it is gone, the slot must not return its dead component.
    Engine other;
    other.CreateObject("Thing")->AddComponent<SceneThing>();
    ASSERT_NE(SceneThing::Instance(), nullptr);
  }
  EXPECT_EQ(SceneThing::Instance(), nullptr);  // `engine` is current again and holds none
}

TEST_F(SingletonTest, AutoSingletonCreatesOneObjectNamedAfterItsTypeAndKeepsIt) {
  size_t before = engine.ObjectCount();
  AutoThing* a = AutoThing::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(engine.ObjectCount(), before + 1);
  EXPECT_EQ(a->Object().Name(), "AutoThing");
  EXPECT_TRUE(a->Object().IsPersistent());
  EXPECT_EQ(AutoThing::Instance(), a);
  // Neither load may destroy the object or lead to a second one, though nothing in these scenes
  // mentions it.
  engine.LoadScene("A");
  engine.LoadScene("Empty");
  EXPECT_EQ(AutoThing::Instance(), a);
  EXPECT_EQ(engine.FindObjectsOfType<AutoThing>().size(), 1u);
}

TEST_F(SingletonTest, PlainSingletonKeepsItsFieldsAcrossSceneLoads) {
  // The instance does not belong to any engine, so it is reset here to start from a known state.
  PlainThing::ResetInstanceForTests();
  PlainThing::Instance().value = 42;
  engine.LoadScene("A");
  engine.LoadScene("B");
  EXPECT_EQ(PlainThing::Instance().value, 42);
  EXPECT_EQ(&PlainThing::Instance(), &PlainThing::Instance());
}

TEST_F(SingletonTest, DontDestroyOnLoadObjectSurvivesAndAccumulatesCopies) {
  engine.RegisterScene("Keeper", [](Engine& e) { e.CreateObject("Keeper")->AddComponent<DontDestroyOnLoadObject>(); });
  engine.LoadScene("Keeper");
  // Each load of "Keeper" leaves one persistent object and "Empty" adds none, so two remain.
  // Unlike the singleton bases, this component does not remove later copies.
  engine.LoadScene("Keeper");
  engine.LoadScene("Empty");
  auto keepers = engine.FindObjectsOfType<DontDestroyOnLoadObject>();
  ASSERT_EQ(keepers.size(), 2u);
  for (auto* k : keepers) EXPECT_TRUE(k->Object().IsPersistent());
}

TEST_F(SingletonTest, FpsLimitSetsSixtyOnItsFirstFrame) {
  // Starts from a value other than 60 so the change can be seen; adding the component alone still
  // leaves 30.
  engine.SetTargetFrameRate(30);
  engine.CreateObject("Limiter")->AddComponent<FPSLimit>();
  EXPECT_EQ(engine.Time().targetFrameRate, 30);
  Frame();
  EXPECT_EQ(engine.Time().targetFrameRate, 60);
}

TEST_F(SingletonTest, DispatcherRunsActionsFromOtherThreadsOnTheMainThreadInALaterFrame) {
  // Fetched on the main thread before the workers start, so they only ever call Enqueue.
  MainThreadDispatcher* dispatcher = MainThreadDispatcher::Instance();
  ASSERT_NE(dispatcher, nullptr);
  const std::thread::id mainThread = std::this_thread::get_id();
  // Atomic so that the test stays well defined even if an action were to run on a worker.
  std::atomic<int> ran{0};
  std::atomic<bool> onMain{true};
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i)
    workers.emplace_back([&] {
      for (int j = 0; j < 25; ++j)
        dispatcher->Enqueue([&] {
          // The action uses only locals of the test body, which outlive the frame that runs it.
          // Capturing `j` by reference would dangle, since the worker's loop is over by then.
          if (std::this_thread::get_id() != mainThread) onMain = false;
          ++ran;
        });
    });
  // After the joins all 4 x 25 = 100 actions are queued, so a single frame is enough to run them.
  for (auto& w : workers) w.join();
  EXPECT_EQ(ran.load(), 0);  // nothing runs until the engine drains its queue
  Frame();
  EXPECT_EQ(ran.load(), 100);
  EXPECT_TRUE(onMain.load());
}

}  // namespace
}  // namespace ws
