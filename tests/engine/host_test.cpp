// The hosts: the headless host's input and pictures, the window loop's idle and pacing
// decisions, logical sizing and letterboxing, and the window host itself on SDL's dummy video
// driver (no display needed): idling, waking, mouse mapping and fixed-length runs.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/host/FramePacing.h"
#include "engine/host/HeadlessHost.h"
#include "engine/host/RendererProbe.h"
#include "engine/host/WindowHost.h"
#include "engine/host/WindowManagerProbe.h"
#include "engine/render/Viewport.h"
#include "engine/ui/Graphics.h"

namespace ws {
namespace {

constexpr Color kRed{1, 0, 0, 1};

std::filesystem::path FreshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("wellspring-host-" + name + "-" + std::to_string(static_cast<long long>(::getpid())));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A canvas with one red button of 200 x 80 at `offset` from the centre; counts clicks.
struct ButtonScene {
  explicit ButtonScene(Engine& engine, Vec2 offset = {0, 0}) {
    engine.CreateObject("camera")->AddComponent<Camera>()->backgroundColor = Color::Black();
    SceneObject* canvas = engine.CreateObject("canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* b = canvas->AddChild("button");
    b->SetRectAnchored({0.5f, 0.5f}, {200, 80}, offset);
    b->AddComponent<Image>()->color = kRed;
    button = b->AddComponent<Button>();
    button->AddListener([this] { clicks++; });
  }
  Button* button = nullptr;
  int clicks = 0;
};

// ---------------------------------------------------------------------------------------------
// Headless host

TEST(hostHeadless, TapClicksAButtonExactlyOnce) {
  struct Case {
    const char* name;
    std::function<void(HeadlessHost&)> act;
    int clicks;
  };
  const Vec2 on{270, 480}, off{20, 20};
  const std::vector<Case> cases = {
      {"tap on", [&](HeadlessHost& h) { h.Tap(on); }, 1},
      {"tap off", [&](HeadlessHost& h) { h.Tap(off); }, 0},
      {"two taps", [&](HeadlessHost& h) { h.Tap(on); h.Tap(on); }, 2},
      {"press, slide off, release", [&](HeadlessHost& h) { h.Press(on); h.Move(off); h.Release(off); }, 0},
      {"down and up in one frame",
       [&](HeadlessHost& h) {
         h.GetEngine().GetInput().Queue({InputEvent::Type::PointerDown, on});
         h.GetEngine().GetInput().Queue({InputEvent::Type::PointerUp, on});
         h.Step();
       },
       1},
  };
  for (const Case& c : cases) {
    Engine engine;
    HeadlessHost host(engine);
    ButtonScene scene(engine);
    host.RunFrames(2);
    c.act(host);
    host.RunFrames(2);
    EXPECT_EQ(scene.clicks, c.clicks) << c.name;
  }
}

TEST(hostHeadless, TapClicksOnTheReleaseFrame) {
  Engine engine;
  HeadlessHost host(engine);
  ButtonScene scene(engine, {100, -200});  // screen centre (370, 680)
  host.RunFrames(1);
  host.Press({370, 680});
  EXPECT_EQ(scene.clicks, 0);
  host.Release({370, 680});
  EXPECT_EQ(scene.clicks, 1);
}

TEST(hostHeadless, ScreenshotWritesAPngThatLoadsBack) {
  auto dir = FreshDir("shot");
  struct Case {
    float pixelScale;
    int w, h;
  };
  for (Case c : {Case{1, 540, 960}, Case{2, 1080, 1920}}) {
    Engine engine;
    HeadlessOptions options;
    options.pixelScale = c.pixelScale;
    HeadlessHost host(engine, options);
    ButtonScene scene(engine);
    std::string path = (dir / "nested" / ("shot" + std::to_string(c.w) + ".png")).string();
    ASSERT_TRUE(host.Screenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->w, c.w);
    EXPECT_EQ(loaded->h, c.h);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    Uint32 centre = static_cast<Uint32*>(argb->pixels)[(c.h / 2) * argb->pitch / 4 + c.w / 2];
    Uint32 corner = static_cast<Uint32*>(argb->pixels)[2 * argb->pitch / 4 + 2];
    EXPECT_EQ(centre, 0xffff0000u);
    EXPECT_EQ(corner, 0xff000000u);
    Rgba8 read = host.ReadPixel(c.w / 2, c.h / 2);
    EXPECT_EQ(read, (Rgba8{255, 0, 0, 255}));
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
  }
  // A path that cannot be written (its folder is a file) fails with a log line.
  std::ofstream(dir / "plain-file") << "x";
  Engine engine;
  HeadlessHost host(engine);
  LogCapture log;
  EXPECT_FALSE(host.Screenshot((dir / "plain-file" / "shot.png").string()));
  EXPECT_TRUE(log.Contains("shot.png"));
  std::filesystem::remove_all(dir);
}

// A picture the size of a wide window holds the portrait screen between bars, as the window
// does (a headless run of the game with --size shows what a player sees), while input stays in
// logical pixels.
TEST(hostHeadless, AWindowSizedPictureFitsTheLogicalScreenAsTheWindowDoes) {
  Engine engine;
  HeadlessOptions options;
  options.outputWidth = 960;
  options.outputHeight = 540;
  HeadlessHost host(engine, options);
  ButtonScene scene(engine);
  EXPECT_EQ(engine.ScreenSize(), (Vec2{540, 960}));
  host.Tap({270, 480});
  EXPECT_EQ(scene.clicks, 1);
  // 540 x 960 at 0.5625 is 304 wide, from x 328: the 200 x 80 button is 112 x 45 at the centre.
  EXPECT_EQ(host.ReadPixel(480, 270), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(host.ReadPixel(480 - 70, 270), (Rgba8{0, 0, 0, 255}));
  EXPECT_EQ(host.ReadPixel(480, 270 - 30), (Rgba8{0, 0, 0, 255}));
}

TEST(hostHeadless, FramesDrawOnlyWhenAPictureIsAsked) {
  Engine engine;
  HeadlessHost host(engine);
  ButtonScene scene(engine);
  const auto& stats = host.Renderer().GetStats();
  host.RunFrames(30);
  EXPECT_EQ(stats.frames, 0);
  bool called = false;
  engine.AtEndOfFrame([&] { called = true; });
  host.Step();
  EXPECT_TRUE(called);
  EXPECT_EQ(stats.frames, 1) << "an end-of-frame callback (a screenshot) gets a drawn frame";
  host.RunFrames(5);
  EXPECT_EQ(stats.frames, 1);
  host.ReadPixel(0, 0);
  host.ReadPixel(1, 1);
  EXPECT_EQ(stats.frames, 2) << "pixel reads draw once per stepped frame";
}

class BackCounter : public Component {
 public:
  int backs = 0;
  void Update() override { backs += Engine::Current().GetInput().BackPressed() ? 1 : 0; }
};

TEST(hostHeadless, BackKeyIsSeenForOneFrame) {
  Engine engine;
  HeadlessHost host(engine);
  auto* back = engine.CreateObject("back")->AddComponent<BackCounter>();
  host.RunFrames(1);
  host.Back();
  host.RunFrames(3);
  EXPECT_EQ(back->backs, 1);
}

TEST(hostHeadless, StepsAreFixedSixtiethsOfASecond) {
  Engine engine;
  HeadlessHost host(engine);
  host.RunFrames(60);
  EXPECT_NEAR(engine.Time().unscaledTime, 1.0, 1e-4);
  EXPECT_FLOAT_EQ(engine.Time().unscaledDeltaTime, 1.0f / 60);
  host.RunSeconds(0.5f);
  EXPECT_EQ(engine.Time().frameCount, 90);
}

// ---------------------------------------------------------------------------------------------
// Loop decisions, pacing and sizing

TEST(hostPacing, IdleRule) {
  struct Case {
    const char* name;
    LoopState state;
    bool step;
    std::optional<double> wait;
  };
  const std::vector<Case> cases = {
      {"something moves", {true, std::nullopt, 0, false}, true, std::nullopt},
      {"still: wait for an event", {false, std::nullopt, 5, false}, false, std::nullopt},
      {"timer pending", {false, 2.0, 0.5, false}, false, 1.5},
      {"timer due", {false, 2.0, 2.0, false}, true, std::nullopt},
      {"timer overdue", {false, 0.0, 0.1, false}, true, std::nullopt},
      {"fixed-length run never idles", {false, std::nullopt, 0, true}, true, std::nullopt},
  };
  for (const Case& c : cases) {
    LoopDecision d = DecideNextFrame(c.state);
    EXPECT_EQ(d.step, c.step) << c.name;
    ASSERT_EQ(d.waitSeconds.has_value(), c.wait.has_value()) << c.name;
    if (c.wait) {
      EXPECT_NEAR(*d.waitSeconds, *c.wait, 1e-9) << c.name;
    }
  }
}

TEST(hostPacing, BusyFramesAreCappedFramesAfterIdleAreNot) {
  FramePacer pacer(60);
  const double i = 1.0 / 60;
  EXPECT_NEAR(pacer.BeginFrame(10.0, false), i, 1e-9);  // the first frame: one interval
  EXPECT_NEAR(pacer.NextFrameAt(), 10.0 + i, 1e-9);
  EXPECT_NEAR(pacer.BeginFrame(10.0 + i + 0.001, false), i + 0.001, 1e-9);
  EXPECT_NEAR(pacer.NextFrameAt(), 10.0 + 2 * i, 1e-9) << "on time: the cadence holds";
  EXPECT_NEAR(pacer.BeginFrame(12.0, false), FramePacer::kMaxBusyDelta, 1e-9) << "a stall is capped";
  EXPECT_NEAR(pacer.NextFrameAt(), 12.0 + i, 1e-9) << "and not caught up with a burst";
  EXPECT_NEAR(pacer.BeginFrame(22.0, true), 10.0, 1e-9) << "after idle: the whole pause";
  EXPECT_NEAR(pacer.NextFrameAt(), 22.0 + i, 1e-9);
  pacer.SetRate(30);
  pacer.BeginFrame(22.0 + i, false);
  EXPECT_NEAR(pacer.NextFrameAt(), 22.0 + i + 1.0 / 30, 1e-9);
}

TEST(hostViewport, LogicalSizeGrowsForTallWindowsAndLetterboxesWideOnes) {
  struct Case {
    float w, h;
    Vec2 logical;
    float x, y, scale;
  };
  const std::vector<Case> cases = {
      {540, 960, {540, 960}, 0, 0, 1},
      {1080, 1920, {540, 960}, 0, 0, 2},
      {540, 1170, {540, 1170}, 0, 0, 1},            // a tall phone shows more
      {300, 960, {540, 1728}, 0, 0, 300.0f / 540},  // very tall
      {1000, 960, {540, 960}, 230, 0, 1},           // wide: bars at the sides
      {1920, 1080, {540, 960}, (1920 - 607.5f) / 2, 0, 1.125f},
  };
  for (const Case& c : cases) {
    Vec2 logical = LogicalSizeForWindow(c.w, c.h);
    EXPECT_NEAR(logical.x, c.logical.x, 0.01) << c.w << "x" << c.h;
    EXPECT_NEAR(logical.y, c.logical.y, 0.01) << c.w << "x" << c.h;
    Letterbox box = FitLetterbox(logical, c.w, c.h);
    EXPECT_NEAR(box.x, c.x, 0.01) << c.w << "x" << c.h;
    EXPECT_NEAR(box.y, c.y, 0.01) << c.w << "x" << c.h;
    EXPECT_NEAR(box.scale, c.scale, 1e-4) << c.w << "x" << c.h;
    // The centre of the window is the centre of the logical screen; a bar point is outside it.
    Vec2 centre = box.ToLogical({c.w / 2, c.h / 2});
    EXPECT_NEAR(centre.x, logical.x / 2, 0.01);
    EXPECT_NEAR(centre.y, logical.y / 2, 0.01);
    if (c.x > 1) {
      EXPECT_LT(box.ToLogical({1, c.h / 2}).x, 0);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The renderer decision, from what the environment says (the machine's own signals are below)

TEST(hostRenderer, SoftwareUnlessARealGpuIsBehindOpenGL) {
  RendererSignals gpu;  // a desktop with a GPU and an X server that renders directly
  gpu.videoDriver = "x11";
  gpu.gpuDevice = true;
  gpu.serverDirect = true;
  struct Case {
    const char* what;
    RendererChoice option;
    std::function<void(RendererSignals&)> change;
    bool accelerated;
  };
  const Case cases[] = {
      {"a real GPU", RendererChoice::Auto, [](RendererSignals&) {}, true},
      {"wayland with a GPU", RendererChoice::Auto, [](RendererSignals& s) { s.videoDriver = "wayland", s.serverDirect.reset(); }, true},
      {"no GPU device", RendererChoice::Auto, [](RendererSignals& s) { s.gpuDevice = false; }, false},
      {"Xvfb on a GPU machine", RendererChoice::Auto, [](RendererSignals& s) { s.serverDirect = false; }, false},
      {"X server not asked", RendererChoice::Auto, [](RendererSignals& s) { s.serverDirect.reset(); }, true},
      {"LIBGL_ALWAYS_SOFTWARE=1", RendererChoice::Auto, [](RendererSignals& s) { s.libglAlwaysSoftware = "1"; }, false},
      {"LIBGL_ALWAYS_SOFTWARE=0", RendererChoice::Auto, [](RendererSignals& s) { s.libglAlwaysSoftware = "0"; }, true},
      {"GALLIUM_DRIVER=llvmpipe", RendererChoice::Auto, [](RendererSignals& s) { s.galliumDriver = "llvmpipe"; }, false},
      {"GALLIUM_DRIVER=radeonsi", RendererChoice::Auto, [](RendererSignals& s) { s.galliumDriver = "radeonsi"; }, true},
      {"dummy video", RendererChoice::Auto, [](RendererSignals& s) { s.videoDriver = "dummy"; }, false},
      {"forced software", RendererChoice::Auto, [](RendererSignals& s) { s.forced = "Software"; }, false},
      {"forced gpu without one", RendererChoice::Auto, [](RendererSignals& s) { s.forced = "gpu", s.gpuDevice = false; }, true},
      {"unknown value: decided", RendererChoice::Auto, [](RendererSignals& s) { s.forced = "fast"; }, true},
      {"asked for software", RendererChoice::Software, [](RendererSignals& s) { s.forced = "gpu"; }, false},
      {"asked for the GPU", RendererChoice::Accelerated, [](RendererSignals& s) { s.gpuDevice = false; }, true},
  };
  for (const Case& c : cases) {
    RendererSignals s = gpu;
    c.change(s);
    RendererDecision d = DecideRenderer(c.option, s);
    EXPECT_EQ(d.accelerated, c.accelerated) << c.what << ": " << d.reason;
    EXPECT_FALSE(d.reason.empty()) << c.what;
    // Only a guess from the machine may be undone after the renderer is made.
    EXPECT_EQ(d.guessed, c.option == RendererChoice::Auto && s.forced != "gpu" && s.forced != "Software") << c.what;
    EXPECT_EQ(d.warning.empty(), s.forced != "fast") << c.what;
  }
  EXPECT_TRUE(IsSoftwareGlRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(IsSoftwareGlRenderer("Software Rasterizer"));
  EXPECT_FALSE(IsSoftwareGlRenderer("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)"));
}

// ---------------------------------------------------------------------------------------------
// The window host, on the dummy video driver

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);  // never open a real window from a test
  }
  // Runs loop turns until the loop goes idle (no frame for a zero wait).
  static void Settle(WindowHost& host) {
    for (int i = 0; i < 20 && host.RunOnce(0); ++i) {
    }
  }
};

// Suites are named after their file so `ctest -R host` picks them out.
using hostWindow = WindowHostTest;

// Video starts with an empty compose table; the player's own setting (or none) must be back
// for the rest of the run, or a browser the game opens for a link would lose its dead keys.
TEST_F(hostWindow, EarlyVideoPutsTheComposeSettingBack) {
  for (const char* players : {static_cast<const char*>(nullptr), "/home/player/.XCompose"}) {
    if (players) setenv("XCOMPOSEFILE", players, 1);
    else unsetenv("XCOMPOSEFILE");
    {
      EarlyVideo video;
      const char* now = std::getenv("XCOMPOSEFILE");
      if (players) EXPECT_STREQ(now, players);
      else EXPECT_EQ(now, nullptr) << now;
    }
    const char* after = std::getenv("XCOMPOSEFILE");
    if (players) EXPECT_STREQ(after, players);
    else EXPECT_EQ(after, nullptr);
  }
  unsetenv("XCOMPOSEFILE");
}

// The task that outlasts the start runs with the player's compose setting already back (so
// the environment never changes under it) and is waited for by JoinAfter, not the constructor.
TEST_F(hostWindow, EarlyVideosLaterTaskRunsAfterTheComposeSettingIsBackAndIsJoinedLater) {
  setenv("XCOMPOSEFILE", "/home/player/.XCompose", 1);
  std::string duringVideo, later;
  std::atomic<bool> release{false}, finished{false};
  {
    EarlyVideo video({[&] { duringVideo = std::getenv("XCOMPOSEFILE"); }}, [&] {
      later = std::getenv("XCOMPOSEFILE");
      while (!release) std::this_thread::yield();
      finished = true;
    });
    EXPECT_EQ(duringVideo, "/dev/null");
    EXPECT_FALSE(finished) << "the constructor waited for the later task";
    release = true;
    video.JoinAfter();
    EXPECT_TRUE(finished);
    EXPECT_EQ(later, "/home/player/.XCompose");
    video.JoinAfter();  // a second join returns at once
  }
  unsetenv("XCOMPOSEFILE");
}

TEST_F(hostWindow, IdlesUntilWorkIsPostedFromAnotherThread) {
  Engine engine;
  ButtonScene scene(engine);
  WindowOptions options;
  options.vsync = false;
  WindowHost host(engine, options);
  if (!host.Ok()) GTEST_SKIP() << "no video driver";
  Settle(host);
  long long stepped = host.FramesStepped(), presented = host.FramesPresented();
  EXPECT_GE(presented, 1);
  EXPECT_FALSE(host.RunOnce(0.05));
  EXPECT_FALSE(host.RunOnce(0.05));
  EXPECT_EQ(host.FramesStepped(), stepped) << "an unchanging screen steps no frames";
  EXPECT_EQ(host.FramesPresented(), presented);

  std::atomic<bool> ran{false};
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine.Work().Post([&] { ran = true; });
  });
  auto t0 = std::chrono::steady_clock::now();
  bool steppedNow = false;
  for (int i = 0; i < 5 && !ran; ++i) steppedNow = host.RunOnce(5.0) || steppedNow;
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  poster.join();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(steppedNow);
  EXPECT_LT(waited, 2.0) << "the post woke the wait";
}

class RealtimeWaiter : public Component {
 public:
  double wokeAt = -1;
  float wokeDelta = 0;
  void Start() override { StartRoutine(Wait()); }
  Routine Wait() {
    co_await WaitForSecondsRealtime(0.6f);
    wokeAt = Engine::Current().Time().unscaledTime;
    wokeDelta = Engine::Current().Time().unscaledDeltaTime;
  }
};

TEST_F(hostWindow, TimedRoutineWakesTheIdleLoopWithTheRealElapsedTime) {
  Engine engine;
  ButtonScene scene(engine);
  auto* waiter = engine.CreateObject("waiter")->AddComponent<RealtimeWaiter>();
  WindowOptions options;
  options.vsync = false;
  WindowHost host(engine, options);
  if (!host.Ok()) GTEST_SKIP() << "no video driver";
  auto t0 = std::chrono::steady_clock::now();
  while (waiter->wokeAt < 0 && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(3)) host.RunOnce(1.0);
  ASSERT_GE(waiter->wokeAt, 0.6);
  EXPECT_LT(waiter->wokeAt, 1.2);
  EXPECT_LT(host.FramesStepped(), 12) << "it slept instead of running 60 frames a second";
  EXPECT_GT(waiter->wokeDelta, FramePacer::kMaxBusyDelta) << "the frame after the pause carries all of it";
}

// After the loop has slept, an animation that starts is drawn from its start: the frame that
// ends the sleep moves tweens by one frame, not by the time slept.
TEST_F(hostWindow, AnAnimationStartedAfterAnIdleWaitIsFirstDrawnAtItsStart) {
  Engine engine;
  ButtonScene scene(engine);
  WindowOptions options;
  options.vsync = false;
  WindowHost host(engine, options);
  if (!host.Ok()) GTEST_SKIP() << "no video driver";
  Settle(host);
  EXPECT_FALSE(host.RunOnce(0.3));  // sleeps the whole 0.3 s: nothing wants a frame
  SceneObject* pressed = engine.CreateObject("pressed");
  Tweens::MoveLocal(pressed, {1, 0, 0}, 0.4f)->SetEase(Ease::Linear);
  ASSERT_TRUE(host.RunOnce(0));
  EXPECT_GT(pressed->LocalPosition().x, 0);
  EXPECT_LT(pressed->LocalPosition().x, 0.1f) << "the sleep was played into the tween (0.3 s of 0.4 s is 0.75)";
}

// A software window keeps opaque rasters in its own pixel format (no alpha channel): faded,
// tinted and stretched they must still draw as any texture does.
TEST_F(hostWindow, OpaqueArtInTheWindowsOwnFormatStillFadesAndTints) {
  Engine engine;
  engine.CreateObject("camera")->AddComponent<Camera>()->backgroundColor = kRed;
  SceneObject* canvas = engine.CreateObject("canvas");
  canvas->AddComponent<Canvas>();
  auto image = [&](Vec2 size, Vec2 at, Color color) {
    SceneObject* o = canvas->AddChild("image");
    o->SetRectAnchored({0.5f, 0.5f}, size, at);
    o->AddComponent<Image>()->color = color;
  };
  image({200, 200}, {-150, 0}, Color{1, 1, 1, 0.5f});  // white at half: pink over the red
  image({200, 200}, {150, 0}, Color{0, 1, 0, 1});      // the white raster tinted green
  WindowOptions options;
  options.vsync = false;
  options.width = 540;
  options.height = 960;
  WindowHost host(engine, options);
  if (!host.Ok()) GTEST_SKIP() << "no video driver";
  struct Probe {
    int x, y;
    Uint8 r, g, b;
  };
  std::vector<Probe> probes = {{120, 480, 255, 128, 128}, {420, 480, 0, 255, 0}, {270, 100, 255, 0, 0}};
  engine.AtEndOfFrame([&] {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(host.Renderer().Sdl(), &w, &h);
    for (Probe& p : probes) {
      SDL_Rect at{p.x * w / 540, p.y * h / 960, 1, 1};
      Uint32 pixel = 0;
      ASSERT_EQ(SDL_RenderReadPixels(host.Renderer().Sdl(), &at, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
      EXPECT_NEAR(int((pixel >> 16) & 255), p.r, 2) << p.x;
      EXPECT_NEAR(int((pixel >> 8) & 255), p.g, 2) << p.x;
      EXPECT_NEAR(int(pixel & 255), p.b, 2) << p.x;
    }
    probes.clear();
  });
  Settle(host);
  EXPECT_TRUE(probes.empty()) << "the frame was drawn";
}

TEST_F(hostWindow, MouseActsAsOneTouchThroughTheLetterbox) {
  Engine engine;
  ButtonScene scene(engine, {100, -200});  // logical screen centre (370, 680)
  auto* back = engine.CreateObject("back")->AddComponent<BackCounter>();
  WindowOptions options;
  options.vsync = false;
  WindowHost host(engine, options);
  if (!host.Ok()) GTEST_SKIP() << "no video driver";
  Settle(host);
  int w = 0, h = 0;
  SDL_GetWindowSize(host.Window(), &w, &h);
  Letterbox box = FitLetterbox(engine.ScreenSize(), float(w), float(h));
  Vec2 at = box.ToOutput({370, 680});
  EXPECT_NEAR(host.WindowToScreen(at).x, 370, 0.01);

  auto mouse = [&](Uint32 type, Uint32 which, Vec2 p) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.windowID = SDL_GetWindowID(host.Window());
    e.button.x = static_cast<int>(std::lround(p.x));
    e.button.y = static_cast<int>(std::lround(p.y));
    SDL_PushEvent(&e);
  };
  auto window = [&](Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = SDL_GetWindowID(host.Window());
    SDL_PushEvent(&e);
  };
  mouse(SDL_MOUSEBUTTONDOWN, 0, at);
  mouse(SDL_MOUSEBUTTONUP, 0, at);
  Settle(host);
  EXPECT_EQ(scene.clicks, 1);

  mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, at);  // touch-synthesised mouse: ignored
  mouse(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, at);
  Settle(host);
  EXPECT_EQ(scene.clicks, 1);

  mouse(SDL_MOUSEBUTTONDOWN, 0, at);
  window(SDL_WINDOWEVENT_FOCUS_LOST);  // cancels the held press
  mouse(SDL_MOUSEBUTTONUP, 0, at);
  window(SDL_WINDOWEVENT_FOCUS_GAINED);
  Settle(host);
  EXPECT_EQ(scene.clicks, 1);

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  key.key.windowID = SDL_GetWindowID(host.Window());
  SDL_PushEvent(&key);
  Settle(host);
  EXPECT_EQ(back->backs, 1);
}

// What the input says in each frame about the right and middle buttons and character keys.
struct ButtonWatcher : Component {
  int rightDowns = 0, rightUps = 0, middleHeldFrames = 0, ctrlS = 0, plainL = 0;
  Vec2 lastRight{};
  void Update() override {
    const Input& in = Engine::Current().GetInput();
    if (in.GetMouseButtonDown(1)) {
      ++rightDowns;
      lastRight = in.PointerPosition();
    }
    rightUps += in.GetMouseButtonUp(1);
    middleHeldFrames += in.GetMouseButton(2);
    ctrlS += in.CharPressed('s', true);
    plainL += in.CharPressed('l', false);
  }
};

TEST_F(hostWindow, RightAndMiddleButtonsAndCharacterKeysAreStateAndAGuardCanHoldTheClose) {
  Engine engine;
  ButtonScene scene(engine, {100, -200});
  auto* watch = engine.CreateObject("watch")->AddComponent<ButtonWatcher>();
  WindowOptions options;
  options.vsync = false;
  WindowHost host(engine, options);
  if (!host.Ok()) GTEST_SKIP() << "no video driver";
  Settle(host);
  int w = 0, h = 0;
  SDL_GetWindowSize(host.Window(), &w, &h);
  Vec2 at = FitLetterbox(engine.ScreenSize(), float(w), float(h)).ToOutput({370, 680});
  auto push = [&](Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.windowID = SDL_GetWindowID(host.Window());
    e.button.x = static_cast<int>(std::lround(at.x));
    e.button.y = static_cast<int>(std::lround(at.y));
    SDL_PushEvent(&e);
  };
  push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
  Settle(host);
  push(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
  Settle(host);
  EXPECT_EQ(watch->rightDowns, 1);
  EXPECT_EQ(watch->rightUps, 1);
  EXPECT_NEAR(watch->lastRight.x, 370, 0.5);
  EXPECT_EQ(scene.clicks, 0);  // the right button presses nothing

  push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
  Settle(host);
  EXPECT_TRUE(engine.GetInput().GetMouseButton(2));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  focus.window.windowID = SDL_GetWindowID(host.Window());
  SDL_PushEvent(&focus);
  Settle(host);
  EXPECT_FALSE(engine.GetInput().GetMouseButton(2));  // its release never comes
  EXPECT_GE(watch->middleHeldFrames, 1);

  auto key = [&](SDL_Keycode code, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = code;
    e.key.keysym.mod = mod;
    e.key.windowID = SDL_GetWindowID(host.Window());
    SDL_PushEvent(&e);
    Settle(host);
  };
  key(SDLK_s, KMOD_LCTRL);
  key(SDLK_l, KMOD_NONE);
  key(SDLK_s, KMOD_NONE);
  EXPECT_EQ(watch->ctrlS, 1);
  EXPECT_EQ(watch->plainL, 1);

  int asked = 0;
  engine.SetCloseGuard([&asked] { return ++asked == 1; });  // holds the first close only
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  Settle(host);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(host.QuitRequested());  // the game took the close over
  SDL_PushEvent(&quit);
  Settle(host);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(host.QuitRequested());
}

TEST_F(hostWindow, ResizingKeepsTheLogicalScreenAndTheDrawing) {
  Engine engine;
  ButtonScene scene(engine);
  WindowOptions options;
  options.vsync = false;
  WindowHost host(engine, options);
  if (!host.Ok()) GTEST_SKIP() << "no video driver";
  Settle(host);
  struct Case {
    int w, h;
    Vec2 logical;
  };
  // The renderer never changes with the size (it was chosen before the window): software here.
  for (Case c : {Case{500, 1000, {540, 1080}}, Case{800, 600, {540, 960}}, Case{1600, 1200, {540, 960}}}) {
    long long presented = host.FramesPresented();
    SDL_SetWindowSize(host.Window(), c.w, c.h);
    Settle(host);
    EXPECT_EQ(engine.ScreenSize(), c.logical) << c.w << "x" << c.h;
    EXPECT_GT(host.FramesPresented(), presented) << "a resize redraws";
    Vec2 centre = host.WindowToScreen({c.w / 2.0f, c.h / 2.0f});
    EXPECT_NEAR(centre.x, c.logical.x / 2, 1);
    EXPECT_NEAR(centre.y, c.logical.y / 2, 1);
  }
  EXPECT_FALSE(host.Accelerated());
  bool drew = false;
  engine.AtEndOfFrame([&] { drew = true; });
  Settle(host);
  EXPECT_TRUE(drew);
}

// F11 twice: the whole display, then the window as it was, and each time the drawing fills what
// the window really is. On SDL's dummy driver this is SDL's own fullscreen; run under a bare X
// server (SDL_VIDEODRIVER=x11 xvfb-run ...) it is the path without a window manager, where the
// host moves the window over the display itself.
TEST_F(hostWindow, FullscreenCoversTheDisplayAndASecondToggleRestoresTheWindow) {
  Engine engine;
  ButtonScene scene(engine);
  WindowOptions options;
  options.vsync = false;
  options.width = 480;
  options.height = 270;
  WindowHost host(engine, options);
  if (!host.Ok()) GTEST_SKIP() << "no video driver";
  Settle(host);
  int w0 = 0, h0 = 0;
  SDL_GetWindowSize(host.Window(), &w0, &h0);
  SDL_Rect display;
  ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(host.Window()), &display), 0);
  auto drawnSize = [&] {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(host.Renderer().Sdl(), &w, &h);
    return std::pair{w, h};
  };
  for (bool on : {true, false, true, false}) {
    SCOPED_TRACE(on ? "fullscreen" : "windowed");
    host.ToggleFullscreen();
    for (int i = 0; i < 10; ++i) host.RunOnce(0.005);  // the resize arrives as events
    Settle(host);
    EXPECT_EQ(host.IsFullscreen(), on);
    int w = 0, h = 0;
    SDL_GetWindowSize(host.Window(), &w, &h);
    EXPECT_EQ(std::pair(w, h), on ? std::pair(display.w, display.h) : std::pair(w0, h0));
    EXPECT_EQ(drawnSize(), std::pair(w, h));
    EXPECT_EQ(host.Renderer().LastLetterbox().Height(), static_cast<float>(h)) << "the game fills the height";
    int xw = 0, xh = 0;
    if (X11WindowSize(host.Window(), &xw, &xh)) {
      EXPECT_EQ(std::pair(xw, xh), std::pair(w, h)) << "as the X server has it";
    }
  }
}

// The game's way: the device opens on a worker once the first frame is up, the idle loop is
// woken for it, and the music asked for before then starts.
TEST_F(hostWindow, OpensTheSoundDeviceAfterTheFirstFrameAndStartsTheWaitingMusic) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  AudioOptions audioOptions;
  audioOptions.openLater = true;
  Audio audio(audioOptions);
  Engine engine;
  ButtonScene scene(engine);
  auto* music = engine.CreateObject("music")->AddComponent<AudioSource>();
  music->clip = AudioClip::FromSamples("hum", std::vector<float>(22050 * 2, 0.1f), 22050, 1);
  music->loop = true;
  music->Play();
  WindowOptions options;
  options.vsync = false;
  WindowHost host(engine, options);
  if (!host.Ok()) GTEST_SKIP() << "no video driver";
  EXPECT_TRUE(audio.Opening()) << "nothing opens before the first frame";
  for (int i = 0; i < 100 && audio.Opening(); ++i) host.RunOnce(0.05);
  ASSERT_FALSE(audio.Opening());
  ASSERT_FALSE(audio.IsSilent());
  EXPECT_TRUE(music->IsPlaying());
}

// Forced to OpenGL where the video driver has none: the window is made without it and draws.
TEST_F(hostWindow, AGpuAskedForWhereThereIsNoneDrawsInSoftware) {
  setenv("WELLSPRING_RENDERER", "gpu", 1);
  Engine engine;
  ButtonScene scene(engine);
  WindowOptions options;
  options.vsync = false;
  options.maxFrames = 2;
  LogCapture log;
  WindowHost host(engine, options);
  unsetenv("WELLSPRING_RENDERER");
  if (std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") != "dummy")
    GTEST_SKIP() << "needs the dummy video driver, which has no OpenGL";
  ASSERT_TRUE(host.Ok());
  EXPECT_FALSE(host.Accelerated());
  EXPECT_TRUE(log.Contains("drawing in software"));
  EXPECT_EQ(host.Run(), 0);
  EXPECT_EQ(host.FramesPresented(), 2);
}

TEST_F(hostWindow, FixedLengthRunStopsAndWritesItsScreenshot) {
  auto dir = FreshDir("window");
  Engine engine;
  ButtonScene scene(engine);
  WindowOptions options;
  options.vsync = false;
  options.maxFrames = 5;
  options.screenshotPath = (dir / "last.png").string();
  WindowHost host(engine, options);
  if (!host.Ok()) GTEST_SKIP() << "no video driver";
  EXPECT_EQ(host.Run(), 0);
  EXPECT_EQ(host.FramesStepped(), 5);
  EXPECT_EQ(host.FramesPresented(), 5) << "fixed-length runs draw every frame";
  SDL_Surface* shot = IMG_Load(options.screenshotPath.c_str());
  ASSERT_NE(shot, nullptr);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(host.Renderer().Sdl(), &w, &h);
  EXPECT_EQ(shot->w, w);
  EXPECT_EQ(shot->h, h);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
  EXPECT_EQ(static_cast<Uint32*>(argb->pixels)[(h / 2) * argb->pitch / 4 + w / 2], 0xffff0000u);
  SDL_FreeSurface(argb);
  SDL_FreeSurface(shot);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ws
