// The desktop window: SDL events in, paced frames out, and nothing at all while idle.
#include "engine/host/WindowHost.h"

#include <SDL.h>

#include <chrono>
#include <ctime>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "engine/host/KeyNames.h"
#include "engine/host/WindowIcon.h"
#include "engine/host/WindowManagerProbe.h"
#include "engine/render/Viewport.h"

namespace ws {
namespace {

// Far outside any canvas: a release here never counts as a click.
constexpr Vec2 kNowhere{-100000, -100000};

// Shrinks a 9:16 window to fit the usable part of the display (a 768-pixel-high laptop
// screen cannot show 960 pixels of window).
void FitToDisplay(int* w, int* h) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) return;
  float limit = usable.h * 0.92f;
  if (*h <= limit) return;
  float k = limit / *h;
  *w = std::max(1, static_cast<int>(*w * k));
  *h = std::max(1, static_cast<int>(*h * k));
}

// After an OpenGL renderer is made its context is current: GL_RENDERER names the driver.
bool DrawsInSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string(info.name).rfind("opengl", 0) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name && IsSoftwareGlRenderer(reinterpret_cast<const char*>(name));
}

// Set before SDL's video starts, whoever starts it first.
void SetWindowHints() {
  // The mouse is the touch: no synthetic mouse events from touches nor touches from the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // A software window draws straight into an X shared-memory image; by default SDL would bring
  // up OpenGL underneath it just to show that image, which is the slow start we avoid.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// Sets one environment variable for the life of the object and then puts back what was there
// (the value, or no variable). Only while no other thread runs: the environment is not locked.
class EnvironmentOverride {
 public:
  EnvironmentOverride(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    setenv(name, value, 1);
  }
  ~EnvironmentOverride() {
    if (previous_) setenv(name_, previous_->c_str(), 1);
    else unsetenv(name_);
  }
  EnvironmentOverride(const EnvironmentOverride&) = delete;
  EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

}  // namespace

EarlyVideo::EarlyVideo(const std::vector<std::function<void()>>& alongside, std::function<void()> after) {
  SetWindowHints();
  {
    // Xlib's own input method parses the locale's whole compose table when video starts
    // (~6,000 lines for a UTF-8 locale, ~5 ms of a ~10 ms start) so that dead keys can compose
    // typed text. The game reads keys, never typed text, so it starts with an empty table; the
    // variable is put back at once, so the programs the game starts (a browser for a link)
    // compose as the player set up. Set before the workers start and put back after they end:
    // the environment must not change under another thread.
    EnvironmentOverride noCompose("XCOMPOSEFILE", "/dev/null");
    std::vector<std::thread> workers;
    for (const std::function<void()>& task : alongside) workers.emplace_back(task);
    // A failure is the window host's to report: it tries again and says why there is no window.
    started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    for (std::thread& worker : workers) worker.join();
  }
  if (after) after_ = std::thread(std::move(after));
}

void EarlyVideo::JoinAfter() {
  if (after_.joinable()) after_.join();
}

EarlyVideo::~EarlyVideo() {
  JoinAfter();
  if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

WindowHost::WindowHost(Engine& engine, WindowOptions options) : engine_(engine), options_(std::move(options)) {
  SetWindowHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("window: SDL video failed to start (") + SDL_GetError() + "); no window");
    return;
  }
  ownsVideo_ = true;
  RendererDecision choice = DecideRenderer(options_.renderer, ReadRendererSignals());
  if (!choice.warning.empty()) Log::Warning("window: " + choice.warning);
  Log::Info(std::string("window: drawing ") + (choice.accelerated ? "with OpenGL" : "in software") + " (" +
            choice.reason + ")");
  int w = options_.width > 0 ? options_.width : 540, h = options_.height > 0 ? options_.height : 960;
  FitToDisplay(&w, &h);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // A fullscreen start makes the window hidden and goes fullscreen before showing it, the same
  // way F11 does: created with SDL's fullscreen flag on a display without a window manager, the
  // window would keep its windowed size while SDL drew for the whole display.
  if (options_.fullscreen) flags |= SDL_WINDOW_HIDDEN;
  // Made for OpenGL from the start: SDL would otherwise re-make it when the renderer comes.
  if (choice.accelerated) {
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               flags | SDL_WINDOW_OPENGL);
    if (!window_) {
      Log::Warning(std::string("window: no OpenGL window (") + SDL_GetError() + "); drawing in software");
      choice.accelerated = false;
    }
  }
  if (!window_)
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    Log::Error(std::string("window: cannot create the window (") + SDL_GetError() + ")");
    return;
  }
  if (options_.fullscreen) {
    SetFullscreen(true);
    SDL_ShowWindow(window_);
  }
  SDL_SetWindowMinimumSize(window_, 135, 240);
  if (!CreateRenderer(choice.accelerated, choice.guessed)) {
    Log::Error(std::string("window: cannot create a renderer (") + SDL_GetError() + ")");
    return;
  }
  renderer_ = std::make_unique<SdlRenderer>(engine_, sdl_);
  // Fixed-length runs (tools, screenshots) rasterise synchronously so their pictures are exact.
  renderer_->SetProgressiveRasters(options_.maxFrames == 0);
  renderer_->SetSkipUnchangedFrames(options_.maxFrames == 0);  // fixed-length runs present every frame
  engine_.SetRenderer(renderer_.get());
  engine_.SetRenderEveryFrame(true);
  UpdateScreenSize();

  wakeEvent_ = SDL_RegisterEvents(1);
  if (wakeEvent_ != static_cast<Uint32>(-1)) {
    // Only copies go into the waker: a post racing with this host's destruction stays safe.
    Uint32 type = wakeEvent_;
    auto pending = wakePending_;
    waker_ = [type, pending] {
      if (pending->exchange(true)) return;  // one wake event in flight is enough
      SDL_Event e{};
      e.type = type;
      if (SDL_PushEvent(&e) <= 0) pending->store(false);  // not queued: let the next post try
    };
    engine_.Work().SetWaker(waker_);
  }
  pacer_.SetRate(engine_.Time().targetFrameRate);
  lastStep_ = startedAt_ = Now();
  // The game's fullscreen switch does what F11 does.
  engine_.SetDisplayHooks({[this] { return IsFullscreen(); },
                           [this](bool on) { SetFullscreen(on); }});
}

bool WindowHost::CreateRenderer(bool accelerated, bool guessed) {
  if (accelerated) {
    Uint32 flags = SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    sdl_ = SDL_CreateRenderer(window_, -1, flags);
    if (sdl_ && guessed && DrawsInSoftwareGl(sdl_)) {
      // The guess was wrong (a GPU device whose OpenGL is still Mesa's rasteriser): the same
      // window takes SDL's software renderer instead, which needs no new window.
      Log::Info("window: OpenGL here is a software rasteriser; drawing in software");
      SDL_DestroyRenderer(sdl_);
      sdl_ = nullptr;
    } else if (sdl_) {
      accelerated_ = true;
      return true;
    } else {
      Log::Warning(std::string("window: no GPU renderer (") + SDL_GetError() + "); drawing in software");
    }
  }
  accelerated_ = false;
  sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  return sdl_ != nullptr;
}

WindowHost::~WindowHost() {
  if (Audio* a = Audio::Current()) a->FinishOpening();
  engine_.Work().SetWaker({});
  engine_.SetDisplayHooks({});
  if (engine_.Renderer() == renderer_.get()) engine_.SetRenderer(nullptr);
  renderer_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

double WindowHost::Now() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void WindowHost::RequestQuit() {
  quit_ = true;
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

int WindowHost::Run() {
  if (!Ok()) return 1;
  while (!quit_) {
    if (options_.maxFrames > 0 && frames_ >= options_.maxFrames) break;
    RunOnce(-1);
  }
  if (options_.maxFrames == 0 && !options_.screenshotPath.empty() && drewAny_ && Ok()) {
    engine_.RenderNow();
    renderer_->SavePng(options_.screenshotPath);
  }
  return Ok() ? 0 : 1;  // losing the renderer mid-run is a failure
}

bool WindowHost::RunOnce(double maxWaitSeconds) {
  if (!Ok()) return false;
  PumpEvents();
  if (Audio* a = Audio::Current()) a->Update();  // the sound device, once its worker is done
  if (quit_) return false;
  auto decide = [&] {
    LoopState s;
    s.wantsFrames = engine_.WantsFrames();
    s.untilWake = untilWake_;
    s.sinceLastStep = Now() - lastStep_;
    s.neverIdle = options_.maxFrames > 0;
    return DecideNextFrame(s);
  };
  LoopDecision d = decide();
  if (!d.step) {
    double wait = d.waitSeconds.value_or(-1);
    if (maxWaitSeconds >= 0 && (wait < 0 || wait > maxWaitSeconds)) wait = maxWaitSeconds;
    idled_ = true;
    SDL_Event e;
    int timeoutMs = wait < 0 ? -1 : static_cast<int>(std::min(std::ceil(wait * 1000), double(INT_MAX)));
    if (timeoutMs != 0 && SDL_WaitEventTimeout(&e, timeoutMs)) {
      HandleEvent(e);
      PumpEvents();
    }
    if (quit_) return false;
    d = decide();
    if (!d.step) return false;
  }
  StepFrame(idled_);
  return true;
}

void WindowHost::StepFirstFrame() {
  if (Ok() && frames_ == 0) StepFrame(false);
}

void WindowHost::StepFrame(bool afterIdle) {
  pacer_.SetRate(engine_.Time().targetFrameRate);
  if (!afterIdle) {
    double wait = pacer_.NextFrameAt() - Now();
    if (wait > 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(wait));
      PumpEvents();  // input that arrived while sleeping belongs to this frame
      if (quit_ || !Ok()) return;
    }
  }
  double start = Now();
  double dt = pacer_.BeginFrame(start, afterIdle);
  idled_ = false;
  bool last = options_.maxFrames > 0 && frames_ + 1 >= options_.maxFrames;
  if (last && !options_.screenshotPath.empty()) {
    std::string path = options_.screenshotPath;
    engine_.AtEndOfFrame([this, path] {
      if (renderer_) renderer_->SavePng(path);
    });
  }
  if (afterIdle)
    engine_.StepAfterWait(static_cast<float>(dt));  // the clocks jump the gap; tweens start from their start
  else
    engine_.Step(static_cast<float>(dt));
  frames_++;
  if (engine_.QuitRequested()) quit_ = true;  // the game's own quit: as closing the window
  lastStep_ = start;
  untilWake_ = engine_.SecondsUntilNextWake();
  bool drawn = renderer_ && renderer_->TakeFrameDrawn();
  double took = Now() - start;
  if (drawn) {
    // In software a frame that changed only some rectangles sends only those to the X server.
    const std::vector<SDL_Rect>& damage = renderer_->LastDamage();
    if (accelerated_ || damage.empty() ||
        SDL_UpdateWindowSurfaceRects(window_, damage.data(), static_cast<int>(damage.size())) != 0)
      SDL_RenderPresent(sdl_);
    drewAny_ = true;
    if (presented_++ == 0) {
      if (onFirstPresent_) onFirstPresent_();
      Log::Info("window: first frame drawn in " + std::to_string(static_cast<int>(took * 1000)) + " ms");
      // The icon is drawn pixel by pixel (~1 ms); a window manager shows it a frame later.
      if (SDL_Surface* icon = MakeWindowIcon(64)) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
      }
      // Only now the sound device, on a worker: without one SDL would hold this thread ~100 ms.
      if (Audio* a = Audio::Current()) a->StartOpening(waker_);
    }
  }
}

// F12: the next drawn frame as a numbered PNG in the screenshot folder (nothing without one).
void WindowHost::SaveScreenshot() {
  if (options_.screenshotFolder.empty()) {
    Log::Warning("window: no folder for screenshots");
    return;
  }
  // Named by the time of the run's start and a count, so a later run never overwrites one.
  if (screenshotStamp_.empty()) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    screenshotStamp_ = stamp;
  }
  std::string path = options_.screenshotFolder + "/wellspring-" + screenshotStamp_ + "-" +
                     std::to_string(++screenshots_) + ".png";
  engine_.AtEndOfFrame([this, path] {
    if (renderer_ && renderer_->SavePng(path)) Log::Info("screenshot: wrote " + path);
  });
  engine_.RequestRedraw();
}

void WindowHost::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

Vec2 WindowHost::WindowToScreen(Vec2 window) const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return FitLetterbox(engine_.ScreenSize(), static_cast<float>(w), static_cast<float>(h)).ToLogical(window);
}

void WindowHost::UpdateScreenSize() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  Vec2 logical = LogicalSizeForWindow(static_cast<float>(w), static_cast<float>(h));
  if (!(logical == engine_.ScreenSize())) engine_.SetScreenSize(logical);
  engine_.RequestRedraw();
}

bool WindowHost::IsFullscreen() const {
  if (coveringDisplay_) return true;
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void WindowHost::ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }

void WindowHost::SetFullscreen(bool on) {
  if (!window_ || on == IsFullscreen()) return;
  if (on) {
    SDL_GetWindowPosition(window_, &windowedRect_.x, &windowedRect_.y);
    SDL_GetWindowSize(window_, &windowedRect_.w, &windowedRect_.h);
  }
  // Asked each time: a window manager may have started or gone since the last change.
  if (coveringDisplay_ || (on && !HasWindowManager(window_))) {
    CoverDisplay(on);
  } else {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // SDL leaves the way back to the window manager; where none restores the window (SDL's
    // dummy driver, some kiosks) it would stay display-sized, so the size is asked for again.
    if (!on) SDL_SetWindowSize(window_, windowedRect_.w, windowedRect_.h);
  }
  UpdateScreenSize();
}

// Fullscreen without a window manager: the window itself is moved over the whole display, and
// back to where it was. Nothing stands between the game and the X server then, so the window
// takes the size at once and SDL hears of it as of any resize.
void WindowHost::CoverDisplay(bool on) {
  if (!on) {
    SDL_SetWindowSize(window_, windowedRect_.w, windowedRect_.h);
    SDL_SetWindowPosition(window_, windowedRect_.x, windowedRect_.y);
    coveringDisplay_ = false;
    return;
  }
  SDL_Rect bounds;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
    Log::Warning(std::string("window: cannot read the display's size (") + SDL_GetError() + "); staying in a window");
    return;
  }
  SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  SDL_SetWindowSize(window_, bounds.w, bounds.h);
  SDL_RaiseWindow(window_);
  coveringDisplay_ = true;
}

void WindowHost::QueuePointer(int type, Vec2 window, bool secondary) {
  InputEvent e{static_cast<InputEvent::Type>(type)};
  e.position = WindowToScreen(window);
  e.button = secondary ? 1 : 0;
  lastPointer_ = e.position;
  engine_.GetInput().Queue(e);
  HostInput::Kind kind = e.type == InputEvent::Type::PointerDown ? HostInput::Kind::PointerDown
                         : e.type == InputEvent::Type::PointerUp ? HostInput::Kind::PointerUp
                                                                 : HostInput::Kind::PointerMove;
  HostInput observed{kind, e.position, {}};
  observed.secondary = secondary;
  Observe(observed);
}

// The engine's number of SDL's middle button (2); 0 for any other (the left and right buttons
// are the pointer's presses).
int WindowHost::OtherButton(int sdlButton) { return sdlButton == SDL_BUTTON_MIDDLE ? 2 : 0; }

// The middle button is state only (the level editor reads it); replays do not carry it.
void WindowHost::QueueOtherButton(bool down, const SDL_Event& e) {
  const int button = OtherButton(e.button.button);
  const unsigned bit = 1u << button;
  if (down == ((otherButtons_ & bit) != 0)) return;
  otherButtons_ = down ? otherButtons_ | bit : otherButtons_ & ~bit;
  InputEvent event{down ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp};
  event.position = WindowToScreen({float(e.button.x), float(e.button.y)});
  event.button = button;
  engine_.GetInput().Queue(event);
}

void WindowHost::Observe(HostInput input) {
  if (!observer_) return;
  input.seconds = Now() - startedAt_;
  observer_(input);
}

void WindowHost::CancelPress() {
  if (!pointerHeld_) return;
  pointerHeld_ = false;
  finger_.reset();
  Observe({HostInput::Kind::PointerCancel, {}, {}});
  engine_.GetInput().Queue({InputEvent::Type::PointerUp, kNowhere});
}

void WindowHost::HandleEvent(const SDL_Event& e) {
  if (wakeEvent_ != 0 && e.type == wakeEvent_) {
    wakePending_->store(false);
    return;
  }
  switch (e.type) {
    case SDL_QUIT:
      // The game may ask first (unsaved work); it ends the run itself with RequestQuit.
      if (!quit_ && engine_.HoldClose()) {
        engine_.RequestRedraw();
        break;
      }
      if (!quit_) Observe({HostInput::Kind::Quit, {}, {}});
      quit_ = true;
      break;
    case SDL_WINDOWEVENT: HandleWindowEvent(e); break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      if (renderer_) renderer_->ClearCaches();
      engine_.RequestRedraw();
      break;
    case SDL_KEYDOWN: {
      if (e.key.repeat) break;
      SDL_Keycode k = e.key.keysym.sym;
      Uint16 mod = e.key.keysym.mod;
      KeyChord chord{static_cast<int>(k), (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
      HostKey hostKey = HostKeyFor(chord);
      Key key = EngineKeyFor(chord);
      if (hostKey != HostKey::None || key != Key::Other) Observe({HostInput::Kind::Key, {}, KeyChordName(chord)});
      if (hostKey == HostKey::Fullscreen) {
        ToggleFullscreen();
      } else if (hostKey == HostKey::Screenshot) {
        SaveScreenshot();
      } else if (key != Key::Other) {
        InputEvent down{InputEvent::Type::KeyDown};
        down.key = key;
        engine_.GetInput().Queue(down);
      } else if (k > 0 && k < 128) {
        // A character key, for shortcuts (Ctrl+S); SDL's codes for them are the characters.
        InputEvent down{InputEvent::Type::KeyDown};
        down.code = static_cast<int>(k);
        down.ctrl = chord.ctrl;
        engine_.GetInput().Queue(down);
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      // The middle button is state only (the level editor reads it).
      if (e.button.which != SDL_TOUCH_MOUSEID && OtherButton(e.button.button) != 0) {
        QueueOtherButton(true, e);
        break;
      }
      // The right button is the secondary press (a tile turns the other way); one button at a time.
      if (e.button.which == SDL_TOUCH_MOUSEID || pointerHeld_) break;
      if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) break;
      pointerHeld_ = true;
      heldButton_ = e.button.button;
      QueuePointer(static_cast<int>(InputEvent::Type::PointerDown), {float(e.button.x), float(e.button.y)},
                   e.button.button == SDL_BUTTON_RIGHT);
      break;
    case SDL_MOUSEMOTION:
      // Touches do not hover: motion matters only while pressed.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !(pointerHeld_ || otherButtons_ != 0) || finger_) break;
      if (!pointerHeld_) {  // a middle-button drag: the position only, not recorded
        engine_.GetInput().Queue({InputEvent::Type::PointerMove, WindowToScreen({float(e.motion.x), float(e.motion.y)})});
        break;
      }
      QueuePointer(static_cast<int>(InputEvent::Type::PointerMove), {float(e.motion.x), float(e.motion.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && OtherButton(e.button.button) != 0) {
        QueueOtherButton(false, e);
        break;
      }
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != heldButton_ || !pointerHeld_ || finger_) break;
      pointerHeld_ = false;
      QueuePointer(static_cast<int>(InputEvent::Type::PointerUp), {float(e.button.x), float(e.button.y)});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int w = 0, h = 0;
      SDL_GetWindowSize(window_, &w, &h);
      Vec2 p{e.tfinger.x * w, e.tfinger.y * h};
      if (e.type == SDL_FINGERDOWN) {
        if (pointerHeld_) break;  // one touch at a time
        pointerHeld_ = true;
        finger_ = e.tfinger.fingerId;
        QueuePointer(static_cast<int>(InputEvent::Type::PointerDown), p);
      } else if (finger_ && *finger_ == e.tfinger.fingerId) {
        bool up = e.type == SDL_FINGERUP;
        if (up) {
          pointerHeld_ = false;
          finger_.reset();
        }
        QueuePointer(static_cast<int>(up ? InputEvent::Type::PointerUp : InputEvent::Type::PointerMove), p);
      }
      break;
    }
    default: break;
  }
}

void WindowHost::HandleWindowEvent(const SDL_Event& e) {
  switch (e.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      UpdateScreenSize();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      engine_.RequestRedraw();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      CancelPress();
      engine_.GetInput().Queue({InputEvent::Type::FocusLost});
      if (Audio* a = Audio::Current()) a->PauseAll();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      engine_.GetInput().Queue({InputEvent::Type::FocusGained});
      if (Audio* a = Audio::Current()) a->ResumeAll();
      break;
    default: break;
  }
}

}  // namespace ws
