// Swipe and drag detection, the camera zoom by screen shape (and whether the largest board fits
// under it), and the small scene helpers: camera depth, a canvas camera, the spinner and the
// self-removing effect.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/CameraFitting.h"
#include "core/LevelData.h"
#include "core/LevelManager.h"
#include "core/TouchHelper.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "foundation/EventManager.h"
#include "foundation/GenericDelegate.h"
#include "foundation/PlayStates.h"
#include "platform/PreferenceStore.h"

namespace ws {
namespace {

// Which callbacks a helper called, in order.
struct Calls {
  std::vector<std::string> names;
  // The callbacks hold a pointer to this object and push into its list, so it must neither move
  // nor die while the helper can still be handed touches. Each one drops the touch itself and
  // notes only its own name.
  void Attach(TouchHelper& h) {
    auto note = [this](const char* n) { return [this, n](const Touch&) { names.push_back(n); }; };
    h.OnTouchSwipeUp = note("swipe up");
    h.OnTouchSwipeDown = note("swipe down");
    h.OnTouchSwipeLeft = note("swipe left");
    h.OnTouchSwipeRight = note("swipe right");
    h.OnTouchDragUp = note("drag up");
    h.OnTouchDragDown = note("drag down");
    h.OnTouchDragLeft = note("drag left");
    h.OnTouchDragRight = note("drag right");
  }
};

// A touch made without a delta carries zero movement, so the drag tests have to pass one
// explicitly.
Touch At(Vec2 p, TouchPhase phase, Vec2 delta = {}) { return Touch{0, p, delta, phase}; }

TEST(TouchHelperSwipe, ASwipeIsQuickAndLongerThanTheMinimumAlongItsLongerAxis) {
  // Screen y runs down: "up 40" is -40 on the screen.
  struct Case {
    const char* what;
    // Added to the start at (200, 500): {60, -40} lifts the finger at (260, 460).
    Vec2 travel;
    double seconds;
    const char* expected;  // nullptr: no swipe
  } cases[] = {
      {"60 right, 40 up, 0.3 s", {60, -40}, 0.3, "swipe right"},
      {"exactly 50 px", {50, 0}, 0.1, nullptr},
      {"exactly 50 px on a slant", {30, -40}, 0.1, nullptr},
      {"just over 50 px", {50.5f, 0}, 0.1, "swipe right"},
      {"far but 0.5 s", {300, 0}, 0.5, nullptr},
      {"far and slow", {300, 0}, 2.0, nullptr},
      {"far, just under 0.5 s", {300, 0}, 0.49, "swipe right"},
      {"left", {-80, 10}, 0.2, "swipe left"},
      {"up", {10, -80}, 0.2, "swipe up"},
      {"down", {-10, 80}, 0.2, "swipe down"},
      {"a tie goes vertical", {60, 60}, 0.2, "swipe down"},
  };
  // A new engine and helper for each case keep one case's start point out of the next. Near the
  // length limit, {30, -40} is sqrt(900 + 1600) = 50 px long and gives nothing, while 50.5 px is
  // enough: the limit itself does not count.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    auto* helper = engine.CreateObject("Touch")->AddComponent<TouchHelper>();
    Calls calls;
    calls.Attach(*helper);
    Vec2 start{200, 500};
    // With no Moved touch in between, no drag can be noted, so the list holds the swipe or
    // nothing. The clock starts at 10, not 0, so the helper has to take a difference; 10.5 - 10.0
    // is exactly 0.5 in binary, which makes the 0.5 s case a true test of the limit.
    helper->HandleTouch(At(start, TouchPhase::Began), 10.0);
    helper->HandleTouch(At(start + c.travel, TouchPhase::Ended), 10.0 + c.seconds);
    // Comparing the whole list also fails a helper that reports the right swipe together with a
    // second one.
    if (c.expected) EXPECT_EQ(calls.names, std::vector<std::string>{c.expected});
    else EXPECT_TRUE(calls.names.empty());
  }
}

TEST(TouchHelperSwipe, CancelledOrUnstartedTouchesAreNoSwipeAndTheLastBeganTouchCounts) {
  Engine engine;
  auto* helper = engine.CreateObject("Touch")->AddComponent<TouchHelper>();
  Calls calls;
  calls.Attach(*helper);
  helper->HandleTouch(At({400, 500}, TouchPhase::Ended), 1.0);  // never began
  helper->HandleTouch(At({100, 500}, TouchPhase::Began), 2.0);
  // The cancel has to drop the start made at 2.0. Otherwise the lift at 2.2 would be 300 px in 0.2
  // s, a swipe right.
  helper->HandleTouch(At({100, 500}, TouchPhase::Canceled), 2.1);
  helper->HandleTouch(At({400, 500}, TouchPhase::Ended), 2.2);
  EXPECT_TRUE(calls.names.empty());
  // Two touches began: the later one sets where and when.
  helper->HandleTouch(At({100, 500}, TouchPhase::Began), 3.0);
  // Place and time must be replaced together: the first place (100) with the later time (3.4)
  // would make 300 px in 0.2 s and be taken for a swipe.
  helper->HandleTouch(At({380, 500}, TouchPhase::Began), 3.4);
  helper->HandleTouch(At({400, 500}, TouchPhase::Ended), 3.6);  // 20 px from the later start
  EXPECT_TRUE(calls.names.empty());
}

TEST(TouchHelperDrag, EachMovedFrameReportsItsHorizontalThenVerticalDirection) {
  Engine engine;
  auto* helper = engine.CreateObject("Touch")->AddComponent<TouchHelper>();
  Calls calls;
  calls.Attach(*helper);
  // The position stays at (0, 0), so the directions can come only from the delta: 3 is right and,
  // as screen y runs down, -2 is up. No touch began before this one; a drag needs no start.
  helper->HandleTouch(At({0, 0}, TouchPhase::Moved, {3, -2}), 0);
  EXPECT_EQ(calls.names, (std::vector<std::string>{"drag right", "drag up"}));
  calls.names.clear();
  // A zero component reports nothing, so {0, 4} gives one call and {-1, 0} gives one. The
  // stationary touch after them adds none.
  helper->HandleTouch(At({0, 0}, TouchPhase::Moved, {0, 4}), 0);
  helper->HandleTouch(At({0, 0}, TouchPhase::Moved, {-1, 0}), 0);
  helper->HandleTouch(At({0, 0}, TouchPhase::Stationary), 0);
  EXPECT_EQ(calls.names, (std::vector<std::string>{"drag down", "drag left"}));
  // Unset callbacks are skipped.
  TouchHelper* bare = engine.CreateObject("Bare")->AddComponent<TouchHelper>();
  // With callbacks set, these touches would report a drag right, a drag down and a swipe right
  // (300 px in 0.2 s). Nothing is checked afterwards: the test is that the calls return normally.
  bare->HandleTouch(At({0, 0}, TouchPhase::Began), 0);
  bare->HandleTouch(At({0, 0}, TouchPhase::Moved, {5, 5}), 0.1);
  bare->HandleTouch(At({300, 0}, TouchPhase::Ended), 0.2);
}

TEST(TouchHelperDrag, AFingerOrMouseDragThroughTheEngineIsSeen) {
  Engine engine;
  HeadlessHost host(engine);
  auto* helper = engine.CreateObject("Touch")->AddComponent<TouchHelper>();
  Calls calls;
  calls.Attach(*helper);
  // One frame runs before the finger comes down, so the scene is already going when the first
  // touch arrives.
  host.RunFrames(1);
  // The 250 px to the left are spread over 8 moves, and each of them must report "drag left". The
  // swipe is known only when the finger lifts, which is why it is looked for at the end of the
  // list.
  host.Drag({400, 500}, {150, 520}, 8);  // 10 frames, well under half a second
  ASSERT_FALSE(calls.names.empty());
  EXPECT_EQ(calls.names.back(), "swipe left");
  EXPECT_EQ(std::count(calls.names.begin(), calls.names.end(), std::string("drag left")), 8);
  calls.names.clear();
  // 40 moves with the press and the lift make 42 frames, 42 / 60 = 0.7 s, past the 0.5 s limit
  // although the distance is the same 250 px.
  host.Drag({150, 500}, {400, 500}, 40);  // the same way over 0.7 s: drags only
  EXPECT_EQ(std::count(calls.names.begin(), calls.names.end(), std::string("swipe right")), 0);
  EXPECT_GT(std::count(calls.names.begin(), calls.names.end(), std::string("drag right")), 0);
}

TEST(TouchHelperHalves, TouchesAreClassifiedByTheWorldHalfTheyFallIn) {
  Engine engine;
  HeadlessHost host(engine);
  // The two classifiers are static and are given only the touch, so they have to find the camera
  // by themselves. This one gives them a view to turn screen points into world points.
  engine.CreateObject("Camera")->AddComponent<Camera>();
  using H = TouchHelper::TouchHorizontalType;
  using V = TouchHelper::TouchVerticalType;
  struct Case {
    Vec2 screen;
    H h;
    V v;
  } cases[] = {{{400, 100}, H::Right, V::Up}, {{100, 900}, H::Left, V::Down}, {{270, 480}, H::Left, V::Down},
               {{271, 479}, H::Right, V::Up}};
  // The middle of the view is at (270, 480). A touch exactly on it counts as left and down; one
  // pixel further, at (271, 479), it is right and up.
  for (const Case& c : cases) {
    Touch t = At(c.screen, TouchPhase::Began);
    EXPECT_EQ(TouchHelper::GetTouchHorizontalType(t), c.h) << c.screen.x;
    EXPECT_EQ(TouchHelper::GetTouchVerticalType(t), c.v) << c.screen.y;
  }
}

// ---- camera ----

TEST(CameraScaleTest, NarrowScreensSeeSixUnitsAboveAndBelowOthersFive) {
  struct Case {
    Vec2 screen;
    // Half of the visible height in world units, which is what orthographicSize holds.
    float halfHeight;
  } cases[] = {
      {{540, 960}, 5},    // 9:16
      {{540, 1170}, 6},   // 9:19.5
      {{535, 1000}, 5},   // exactly 0.535
      {{534, 1000}, 6},
      {{540, 540}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.x) + " x " + std::to_string(c.screen.y));
    Engine engine;
    engine.SetScreenSize(c.screen);
    SceneObject* cam = engine.CreateObject("Main Camera");
    auto* camera = cam->AddComponent<Camera>();
    // Neither 5 nor 6, so the value checked below can only have been set by CameraScale. The
    // choice is by width / height: 540 / 960 = 0.5625 gives 5, 534 / 1000 = 0.534 gives 6, and
    // 0.535 itself still gives 5.
    camera->orthographicSize = 1;
    cam->AddComponent<CameraScale>();
    engine.Step(1.0f / 60);
    EXPECT_EQ(camera->orthographicSize, c.halfHeight);
  }
}

TEST(CameraScaleTest, AResizedWindowIsFittedAgain) {
  Engine engine;
  HeadlessHost host(engine);
  engine.SetScreenSize({540, 960});
  SceneObject* cam = engine.CreateObject("Main Camera");
  auto* camera = cam->AddComponent<Camera>();
  cam->AddComponent<CameraScale>();
  host.RunFrames(2);
  EXPECT_EQ(camera->orthographicSize, 5);
  // The shape goes from 0.5625 to 540 / 1200 = 0.45, across the 0.535 limit. Only one frame
  // follows, so the new fit must not take longer than that.
  engine.SetScreenSize({540, 1200});
  host.RunFrames(1);
  EXPECT_EQ(camera->orthographicSize, 6);
}

// The largest board (5 x 7 cells of one unit, a 0.14 rim, centred 0.35 below the middle) stays
// on the screen at the logical sizes of common windows (540 wide; taller windows show more).
// Screens narrower than 0.44 (9:20.5) would cut its sides: 12 units high leaves 5.28 across.
TEST(CameraScaleTest, TheLargestBoardFitsOnCommonScreens) {
  // These put the board's top edge at -0.35 + 3.64 = 3.29, its bottom edge at -3.99 and its sides
  // at 2.64 either way.
  const float halfW = 2.5f + 0.14f, halfH = 3.5f + 0.14f, centreY = -0.35f;
  for (Vec2 logical : {Vec2{540, 960} /* 540x960, 720x1280 */, Vec2{540, 1200} /* 1080x2400 */,
                       Vec2{540, 1170} /* 9:19.5 */}) {
    SCOPED_TRACE(std::to_string(logical.y));
    Engine engine;
    engine.SetScreenSize(logical);
    SceneObject* cam = engine.CreateObject("Main Camera");
    auto* camera = cam->AddComponent<Camera>();
    cam->AddComponent<CameraScale>();
    engine.Step(1.0f / 60);
    // World y runs up and screen y down, so the upper corner takes + halfH. The tightest case is
    // 540 x 1200: 12 units over 1200 px are 100 px a unit, and the left edge lands at 270 - 264 =
    // 6 px.
    Vec2 topLeft = camera->WorldToScreen({-halfW, centreY + halfH});
    Vec2 bottomRight = camera->WorldToScreen({halfW, centreY - halfH});
    EXPECT_GE(topLeft.x, 0);
    EXPECT_GE(topLeft.y, 0);
    EXPECT_LE(bottomRight.x, logical.x);
    EXPECT_LE(bottomRight.y, logical.y);
  }
}

// The same in the game: the play scene's camera zoomed by CameraScale instead of its own fitting,
// on the largest shipped board. With WELLSPRING_SHOTS=DIR set, the pictures are left there.
TEST(CameraScaleTest, TheLargestShippedBoardIsOnScreenInThePlayScene) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("wellspring-camfit-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The listeners and the event are shared by the whole process, so whatever earlier tests left
  // there would hear this scene's events. They are cleared before any engine exists.
  EventManager::Instance().RemoveAllListeners();
  GenericDelegate<ThePieState::PIESTATE>::TheEvent().Clear();
  PreferenceStore::OpenCurrent(dir.string());
  for (int height : {960, 1200}) {
    SCOPED_TRACE(height);
    Engine engine;
    HeadlessOptions options;
    options.height = height;
    HeadlessHost host(engine, options);
    RegisterContent(engine);
    // This first load is only there to bring up a LevelManager whose levels can be measured. The
    // scene is loaded a second time once the largest board is known.
    engine.LoadScene(kPlaySceneName);
    LevelManager* loader = LevelManager::Instance();
    ASSERT_NE(loader, nullptr);
    size_t largest = 0;
    int cells = 0;
    for (size_t i = 0; i < loader->levels.size(); ++i) {
      auto parsed = ParseLevel(LevelManager::TextOf(loader->levels[i]));
      // Levels that do not parse are passed over, and the strict comparison keeps the first of
      // several boards of equal size.
      if (parsed.ok() && parsed.value().totalRows * parsed.value().totalColumns > cells) {
        cells = parsed.value().totalRows * parsed.value().totalColumns;
        largest = i;
      }
    }
    SetPlayStartLevel(static_cast<int>(largest));
    engine.LoadScene(kPlaySceneName);
    // The start level outlives the engine, so it is put back after the load; the next round and
    // later tests would otherwise inherit it.
    SetPlayStartLevel(-1);
    SceneObject* camObj = engine.FindObject("Main Camera");
    ASSERT_NE(camObj, nullptr);
    // The scene's own fitting would go on setting the zoom against CameraScale. This has to come
    // before CameraScale is added, or the loop would switch that off as well.
    for (auto& c : camObj->Components())
      if (!dynamic_cast<Camera*>(c.get())) c->SetEnabled(false);
    camObj->AddComponent<CameraScale>();
    host.RunFrames(3);
    Camera* camera = camObj->GetComponent<Camera>();
    EXPECT_EQ(camera->orthographicSize, height == 960 ? 5 : 6);
    SceneObject* rim = engine.FindObject("Rim");
    ASSERT_NE(rim, nullptr);
    // The bounds are in world units with r.y as the lower edge, so the top of the board is r.y +
    // r.h.
    Rect r = rim->GetComponent<SpriteRenderer>()->Bounds();
    Vec2 topLeft = camera->WorldToScreen({r.x, r.y + r.h});
    Vec2 bottomRight = camera->WorldToScreen({r.x + r.w, r.y});
    EXPECT_GE(topLeft.x, 0);
    EXPECT_GE(topLeft.y, 0);
    EXPECT_LE(bottomRight.x, 540);
    EXPECT_LE(bottomRight.y, static_cast<float>(height));
    if (const char* d = std::getenv("WELLSPRING_SHOTS"))
      host.Screenshot(std::string(d) + "/camera-fit-540x" + std::to_string(height) + ".png");
  }
  // The store is let go before its folder is deleted beneath it.
  PreferenceStore::SetCurrent(nullptr);
  fs::remove_all(dir);
}

TEST(MainCameraManagerTest, DepthIsRaisedFromTheDefaultAndTheFirstManagerSurvives) {
  Engine engine;
  HeadlessHost host(engine);
  engine.CreateObject("Main Camera")->AddComponent<Camera>();
  auto* manager = engine.CreateObject("Cameras")->AddComponent<MainCameraManager>();
  manager->defaultDepth = 2;
  host.RunFrames(1);
  EXPECT_EQ(manager->MainCamera.Get(), Camera::Main());
  // The depth is counted from defaultDepth each time, not from the last value: 2 + 3 = 5, and then
  // 2 - 1 = 1 rather than 4.
  manager->SetCamDepth(3);
  EXPECT_EQ(manager->CamDepth(), 5);
  manager->SetCamDepth(-1);
  EXPECT_EQ(manager->CamDepth(), 1);
  Ref<MainCameraManager> first(manager);
  // A second manager removes its own object as soon as it is added. No frame runs before the
  // check, and the Ref turns false where a plain pointer would dangle.
  Ref<SceneObject> second(engine.CreateObject("Cameras again"));
  second->AddComponent<MainCameraManager>();
  EXPECT_FALSE(second);
  EXPECT_EQ(MainCameraManager::Instance(), first.Get());
}

TEST(CanvasCameraTest, TheCanvasCameraNeverTakesOverAndGoesWithItsCanvas) {
  Engine engine;
  HeadlessHost host(engine);
  // The finder knows its camera only by the template's name, so the template is registered before
  // the frames in which the finder builds it.
  engine.RegisterTemplate("UICamera", [](SceneObject& root) { root.AddComponent<Camera>(); });
  auto* main = engine.CreateObject("Main Camera")->AddComponent<Camera>();
  SceneObject* canvasObj = engine.CreateObject("Overlay");
  canvasObj->AddComponent<Canvas>()->sortingOrder = 7;
  auto* finder = canvasObj->AddComponent<CanvasCameraFinder>();
  finder->cameraTemplate = "UICamera";
  SceneObject* topObj = engine.CreateObject("Top");
  // Starts as true so that the check for false below shows that MainCameraComponent changed it.
  topObj->AddComponent<Canvas>()->behindWorld = true;
  topObj->AddComponent<MainCameraComponent>();
  host.RunFrames(2);
  ASSERT_TRUE(finder->cam);
  // A copy, because the finder goes away with its canvas while the test still has to ask about the
  // camera.
  Ref<SceneObject> cam = finder->cam;
  EXPECT_EQ(finder->camDepth, 7);
  EXPECT_EQ(Camera::Main(), main);
  EXPECT_FALSE(topObj->GetComponent<Canvas>()->behindWorld);
  EXPECT_EQ(topObj->GetComponent<MainCameraComponent>()->camera.Get(), main);
  engine.Destroy(canvasObj);
  host.RunFrames(2);
  EXPECT_FALSE(cam);
}

TEST(AutoRotateTest, SpinsOnRealTimeUnlessToldToFollowTheGameClock) {
  for (bool ignoreTimeScale : {true, false}) {
    Engine engine;
    HeadlessHost host(engine);
    SceneObject* o = engine.CreateObject("Spinner");
    // Starting away from 0 shows that the spin adds to the rotation: 10 + 90 degrees a second for
    // one second = 100. A frame turns 1.5 degrees, so the tolerance of 0.5 does not forgive a
    // missed frame.
    o->SetLocalRotation(10);
    auto* spin = o->AddComponent<AutoRotate>();
    spin->speed = 90;
    spin->isIgnoreTimeScale = ignoreTimeScale;
    engine.SetTimeScale(0);  // paused
    host.RunFrames(60);      // a second of real time (it starts and turns in the first frame)
    if (ignoreTimeScale) EXPECT_NEAR(o->LocalRotation(), 100, 0.5f);
    else EXPECT_FLOAT_EQ(o->LocalRotation(), 10);
  }
}

TEST(AutoDestructParticleTest, RemovesItsObjectOnceTheEffectHasFinished) {
  Engine engine;
  HeadlessHost host(engine);
  auto built = engine.CreateDetached("Splash");  // as a template builds it: fields first
  SceneObject* sparks = built->AddChild("Sparks");
  built->AddComponent<AutoDestructParticle>()->particle = Ref<SceneObject>(sparks);
  SceneObject* fx = engine.Attach(std::move(built));
  Ref<SceneObject> ref(fx);
  host.RunSeconds(2);
  EXPECT_TRUE(ref);  // still playing
  // Switching the child off stands for the effect coming to its end. The component may take a
  // moment to notice, so the run that follows is a little over a second.
  sparks->SetActive(false);
  host.RunSeconds(1.1f);
  EXPECT_FALSE(ref);

  SceneObject* still = engine.CreateObject("NoEffect");
  Ref<SceneObject> stillRef(still);
  still->AddComponent<AutoDestructParticle>();  // no effect: nothing to wait for, nothing removed
  host.RunSeconds(1.1f);
  EXPECT_TRUE(stillRef);
}

}  // namespace
}  // namespace ws
