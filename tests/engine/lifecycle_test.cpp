// Lifecycle order, frame order, destruction and Ref liveness.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace ws {
namespace {

// Checks an engine's lifecycle by turning every hook into text and comparing the resulting
// sequence. The fixture points a file-wide journal pointer at its own vector, Probe components
// append "tag.hook" entries through Note, and a test drives the engine, mostly with Step, then
// compares Joined() with the expected string. Tests that care about a single phase clear the
// journal first. Others skip the journal and compare frame numbers, Ref liveness, scene names or
// positions.
std::vector<std::string>* gJournal = nullptr;
void Note(const std::string& s) {
  if (gJournal) gJournal->push_back(s);
}

class Probe : public Component {
 public:
  explicit Probe(std::string tag) : tag_(std::move(tag)) {}
  std::function<void(Probe&)> onAwake, onStart, onUpdate;
  // The note is written before the callback runs, so whatever the callback triggers appears after
  // this hook in the journal.
  void Awake() override { Note(tag_ + ".awake"); if (onAwake) onAwake(*this); }
  void OnEnable() override { Note(tag_ + ".enable"); }
  void Start() override { Note(tag_ + ".start"); if (onStart) onStart(*this); }
  void Update() override { Note(tag_ + ".update"); if (onUpdate) onUpdate(*this); }
  void OnDisable() override { Note(tag_ + ".disable"); }
  void OnDestroy() override { Note(tag_ + ".destroy"); }
  std::string tag_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  // The pointer is reset in TearDown, before the fixture's members are destroyed. The journal is
  // declared after the engine and so dies first; a hook fired by the engine's destruction then
  // finds null in Note instead of a dead vector.
  void SetUp() override { gJournal = &journal; }
  void TearDown() override { gJournal = nullptr; }
  std::string Joined() const {
    std::string s;
    for (auto& j : journal) s += (s.empty() ? "" : " ") + j;
    return s;
  }
  Engine engine;
  std::vector<std::string> journal;
};

TEST_F(LifecycleTest, HooksRunInDocumentedOrderAcrossFrames) {
  SceneObject* o = engine.CreateObject("a");
  o->AddComponent<Probe>("a");
  // Awake and OnEnable run inside AddComponent when the object is active; Start waits for the
  // first Step.
  EXPECT_EQ(Joined(), "a.awake a.enable");
  engine.Step(1 / 60.0f);
  engine.Step(1 / 60.0f);
  o->SetActive(false);
  o->SetActive(true);
  engine.DestroyNow(o);
  // Switching the object off and on repeats only disable and enable. Awake and Start stay once per
  // component, and destroying an enabled one disables it first.
  EXPECT_EQ(Joined(), "a.awake a.enable a.start a.update a.update a.disable a.enable a.disable a.destroy");
}

TEST_F(LifecycleTest, DetachedTreeWakesParentFirstWhenAttached) {
  auto root = engine.CreateDetached("p");
  root->AddComponent<Probe>("p");
  root->AddChild("c")->AddComponent<Probe>("c");
  EXPECT_TRUE(journal.empty());  // nothing wakes while the tree is being built
  engine.Attach(std::move(root));
  EXPECT_EQ(Joined(), "p.awake p.enable c.awake c.enable");
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationAndDisabledComponentStillWakes) {
  SceneObject* o = engine.CreateObject("a");
  o->SetActive(false);
  // The object is already inactive here, so the component is added without waking.
  auto* p = o->AddComponent<Probe>("a");
  EXPECT_TRUE(journal.empty());
  p->SetEnabled(false);
  o->SetActive(true);
  // Activation wakes the component even though it is disabled; only OnEnable is held back.
  EXPECT_EQ(Joined(), "a.awake");
  engine.Step(0.016f);
  EXPECT_EQ(Joined(), "a.awake");  // disabled: no start, no update
  p->SetEnabled(true);
  engine.Step(0.016f);
  EXPECT_EQ(Joined(), "a.awake a.enable a.start a.update");
}

TEST_F(LifecycleTest, ObjectMadeDuringUpdateStartsNextFrame) {
  SceneObject* spawner = engine.CreateObject("s");
  auto* s = spawner->AddComponent<Probe>("s");
  // The spawner updates in the second frame too, so this flag keeps it from making another "n".
  bool made = false;
  s->onUpdate = [&](Probe&) {
    if (made) return;
    made = true;
    engine.CreateObject("n")->AddComponent<Probe>("n");
  };
  engine.Step(0.016f);
  EXPECT_EQ(Joined(), "s.awake s.enable s.start s.update n.awake n.enable");
  journal.clear();
  engine.Step(0.016f);
  // The pending start of "n" runs ahead of all updates, even that of the older "s".
  EXPECT_EQ(Joined(), "n.start s.update n.update");
}

// Where in the frame an object is made decides when it starts: before the updates (or by
// another Start) it starts and updates in that frame, so it is never drawn unstarted; from the
// updates on, or between frames, in the next frame. Either way Start precedes the first Update.
Routine CallAfterAFrame(std::function<void()> f) {
  // The callback is a by-value parameter, so it is kept in the coroutine frame across this
  // suspension. A reference to the caller's temporary would dangle by the time it is called.
  co_await NextFrame();
  f();
}

TEST_F(LifecycleTest, StartFrameDependsOnWhereInTheFrameTheObjectWasMade) {
  struct Made : Component {
    // -1 means "not yet", which also lets Update record only its first frame.
    long long startedIn = -1, firstUpdateIn = -1;
    void Start() override { startedIn = Engine::Current().FrameNumber(); }
    void Update() override {
      if (firstUpdateIn < 0) firstUpdateIn = Engine::Current().FrameNumber();
    }
  };
  using Make = std::function<void()>;
  struct Case {
    const char* where;
    std::function<void(Engine&, Make)> arrange;
    long long framesLater;  // from the frame it was made in to the frame it starts in
  };
  const Case cases[] = {
      {"between frames", [](Engine&, Make make) { make(); }, 1},
      {"work queue, step 2", [](Engine& e, Make make) { e.Work().Post(make); }, 0},
      {"another Start, step 4",
       [](Engine& e, Make make) { e.CreateObject("s")->AddComponent<Probe>("s")->onStart = [make](Probe&) { make(); }; },
       0},
      {"Update, step 5",
       [](Engine& e, Make make) {
         // The flag lives inside the stored mutable lambda, so it persists between frames and the
         // object is made once.
         e.CreateObject("s")->AddComponent<Probe>("s")->onUpdate = [make, done = false](Probe&) mutable {
           if (!done) make();
           done = true;
         };
       },
       1},
      {"routine, step 6",
       [](Engine& e, Make make) { e.CreateObject("s")->AddComponent<Probe>("s")->StartRoutine(CallAfterAFrame(make)); },
       1},
      {"tween callback, step 7", [](Engine&, Make make) { Tweens::Delay(0, make); }, 1},
      {"end of frame, step 10", [](Engine& e, Make make) { e.AtEndOfFrame(make); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Engine e;
    Made* made = nullptr;
    long long madeIn = -1;
    c.arrange(e, [&] {
      madeIn = e.FrameNumber();
      made = e.CreateObject("made")->AddComponent<Made>();
    });
    // The routine case needs the room: it waits a frame before making the object, which then
    // starts a frame later still.
    for (int i = 0; i < 4; ++i) e.Step(1 / 60.0f);
    ASSERT_NE(made, nullptr);
    // For example, an object made in frame n with framesLater 1 must have startedIn n + 1.
    EXPECT_EQ(made->startedIn - madeIn, c.framesLater);
    EXPECT_EQ(made->firstUpdateIn, made->startedIn);
  }
}

TEST_F(LifecycleTest, DestroyAtEndOfFrameStillUpdatesThisFrameDestroyNowDoesNot) {
  auto* a = engine.CreateObject("a");
  auto* pa = a->AddComponent<Probe>("a");
  auto* b = engine.CreateObject("b");
  b->AddComponent<Probe>("b");
  // Gets both starts out of the way, so the cleared journal will hold only updates and
  // destruction.
  engine.Step(0.016f);
  journal.clear();
  Ref<SceneObject> ra(a), rb(b);
  pa->onUpdate = [&](Probe&) {
    engine.Destroy(a);    // at the end of this frame
    engine.DestroyNow(b); // at once: b's update of this frame must not run
  };
  engine.Step(0.016f);
  // "a" was created first and updates first, so "b" is gone before its turn. "a" itself goes only
  // at frame end, which also means this callback runs just once.
  EXPECT_EQ(Joined(), "a.update b.disable b.destroy a.disable a.destroy");
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
}

TEST_F(LifecycleTest, RefReadsDeadAfterBothKindsOfDestroyAndParentTakesChildren) {
  auto* p = engine.CreateObject("p");
  auto* c = p->AddChild("c");
  auto* comp = c->AddComponent<Probe>("c");
  Ref<SceneObject> rp(p), rc(c);
  Ref<Probe> rcomp(comp);
  EXPECT_TRUE(rc && rcomp);
  // Only the parent is named, yet the child and the child's component must die with it.
  engine.Destroy(p);
  EXPECT_TRUE(rc);  // deferred: still alive until the frame ends
  engine.Step(0.016f);
  EXPECT_FALSE(rp);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rcomp);
  EXPECT_EQ(rcomp.Get(), nullptr);

  auto* lone = engine.CreateObject("lone")->AddComponent<Probe>("lone");
  Ref<Probe> rl(lone);
  engine.DestroyNow(lone);  // just the component
  EXPECT_FALSE(rl);
}

TEST_F(LifecycleTest, ComponentThatDestroysItsOwnObjectInAwakeFinishesSafely) {
  // The rest of the Awake still runs on valid memory; no later hook runs.
  SceneObject* o = engine.CreateObject("dup");
  // Built by hand because AddComponent would run Awake before returning, too late to set onAwake.
  // AttachComponent receives ownership through the unique_ptr.
  auto* p = new Probe("dup");
  bool ranAfter = false;
  p->onAwake = [&](Probe& self) {
    engine.DestroyNow(&self.Object());
    ranAfter = self.tag_ == "dup";  // reads its own fields after the destroy
  };
  o->AttachComponent(std::unique_ptr<Component>(p));
  engine.Step(0.016f);
  EXPECT_TRUE(ranAfter);
  // OnEnable was never reached, so there is no disable entry before destroy.
  EXPECT_EQ(Joined(), "dup.awake dup.destroy");
}

TEST_F(LifecycleTest, FrameOrderWorkQueueStartUpdateRoutineTweenEndOfFrame) {
  struct Order : Component {
    void Start() override {
      Note("start");
      StartRoutine(Run());
      Tweens::Value(0, 1, 1, [](float) { Note("tween"); }, Liveness());
      Engine::Current().AtEndOfFrame([] { Note("endOfFrame"); });
    }
    void Update() override { Note("update"); }
    Routine Run() {
      co_await NextFrame();
      Note("routine");
    }
  };
  engine.CreateObject("o")->AddComponent<Order>();
  engine.Work().Post([] { Note("work"); });
  engine.Step(0.016f);
  // The work item runs before Start although it was posted after the object was made. "routine" is
  // absent because Run suspends before its note.
  EXPECT_EQ(Joined(), "work start update tween endOfFrame");
  journal.clear();
  engine.Step(0.016f);
  // The work item and the end-of-frame callback ran once and are gone, while the tween keeps
  // ticking.
  EXPECT_EQ(Joined(), "update routine tween");
}

TEST_F(LifecycleTest, SurvivorsAndSceneUnloadedComesBetweenScenes) {
  // Registration is static rather than tied to this engine, so the id is kept to remove the
  // listener at the end.
  int id = Engine::AddSceneUnloadedListener([&](const std::string& name) { Note("unloaded " + name); });
  engine.RegisterScene("A", [](Engine& e) {
    e.CreateObject("keeper")->AddComponent<Probe>("keeper");
    e.CreateObject("a")->AddComponent<Probe>("a");
  });
  engine.RegisterScene("B", [](Engine& e) { e.CreateObject("b")->AddComponent<Probe>("b"); });
  engine.LoadScene("A");
  engine.DontDestroyOnLoad(engine.FindObject("keeper"));
  journal.clear();
  engine.LoadScene("B");
  // "keeper" leaves no entries: it is neither disabled nor destroyed by the load.
  EXPECT_EQ(Joined(), "a.disable a.destroy unloaded A b.awake b.enable");
  EXPECT_NE(engine.FindObject("keeper"), nullptr);
  EXPECT_EQ(engine.FindObject("a"), nullptr);
  EXPECT_EQ(engine.ActiveSceneName(), "B");
  Engine::RemoveSceneUnloadedListener(id);
}

TEST_F(LifecycleTest, SceneLoadRequestedDuringFrameHappensAtFrameEnd) {
  engine.RegisterScene("A", [](Engine& e) {
    auto* p = e.CreateObject("a")->AddComponent<Probe>("a");
    p->onUpdate = [&e](Probe&) { e.LoadScene("B"); };
  });
  engine.RegisterScene("B", [](Engine& e) { e.CreateObject("b"); });
  engine.LoadScene("A");
  engine.Step(0.016f);
  EXPECT_EQ(engine.ActiveSceneName(), "B");
  // Scene B has no Probe, so the last entry must come from the removal of "a".
  EXPECT_EQ(journal.back(), "a.destroy");
}

TEST_F(LifecycleTest, AsyncLoadWaitsForActivation) {
  engine.RegisterScene("B", [](Engine& e) { e.CreateObject("b"); });
  auto op = engine.LoadSceneAsync("B");
  op->allowSceneActivation = false;
  for (int i = 0; i < 5; ++i) engine.Step(0.016f);
  EXPECT_FALSE(op->isDone);
  // While activation is withheld, progress holds at 0.9 however many frames pass.
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  op->allowSceneActivation = true;
  engine.Step(0.016f);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(engine.ActiveSceneName(), "B");
}

TEST_F(LifecycleTest, TemplatesAreFoundByRootComponentType) {
  struct PopupThing : Component {};
  // Registered without a component type, so the lookup by type has to pass over it.
  engine.RegisterTemplate("Other", [](SceneObject&) {});
  engine.RegisterTemplate("Thing", [](SceneObject& root) { root.AddComponent<PopupThing>(); },
                          std::type_index(typeid(PopupThing)));
  auto name = engine.FindTemplateFor<PopupThing>();
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, "Thing");
  SceneObject* made = engine.Instantiate(*name);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->GetComponent<PopupThing>(), nullptr);
  EXPECT_EQ(engine.Instantiate("Missing"), nullptr);
}

TEST_F(LifecycleTest, WorldTransformsComposeThroughParents) {
  auto* p = engine.CreateObject("p");
  p->SetLocalPosition({2, 0, 0});
  p->SetLocalRotation(90);
  p->SetLocalScale(2);
  auto* c = p->AddChild("c");
  c->SetLocalPosition({1, 0, 0});
  Vec3 w = c->Position();
  // The child's (1, 0) is scaled by 2 to (2, 0), rotated by 90 degrees to (0, 2), then moved by
  // the parent's (2, 0) to (2, 2).
  EXPECT_NEAR(w.x, 2, 1e-5);
  EXPECT_NEAR(w.y, 2, 1e-5);
  // Passing true keeps the world placement, so the parent's 90 degrees must move into the child's
  // own local rotation.
  c->SetParent(nullptr, true);
  EXPECT_NEAR(c->Position().x, 2, 1e-5);
  EXPECT_NEAR(c->Position().y, 2, 1e-5);
  EXPECT_NEAR(c->LocalRotation(), 90, 1e-4);
}

}  // namespace
}  // namespace ws
