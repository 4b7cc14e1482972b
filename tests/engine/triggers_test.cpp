// Trigger volumes: begin/end reports, the immediate refresh, and volumes that go away.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/ui/Graphics.h"

namespace ws {
namespace {

// Sets up trigger volumes in an Engine, has Physics::Refresh or a frame step work out which
// overlap, and checks the overlap lists and the begin and end reports. This component sits on the
// same object as a volume and counts the reports it hears; both sides of a pair are told. A moved
// volume is noticed at the next refresh or step, while destroying or deactivating one ends its
// overlaps at once. Further tests send a pointer press through the camera and compare the overlaps
// with a check of all pairs.
struct Contacts : Component {
  int begins = 0, ends = 0;
  std::function<void(TriggerVolume&)> onBegin;
  void OnTriggerBegin(TriggerVolume&, TriggerVolume& other) override {
    ++begins;
    if (onBegin) onBegin(other);
  }
  void OnTriggerEnd(TriggerVolume&, TriggerVolume&) override { ++ends; }
};

// Plain pointers to objects the engine holds; they dangle once the object is destroyed.
struct End {
  SceneObject* obj;
  TriggerVolume* vol;
  Contacts* contacts;
};

class TriggersTest : public ::testing::Test {
 protected:
  // With a radius of 0.1 each, two unscaled volumes overlap when their centres are less than 0.2
  // apart.
  End Make(const char* name, Vec2 at) {
    SceneObject* o = engine.CreateObject(name);
    o->SetLocalPosition(at);
    auto* v = o->AddComponent<TriggerVolume>();
    v->radius = 0.1f;
    return {o, v, o->AddComponent<Contacts>()};
  }
  Engine engine;
};

TEST_F(TriggersTest, RefreshReportsAtOnceAfterAMove) {
  End a = Make("a", {0, 0}), b = Make("b", {1, 0});
  Physics::Refresh();
  EXPECT_FALSE(a.vol->IsOverlapping(b.vol));
  // 0.15 apart is inside the 0.2 reach; the 0.5 used further down is outside it.
  b.obj->SetLocalPosition({0.15f, 0});
  Physics::Refresh();  // no frame needed
  EXPECT_TRUE(a.vol->IsOverlapping(b.vol));
  EXPECT_EQ(a.contacts->begins, 1);
  EXPECT_EQ(b.contacts->begins, 1);
  engine.Step(1 / 60.0f);  // the frame's own step reports nothing new
  EXPECT_EQ(a.contacts->begins, 1);
  b.obj->SetLocalPosition({0.5f, 0});
  engine.Step(1 / 60.0f);
  EXPECT_EQ(a.contacts->ends, 1);
  EXPECT_EQ(b.contacts->ends, 1);
}

TEST_F(TriggersTest, DestroyedOrDisabledVolumeEndsItsOverlapsForItsPartners) {
  End a = Make("a", {0, 0}), b = Make("b", {0.1f, 0}), c = Make("c", {-0.1f, 0});
  Physics::Refresh();
  ASSERT_EQ(a.vol->Overlaps().size(), 2u);
  // The partner hears the end inside this call, with no refresh or step in between. The same holds
  // for SetActive(false) below.
  engine.DestroyNow(b.obj);
  EXPECT_EQ(a.contacts->ends, 1);
  EXPECT_EQ(a.vol->Overlaps().size(), 1u);
  c.obj->SetActive(false);
  EXPECT_EQ(a.contacts->ends, 2);
  EXPECT_TRUE(a.vol->Overlaps().empty());
}

TEST_F(TriggersTest, ScaleGrowsTheVolumeAndBucketsFindNeighboursAcrossCells) {
  // A row of volumes: each overlaps exactly its neighbours, across bucket boundaries.
  std::vector<End> row;
  // Neighbours are about 0.196 apart (0.19 across, 0.05 up or down), just under 0.2, and the next
  // but one is 0.38 away. The row runs from -3 to 6.31, so negative positions are covered too.
  for (int i = 0; i < 50; ++i) row.push_back(Make("v", {i * 0.19f - 3.0f, 0.05f * (i % 2)}));
  Physics::Refresh();
  for (int i = 0; i < 50; ++i) {
    size_t expected = (i == 0 || i == 49) ? 1 : 2;
    EXPECT_EQ(row[i].vol->Overlaps().size(), expected) << i;
  }
  End far = Make("far", {1.5f, 1});
  // The radius becomes 0.1 * 100 = 10, while the farthest volume of the row is less than 5 away,
  // so all 50 are reached.
  far.obj->SetLocalScale(100);
  Physics::Refresh();
  EXPECT_EQ(far.vol->Overlaps().size(), 50u);
}

TEST_F(TriggersTest, HandlerThatDestroysItsPartnerDuringTheReportIsSafe) {
  End a = Make("a", {0, 0}), b = Make("b", {0.1f, 0});
  // Whichever hears the begin first destroys the other, which then must not hear it.
  Ref<TriggerVolume> ra(a.vol), rb(b.vol);
  auto kill = [&](TriggerVolume& other) { engine.DestroyNow(&other.Object()); };
  a.contacts->onBegin = kill;
  b.contacts->onBegin = kill;
  Physics::Refresh();
  EXPECT_EQ(a.contacts->begins + b.contacts->begins, 1);
  // Exactly one of the two survives; which one depends on the order of the reports, so the test
  // does not fix it.
  EXPECT_NE(static_cast<bool>(ra), static_cast<bool>(rb));
  TriggerVolume* survivor = ra ? ra.Get() : rb.Get();
  EXPECT_TRUE(survivor->Overlaps().empty());
}

struct Pressed : Component {
  int presses = 0;
  void OnPointerDown() override { ++presses; }
};

TEST_F(TriggersTest, PointerPressReachesWorldColliderThroughTheCamera) {
  SceneObject* cam = engine.CreateObject("camera");
  // The view is 2 * 4.8 = 9.6 units high, and 960 / 9.6 = 100.
  cam->AddComponent<Camera>()->orthographicSize = 4.8f;  // 960 px tall: 100 px per unit
  SceneObject* tile = engine.CreateObject("tile");
  tile->SetLocalPosition({1, 1, 0});
  tile->AddComponent<Collider>()->size = {1, 1};
  auto* p = tile->AddComponent<Pressed>();
  // The view's centre is at pixel (270, 480). The tile at (1, 1) lies 100 px to the right and 100
  // px up, and screen y grows downwards, hence the minus.
  engine.GetInput().Queue({InputEvent::Type::PointerDown, {270 + 100, 480 - 100}});
  engine.GetInput().Queue({InputEvent::Type::PointerUp, {270 + 100, 480 - 100}});
  engine.Step(1 / 60.0f);
  EXPECT_EQ(p->presses, 1);
  // About 2.6 units left of the centre and 4.7 above it, well outside the tile, which spans 0.5 to
  // 1.5 both ways.
  engine.GetInput().Queue({InputEvent::Type::PointerDown, {10, 10}});
  engine.Step(1 / 60.0f);
  EXPECT_EQ(p->presses, 1);
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

// Compares the overlaps found by Refresh with a plain distance check of every pair, over 20
// layouts of 120 volumes with mixed radii. The seed fixes the layout, so the seed and pair in a
// failure message are enough to repeat it.
TEST(TriggerBuckets, AgreeWithAllPairsOnRandomLayouts) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    Engine engine;
    Random rng(seed);
    std::vector<TriggerVolume*> vols;
    for (int i = 0; i < 120; ++i) {
      SceneObject* o = engine.CreateObject("v");
      o->SetLocalPosition({rng.Range(-4.0f, 4.0f), rng.Range(-4.0f, 4.0f), 0});
      auto* v = o->AddComponent<TriggerVolume>();
      v->radius = rng.Range(0.05f, 0.4f);
      vols.push_back(v);
    }
    Physics::Refresh();
    for (size_t i = 0; i < vols.size(); ++i)
      for (size_t j = 0; j < vols.size(); ++j) {
        // Both (i, j) and (j, i) are visited, so an overlap known to only one side also fails.
        if (i == j) continue;
        Vec2 d = vols[i]->WorldCenter() - vols[j]->WorldCenter();
        bool touching = d.Length() <= vols[i]->WorldRadius() + vols[j]->WorldRadius();
        ASSERT_EQ(vols[i]->IsOverlapping(vols[j]), touching) << "seed " << seed << " pair " << i << "," << j;
      }
  }
}

}  // namespace
}  // namespace ws
