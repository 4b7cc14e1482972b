// Shared helpers: time texts and stamps, clamped texts, sprites, child operations, shuffles,
// layers, renderer sizes, tagged logs, file counts, the lifecycle-hook base and constants.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Graphics.h"
#include "foundation/BasicMethod.h"
#include "foundation/EventManager.h"
#include "foundation/GameConstants.h"
#include "foundation/GameUIHelper.h"
#include "foundation/GameUtilitiesHelper.h"
#include "foundation/HLog.h"
#include "foundation/IOHelper.h"
#include "foundation/RendererExtension.h"
#include "foundation/SceneObjectExtension.h"
#include "foundation/ZQ_DebugHelper.h"
#include "foundation/ZQ_Extensions.h"

namespace ws {
namespace {

// The Engine member is built anew for each test, before SetUp runs, so the tests share no scene
// objects. The event manager is reached through a static Instance(), so SetUp removes whatever
// listeners an earlier test may have left there.
class UtilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override { EventManager::Instance().RemoveAllListeners(); }
  Engine engine;
};

// ---- time ----

TEST_F(UtilitiesTest, TextTimeFormatsMinutesHoursAndDays) {
  // The inputs sit on both sides of the points where the format changes: 59/60, 3599/3600 and
  // 86399/86400 seconds. The hour field appears from 3600 on, and once there is a day part it
  // stays even at zero. 90061 is 86400 + 3600 + 60 + 1, which puts a one in all four fields.
  struct Case {
    int seconds;
    const char* text;
  } cases[] = {
      {0, "00:00"},         {59, "00:59"},          {60, "01:00"},           {3599, "59:59"},
      {3600, "01:00:00"},   {86399, "23:59:59"},    {86400, "1d, 00:00:00"}, {90061, "1d, 01:01:01"},
      {864000, "10d, 00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(GameUtilitiesHelper::Instance().GetTextTime(c.seconds), c.text) << c.seconds;
}

TEST_F(UtilitiesTest, TimeStampsCountLocalSecondsFrom1970) {
  auto& helper = GameUtilitiesHelper::Instance();
  // One day after the epoch is 86400 whatever the machine's time zone, because the date fields are
  // counted as they stand, with no offset applied.
  EXPECT_EQ(helper.GetTimeStamp({1970, 1, 2}), 86400);
  // 1 March 2024 is 19783 days after the epoch, leap day included: 19783 * 86400 + 12 * 3600 =
  // 1709294400.
  EXPECT_EQ(helper.GetTimeStamp({2024, 3, 1, 12, 0, 0}), 1709294400);
  // With the clock fixed, the two readings compared below cannot fall on different seconds.
  Clock::SetNowForTests([] { return int64_t{1700000000}; });
  EXPECT_EQ(helper.GetCurrentTimeStamp(), static_cast<int>(Clock::NowLocalSeconds()));
}

// ---- user interface ----

TEST_F(UtilitiesTest, ClampedTextNeverExceedsTheLimit) {
  // The limit counts characters, not bytes, and the three dots are part of it. A text of limit
  // characters or more keeps its first limit - 3 and gains the dots: at 8 that is five letters
  // plus "...", at 3 nothing but the dots. Three e-acute are six bytes but three characters, so a
  // limit of 4 leaves them whole.
  struct Case {
    std::string text;
    int limit;
    std::string clamped;
  } cases[] = {
      {"abcdefghij", 8, "abcde..."},
      {"abc", 8, "abc"},
      {"abcdefg", 8, "abcdefg"},
      {"abcdefgh", 8, "abcde..."},  // reaching the limit already clamps
      {"", 3, ""},
      {"abcd", 3, "..."},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 4, "\xC3\xA9..."},  // five e-acute: cut between characters
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 4, "\xC3\xA9\xC3\xA9\xC3\xA9"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GameUIHelper::Instance().GetClampedText(c.text, c.limit), c.clamped) << c.text << " / " << c.limit;
}

TEST_F(UtilitiesTest, SpriteFromTextureCoversItAtOneHundredPixelsPerUnit) {
  auto& ui = GameUIHelper::Instance();
  EXPECT_EQ(ui.GetSprite(nullptr), nullptr);
  Sprite texture = Sprites::Solid({256, 128}, 50);
  Sprite sprite = ui.GetSprite(texture);
  // A fatal check, because the lines below dereference the sprite.
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->pixelsPerUnit, 100);
  EXPECT_EQ(sprite->pixelSize, texture->pixelSize);
  // 256 / 100 = 2.56 and 128 / 100 = 1.28.
  EXPECT_EQ(sprite->WorldSize(), (Vec2{2.56f, 1.28f}));
}

TEST_F(UtilitiesTest, ChangeTextureAndChangeLabelLogAndSkipWhenSomethingIsMissing) {
  auto& ui = GameUIHelper::Instance();
  SceneObject* o = engine.CreateObject("ui");
  Image* image = o->AddComponent<Image>();
  Label* label = o->AddComponent<Label>();
  label->text = "before";
  LogCapture log;
  ui.ChangeTexture(image, nullptr);
  ui.ChangeTexture(nullptr, Sprites::Solid());
  ui.ChangeLabel(label, "");
  ui.ChangeLabel(nullptr, "text");
  // Two of the four calls lack the content and two lack the target. Both cases give the same
  // message, even when the texture or text was fine and the target was null, so each text is
  // counted twice.
  EXPECT_EQ(log.Count("[GameUIHelper] ChangeTexture fail, texture is null!"), 2);
  EXPECT_EQ(log.Count("[GameUIHelper] ChangeLabel fail, text is null or empty"), 2);
  EXPECT_EQ(image->sprite, nullptr);
  EXPECT_EQ(label->text, "before");

  // The same components now get valid values, which shows that the refused calls left them usable.
  ui.ChangeTexture(image, Sprites::Solid({10, 20}));
  ui.ChangeLabel(label, "after");
  ASSERT_NE(image->sprite, nullptr);
  EXPECT_EQ(image->sprite->pixelSize, (Vec2{10, 20}));
  EXPECT_EQ(label->text, "after");
}

TEST_F(UtilitiesTest, PointerOverUiIsTrueOnlyOverAnElement) {
  SceneObject* canvas = engine.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  SceneObject* button = engine.CreateObject("Button", canvas);
  button->SetRectAnchored({0.5f, 0.5f}, {100, 100});
  button->AddComponent<Image>();
  // The move is only queued; the Step is what lets the engine take it in. Asking before the step
  // would answer for the previous pointer position.
  auto pointerAt = [&](Vec2 p) {
    engine.GetInput().Queue({InputEvent::Type::PointerMove, p});
    engine.Step(1 / 60.0f);
    return GameUIHelper::Instance().IsPointerOverUIObject();
  };
  // The button is 100 by 100 around the middle of the canvas, so the screen's centre hits it. The
  // point {10, 10} misses it, and the Canvas object, which has no Image, does not count as an
  // element there.
  Vec2 centre = engine.ScreenSize() / 2;
  EXPECT_TRUE(pointerAt(centre));
  EXPECT_FALSE(pointerAt({10, 10}));
}

// ---- children ----

class DestroysSibling : public Component {
 public:
  Ref<SceneObject> sibling;
  void OnDestroy() override {
    // The sibling may already be gone, depending on the order of removal; a Ref to a destroyed
    // object tests false, so it is not destroyed twice.
    if (sibling) Engine::Current().DestroyNow(sibling.Get());
  }
};

TEST_F(UtilitiesTest, RemoveAllChildDestroysEveryDirectChildAtOnce) {
  // An object without children is the empty case: the call does nothing and the object itself
  // lives on.
  SceneObject* lonely = engine.CreateObject("lonely");
  SceneObjectExtension::RemoveAllChild(*lonely);
  EXPECT_FALSE(lonely->IsDestroyed());

  SceneObject* parent = engine.CreateObject("parent");
  // Refs rather than plain pointers, because they can still be tested once their objects have been
  // destroyed.
  std::vector<Ref<SceneObject>> kids;
  for (const char* name : {"a", "b", "c", "d"}) kids.emplace_back(parent->AddChild(name));
  kids[1]->AddChild("grandchild");
  // If "a" goes before "c", its hook takes "c" out of the list while RemoveAllChild is at work. A
  // loop over a count or over raw pointers taken beforehand could then skip a child or touch a
  // dead one.
  kids[0]->AddComponent<DestroysSibling>()->sibling = kids[2];  // a hook that changes the child list
  SceneObjectExtension::RemoveAllChild(*parent);
  EXPECT_EQ(parent->ChildCount(), 0u);
  for (auto& k : kids) EXPECT_FALSE(k);  // dead now, not at the end of the frame
  EXPECT_FALSE(parent->IsDestroyed());
}

TEST_F(UtilitiesTest, ChildLayerAndActiveSettersReachDirectChildrenOnly) {
  SceneObject* parent = engine.CreateObject("parent");
  SceneObject* child = parent->AddChild("child");
  SceneObject* grandchild = child->AddChild("grandchild");
  SceneObjectExtension::SetLayer(*parent, GameLayers::Water, false);
  EXPECT_EQ(child->Layer(), 0);
  // The flag widens the change by one level: the child follows its parent to layer 8, while the
  // grandchild stays on 0.
  SceneObjectExtension::SetLayer(*parent, GameLayers::PipeHead, true);
  EXPECT_EQ(parent->Layer(), 8);
  EXPECT_EQ(child->Layer(), 8);
  EXPECT_EQ(grandchild->Layer(), 0);
  SceneObjectExtension::SetActiveAllChild(*parent, false);
  EXPECT_FALSE(child->ActiveSelf());
  // ActiveSelf is the object's own flag, so it stays true here although the parent above it was
  // switched off.
  EXPECT_TRUE(grandchild->ActiveSelf());
  EXPECT_TRUE(parent->ActiveSelf());
}

TEST_F(UtilitiesTest, ZqSetLayerIgnoreLayerProtectsDirectChildrenOnly) {
  SceneObject* root = engine.CreateObject("root");
  SceneObject* spared = root->AddChild("spared");
  spared->SetLayer(GameLayers::Water);
  SceneObject* underSpared = spared->AddChild("underSpared");
  SceneObject* changed = root->AddChild("changed");
  SceneObject* deepWater = changed->AddChild("deepWater");
  deepWater->SetLayer(GameLayers::Water);

  // The second argument is the layer to set, the third the layer to spare. Unlike
  // SceneObjectExtension::SetLayer, this one goes down the whole tree, but it compares with the
  // spared layer just at the first level.
  ZQ_Extensions::SetLayer(*root, GameLayers::PipeHead, GameLayers::Water);
  EXPECT_EQ(root->Layer(), GameLayers::PipeHead);
  EXPECT_EQ(spared->Layer(), GameLayers::Water);
  EXPECT_EQ(underSpared->Layer(), GameLayers::Default);  // a spared child's subtree is left alone
  EXPECT_EQ(changed->Layer(), GameLayers::PipeHead);
  EXPECT_EQ(deepWater->Layer(), GameLayers::PipeHead);   // deeper levels are not protected
}

// An empty type of its own, so that a lookup by type can find nothing but what this test added.
class Marker : public Component {};

TEST_F(UtilitiesTest, ComponentOnParentStartsAtTheObjectItself) {
  auto& helper = GameUtilitiesHelper::Instance();
  SceneObject* top = engine.CreateObject("top");
  Marker* topMarker = top->AddComponent<Marker>();
  SceneObject* middle = top->AddChild("middle");
  Marker* own = middle->AddComponent<Marker>();
  SceneObject* leaf = middle->AddChild("leaf");
  SceneObject* stranger = engine.CreateObject("stranger");
  // The object's own component wins over the one on its parent. The leaf has none, so the search
  // climbs one step and stops at the nearest, not at the top. Running out of parents, or starting
  // from null, gives null.
  EXPECT_EQ(helper.GetComponentOnParent<Marker>(middle), own);
  EXPECT_EQ(helper.GetComponentOnParent<Marker>(leaf), own);
  EXPECT_EQ(helper.GetComponentOnParent<Marker>(top), topMarker);
  EXPECT_EQ(helper.GetComponentOnParent<Marker>(stranger), nullptr);
  EXPECT_EQ(helper.GetComponentOnParent<Marker>(nullptr), nullptr);
}

// ---- shuffle ----

TEST_F(UtilitiesTest, ShuffleKeepsTinyListsAndPermutesLargerOnes) {
  std::vector<int> none, one{7};
  // Lists of zero and one element are the edge of the loop: with an unsigned size, size() - 1
  // wraps around on an empty list.
  ZQ_Extensions::Shuffle(none);
  ZQ_Extensions::Shuffle(one);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(one, std::vector<int>{7});

  std::vector<int> original(100);
  std::iota(original.begin(), original.end(), 0);
  std::vector<int> shuffled = original;
  ZQ_Extensions::Shuffle(shuffled);
  // A fair shuffle of 100 elements gives back the same order once in 100! runs, so this check will
  // not fail by chance.
  EXPECT_NE(shuffled, original);
  // Sorting a copy back to the starting sequence proves that no element was lost or doubled.
  std::vector<int> sorted = shuffled;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, original);
}

TEST_F(UtilitiesTest, ShuffleFollowsTheEnginesSeed) {
  std::vector<int> a(30), b(30);
  std::iota(a.begin(), a.end(), 0);
  std::iota(b.begin(), b.end(), 0);
  engine.Rng().Seed(1234);
  ZQ_Extensions::Shuffle(a);
  // The first shuffle has moved the generator on, so it must be seeded again for the second one to
  // draw the same numbers.
  engine.Rng().Seed(1234);
  ZQ_Extensions::Shuffle(b);
  EXPECT_EQ(a, b);
}

// This uses TEST and not the fixture, whose Engine member would give the shuffle an engine to take
// its random numbers from.
TEST(ShuffleWithoutEngine, StillPermutes) {
  ASSERT_FALSE(Engine::HasCurrent());
  std::vector<std::string> words{"a", "b", "c", "d"};
  ZQ_Extensions::Shuffle(words);
  // Four elements keep their order once in 24 shuffles, so the test compares the contents and
  // makes no claim about a changed order.
  std::sort(words.begin(), words.end());
  EXPECT_EQ(words, (std::vector<std::string>{"a", "b", "c", "d"}));
}

// ---- renderers ----

TEST_F(UtilitiesTest, RendererHelpersMeasureAndResizeTheDrawnSprite) {
  SceneObject* o = engine.CreateObject("sprite");
  o->SetLocalScale(2);
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite = Sprites::Solid({150, 50});  // 1.5 x 0.5 world units at 100 px per unit
  r->color = Color{0.2f, 0.4f, 0.6f, 1};
  // The object's scale counts here: 1.5 units wide times 2 is 3.
  EXPECT_FLOAT_EQ(RendererExtension::GetSpriteWidth(*r), 3.0f);

  RendererExtension::SetSpriteAlpha(*r, 0.25f);
  EXPECT_EQ(r->color, (Color{0.2f, 0.4f, 0.6f, 0.25f}));

  // The setters work in units before scaling: the untouched height reads 0.5, not 1, although the
  // object is scaled by 2. Each call builds on the one before, so SetHeight keeps the width of 4
  // set here, and SetSquareSize then replaces both.
  RendererExtension::SetWidth(*r, 4);
  EXPECT_EQ(r->DrawSize(), (Vec2{4, 0.5f}));
  RendererExtension::SetHeight(*r, 3);
  EXPECT_EQ(r->DrawSize(), (Vec2{4, 3}));
  RendererExtension::SetSquareSize(*r, 1);
  EXPECT_EQ(r->DrawSize(), (Vec2{1, 1}));
}

// ---- logs ----

TEST_F(UtilitiesTest, TaggedLinesAndSilentDebugHooks) {
  LogCapture log;
  HLog::D("Native", "loaded");
  HLog::E("Remote", "bad body");
  // The last argument set to true silences the line. Together with the four silent ZQ_DebugHelper
  // calls, that leaves two captured lines out of eight calls.
  HLog::D("Native", "editor only", true);
  HLog::E("Remote", "editor only", true);
  ZQ_DebugHelper::Log("nothing");
  ZQ_DebugHelper::LogError("nothing");
  ZQ_DebugHelper::LogWarning("nothing");
  ZQ_DebugHelper::LogFormat("Log event: {0}", std::string("x"));
  auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "[Native] loaded");
  EXPECT_EQ(lines[0].level, LogLevel::Info);
  EXPECT_EQ(lines[1].text, "[Remote] bad body");
  EXPECT_EQ(lines[1].level, LogLevel::Error);
}

// ---- files ----

TEST_F(UtilitiesTest, FilesNumberCountsTopLevelFilesAndMissingFoldersCountZero) {
  namespace fs = std::filesystem;
  // mkdtemp writes the folder's real name over the X characters, so it needs a writable string,
  // and the path is built from it afterwards.
  std::string made = (fs::temp_directory_path() / "ws_io_XXXXXX").string();
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  fs::path dir = made;
  fs::create_directories(dir / "sub");
  // Each temporary stream closes at the end of its statement, so the files are on disk before they
  // are counted.
  for (const char* name : {"1.txt", "2.txt", "noextension"}) std::ofstream(dir / name) << "x";
  std::ofstream(dir / "sub" / "3.txt") << "x";
  // The folder "sub" and the file inside it are both left out; counting either would give 4 or
  // more.
  EXPECT_EQ(IOHelper::GetFilesNumber(dir.string()), 3);

  LogCapture log;
  EXPECT_EQ(IOHelper::GetFilesNumber((dir / "missing").string()), 0);
  EXPECT_TRUE(log.Contains("is not a folder"));
  fs::remove_all(dir);
}

// ---- lifecycle hooks ----

class Hooked : public BasicMethod {
 public:
  // Owned by the test. The hooks use it unchecked, so it must be set before the object is attached
  // and must outlive the object.
  std::vector<std::string>* journal = nullptr;
  void OnActive() override { journal->push_back("active"); }
  void OnInit() override { journal->push_back("init"); }
  void OnUpdate() override { journal->push_back("update"); }
  void OnClear() override { journal->push_back("clear"); }
};

TEST_F(UtilitiesTest, BasicMethodForwardsLifecycleCallsToItsHooks) {
  std::vector<std::string> journal;
  // Built detached so that the journal pointer is in place before the first hook runs; Attach is
  // what brings the object to life.
  auto detached = engine.CreateDetached("hooked");
  detached->AddComponent<Hooked>()->journal = &journal;
  SceneObject* o = engine.Attach(std::move(detached));
  engine.Step(1 / 60.0f);
  engine.Step(1 / 60.0f);
  // Destroyed here, while the journal still exists, because OnClear writes to it. The engine
  // belongs to the fixture and outlives this function's locals.
  engine.DestroyNow(o);
  EXPECT_EQ(journal, (std::vector<std::string>{"active", "init", "update", "update", "clear"}));
}

// ---- constants ----

TEST_F(UtilitiesTest, ConstantsMatchTheProjectSettings) {
  EXPECT_EQ(GameTagText(GameTags::pipe_static), "pipe_static");
  EXPECT_EQ(GameTagText(GameTags::valve), "valve");
  EXPECT_EQ(GameTagText(GameTags::boongke), "boongke");
  EXPECT_EQ(GameTagText(GameTags::Untagged), "Untagged");
  // A number with no tag behind it falls back to "Untagged".
  EXPECT_EQ(GameTagText(static_cast<GameTags>(99)), "Untagged");
  EXPECT_EQ(GameLayers::PipeHead, 8);
  // A mask is one bit shifted by the layer number: 1 << 8 = 256 for PipeHead, and 16 = 1 << 4 for
  // Water.
  EXPECT_EQ(GameLayerMasks::PipeHead, 256);
  EXPECT_EQ(GameLayerMasks::Water, 16);
  EXPECT_EQ(GameSortingLayers::Default, SortingLayer::Default);
  EXPECT_EQ(GameConfigs::level_items_per_page, 24);
}

}  // namespace
}  // namespace ws
