// Identities: a Ref names the object it was made for, not an address; trigger reports go in
// creation order whatever the allocator does; and the state hash sees what a run changed and
// nothing else.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Engine.h"

namespace ws {
namespace {

struct Probe : Component {
  float charge = 0;
  void HashState(StateHasher& hash) const override { hash.AddFloat(charge); }
};

// One buffer, two lives: the second object is built exactly where the first one died, as the
// allocator does with a freed block of the same size, without relying on it doing so.
template <typename T>
struct Reused {
  alignas(T) unsigned char bytes[sizeof(T)];
  template <typename... Args>
  T* Make(Args&&... args) {
    return new (bytes) T(std::forward<Args>(args)...);
  }
};

TEST(HandlesTest, ARefToADeadObjectNeverMatchesANewObjectAtItsAddress) {
  Reused<SceneObject> slot;
  SceneObject* old = slot.Make("old");
  Ref<SceneObject> stale(old), staleCopy(old);
  old->~SceneObject();
  SceneObject* fresh = slot.Make("fresh");
  Ref<SceneObject> now(fresh);
  ASSERT_EQ(static_cast<void*>(old), static_cast<void*>(fresh));  // same address, by construction
  EXPECT_FALSE(stale);
  EXPECT_TRUE(now);
  EXPECT_NE(stale, now);
  EXPECT_FALSE(stale.Is(fresh));
  EXPECT_TRUE(now.Is(fresh));
  EXPECT_EQ(stale, staleCopy);  // identity outlives the target
  EXPECT_LT(stale, now);        // the older object orders first
  EXPECT_NE(old->InstanceId(), ObjectId{});
  fresh->~SceneObject();

  // Components likewise, and through a base-class Ref.
  Reused<Probe> cslot;
  Probe* first = cslot.Make();
  Ref<Component> staleComponent(first);
  first->~Probe();
  Probe* second = cslot.Make();
  EXPECT_NE(staleComponent, Ref<Component>(second));
  EXPECT_FALSE(staleComponent.Is(second));
  EXPECT_EQ(Ref<Component>(second), Ref<Probe>(second));
  second->~Probe();
}

TEST(HandlesTest, RefsOrderAndHashByCreationNotByAddress) {
  Engine engine;
  std::vector<SceneObject*> made;
  for (int i = 0; i < 32; ++i) made.push_back(engine.CreateObject("o" + std::to_string(i)));
  std::set<Ref<SceneObject>> ordered;
  std::unordered_set<Ref<SceneObject>> unordered;
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    ordered.insert(*it);
    unordered.insert(*it);
  }
  std::vector<SceneObject*> walked;
  for (const auto& r : ordered) walked.push_back(r.Get());
  EXPECT_EQ(walked, made);
  for (SceneObject* o : made) EXPECT_EQ(unordered.count(Ref<SceneObject>(o)), 1u);
  EXPECT_EQ(Ref<SceneObject>(), Ref<SceneObject>(nullptr));
  EXPECT_LT(Ref<SceneObject>(), Ref<SceneObject>(made.front()));
}

// Each report as "hearer<-other", in the order they were made.
struct Listener : Component {
  std::vector<std::string>* log = nullptr;
  void OnTriggerBegin(TriggerVolume& mine, TriggerVolume& other) override {
    log->push_back("+" + mine.Object().Name() + "<-" + other.Object().Name());
  }
  void OnTriggerEnd(TriggerVolume& mine, TriggerVolume& other) override {
    log->push_back("-" + mine.Object().Name() + "<-" + other.Object().Name());
  }
};

TEST(HandlesTest, TriggerReportsGoInCreationOrderWhateverTheAddressesAndRegistrationOrder) {
  std::vector<std::string> log;  // outlives the engine, whose teardown still reports ends
  Engine engine;
  // Scramble the free lists so the volumes below get addresses out of creation order.
  std::vector<SceneObject*> filler;
  for (int i = 0; i < 24; ++i) filler.push_back(engine.CreateObject("filler"));
  for (int i : {5, 17, 2, 23, 11, 0, 20, 8, 14, 3})
    engine.DestroyNow(filler[static_cast<size_t>(i)]);
  engine.Step(1 / 60.0f);  // frees them

  std::vector<SceneObject*> v;
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    SceneObject* o = engine.CreateObject(name);
    o->AddComponent<TriggerVolume>()->radius = 0.5f;
    o->AddComponent<Listener>()->log = &log;
    v.push_back(o);
  }
  // Swap-removes reorder the engine's volume list: c and a register again, last.
  for (int i : {2, 0}) {
    v[static_cast<size_t>(i)]->SetActive(false);
    v[static_cast<size_t>(i)]->SetActive(true);
  }
  log.clear();
  Physics::Refresh();
  std::vector<std::string> expected;
  const char* names[] = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j) {
      expected.push_back(std::string("+") + names[i] + "<-" + names[j]);
      expected.push_back(std::string("+") + names[j] + "<-" + names[i]);
    }
  EXPECT_EQ(log, expected);
  auto* bVolume = v[1]->GetComponent<TriggerVolume>();
  std::vector<std::string> partners;
  for (TriggerVolume* p : bVolume->Overlaps()) partners.push_back(p->Object().Name());
  EXPECT_EQ(partners, (std::vector<std::string>{"a", "c", "d", "e"}));

  // Moving b and d away ends their pairs, in the same order; a volume that goes away ends its
  // pairs oldest partner first.
  log.clear();
  v[1]->SetLocalPosition({10, 0, 0});
  v[3]->SetLocalPosition({-10, 0, 0});
  Physics::Refresh();
  EXPECT_EQ(log, (std::vector<std::string>{"-a<-b", "-b<-a", "-a<-d", "-d<-a", "-b<-c", "-c<-b", "-b<-d", "-d<-b",
                                           "-b<-e", "-e<-b",
                                           "-c<-d", "-d<-c", "-d<-e", "-e<-d"}));
  log.clear();
  engine.DestroyNow(v[2]);
  EXPECT_EQ(log, (std::vector<std::string>{"-a<-c", "-e<-c"}));
}

// A small scene whose every part a hash must see.
struct Fixture {
  SceneObject* root;
  SceneObject* child;
  Probe* probe;
  TriggerVolume* volume;
};
Fixture Build(Engine& engine) {
  engine.Rng().Seed(7);
  SceneObject* root = engine.CreateObject("root");
  SceneObject* child = root->AddChild("child");
  child->SetRectAnchored({0.5f, 0.5f}, {40, 20});
  child->SetLocalPosition({1, 2, 0});
  auto* probe = child->AddComponent<Probe>();
  auto* volume = root->AddComponent<TriggerVolume>();
  return {root, child, probe, volume};
}

TEST(HandlesTest, TheStateHashSeesEveryChangeThatMattersAndNothingElse) {
  uint64_t base;
  {
    Engine engine;
    Build(engine);
    base = engine.StateHash();
    EXPECT_EQ(engine.StateHash(), base) << "hashing changed the state";
  }
  {
    // Another engine built alike: other ids and addresses, the same hash.
    Engine engine;
    Build(engine);
    EXPECT_EQ(engine.StateHash(), base);
  }
  {
    Engine engine;
    Fixture s = Build(engine);
    s.root->SetLocalPosition({-0.0f, 0, 0});  // -0 is 0
    EXPECT_EQ(engine.StateHash(), base);
  }
  struct Change {
    const char* what;
    std::function<void(Engine&, Fixture&)> apply;
  };
  const Change changes[] = {
      {"a name", [](Engine&, Fixture& s) { s.child->SetName("Child"); }},
      {"a tag", [](Engine&, Fixture& s) { s.child->SetTag("Pipe"); }},
      {"a layer", [](Engine&, Fixture& s) { s.child->SetLayer(5); }},
      {"the active flag", [](Engine&, Fixture& s) { s.child->SetActive(false); }},
      {"a position by a float step", [](Engine&, Fixture& s) { s.child->SetLocalPosition({std::nextafter(1.0f, 2.0f), 2, 0}); }},
      {"a rotation", [](Engine&, Fixture& s) { s.root->SetLocalRotation(90); }},
      {"a scale", [](Engine&, Fixture& s) { s.root->SetLocalScale(2); }},
      {"a rect", [](Engine&, Fixture& s) { s.child->Rect().sizeDelta = {41, 20}; }},
      {"a component's enabled flag", [](Engine&, Fixture& s) { s.probe->SetEnabled(false); }},
      {"a component's own state", [](Engine&, Fixture& s) { s.probe->charge = 1; }},
      {"a trigger volume's radius", [](Engine&, Fixture& s) { s.volume->radius = 0.2f; }},
      {"one more component", [](Engine&, Fixture& s) { s.root->AddComponent<Probe>(); }},
      {"one object less", [](Engine& e, Fixture& s) { e.DestroyNow(s.child); }},
      {"the tree's shape", [](Engine&, Fixture& s) { s.child->SetParent(nullptr); }},
      {"one random draw", [](Engine& e, Fixture&) { e.Rng().Value(); }},
      {"one frame", [](Engine& e, Fixture&) { e.Step(1 / 60.0f); }},
  };
  for (const Change& c : changes) {
    Engine engine;
    Fixture s = Build(engine);
    c.apply(engine, s);
    EXPECT_NE(engine.StateHash(), base) << c.what;
  }
}

}  // namespace
}  // namespace ws
