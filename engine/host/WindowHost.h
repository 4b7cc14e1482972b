// The window host: the engine in a resizable SDL2 window on the desktop.
//
// The logical screen is 540 wide; a window taller than 9:16 shows more height, a wider one is
// letterboxed (engine/render/Viewport.h), its bars showing the scene's backdrop. The mouse acts as one touch (SDL's mouse<->touch
// emulation is switched off both ways, so a press is never seen twice); a touchscreen's first
// finger acts as the same touch. Escape is the back key; F11 and Alt+Enter toggle desktop
// fullscreen (the game's own switch reaches the same through Engine::Display(), installed while
// the host lives; without a window manager to honour the request the host covers the display
// with the window itself); Engine::RequestQuit ends the loop after that frame, as closing the window
// does. Losing focus queues FocusLost, cancels a held press and pauses audio; gaining it queues
// FocusGained and resumes audio.
//
// Frames run at Time().targetFrameRate with a sleep-until-deadline limiter (vsync is asked for
// but not relied on). The idle rule is in engine/host/FramePacing.h: an unchanging screen
// costs nothing but the event wait.
//
// The renderer is chosen before the window exists (engine/host/RendererProbe.h): SDL's software
// renderer unless a real GPU is behind OpenGL, so the window is made once, with the right
// flags, and never re-made. The sound device is opened on a worker once the first frame is up
// (engine/audio/Audio.h), so a machine without one does not hold the window back.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/host/FramePacing.h"
#include "engine/host/RendererProbe.h"
#include "engine/render/Renderer.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace ws {

struct WindowOptions {
  std::string title = "Wellspring";
  int width = 540;  // initial window size; shrunk (keeping 9:16) to fit the display
  int height = 960;
  bool fullscreen = false;
  bool vsync = true;
  RendererChoice renderer = RendererChoice::Auto;  // Auto: WELLSPRING_RENDERER, else the machine
  // Stop after this many frames (0: run until the window closes). Such runs never idle.
  long long maxFrames = 0;
  // Written at the end of the last frame of a --frames run, or of the last drawn frame when
  // the window closes.
  std::string screenshotPath;
  // Where F12 saves screenshots (wellspring-<start time>-<n>.png); empty: F12 does nothing.
  std::string screenshotFolder;
};

// SDL's video, started for a window run early and held for the run (the window host shares
// it). Starting it opens X's input method, which would read the locale's compose table a
// character at a time (~5 ms; ~10 once a second thread exists, as each read then takes a
// lock); the game types no text, so it starts with an empty table (XCOMPOSEFILE=/dev/null
// during the start only, the player's value put back after it). Make it before the game's
// other threads: the environment is changed and put back while it starts.
class EarlyVideo {
 public:
  // Each task of `alongside` runs on a thread of its own while video starts (~5 ms); all have
  // ended when the constructor returns. `after` (if any) starts on a thread once video is up
  // and the compose setting is back, and is waited for only by JoinAfter (or the destructor):
  // work the first frame can do without, such as creating the store, whose first run's syncs
  // take 5-100 ms on a busy disk. No task may start programs (those would inherit the empty
  // compose table) nor reach SDL's video.
  explicit EarlyVideo(const std::vector<std::function<void()>>& alongside = {}, std::function<void()> after = {});
  ~EarlyVideo();
  EarlyVideo(const EarlyVideo&) = delete;
  EarlyVideo& operator=(const EarlyVideo&) = delete;

  // Waits for the `after` task (returns at once when there is none or it was joined). Main
  // thread.
  void JoinAfter();

 private:
  bool started_ = false;
  std::thread after_;
};

// One piece of the player's input as the window received it, for recording a session
// (--record). `seconds`: real time since the host was made.
struct HostInput {
  enum class Kind { PointerDown, PointerMove, PointerUp, PointerCancel, Key, Quit } kind;
  Vec2 position{};       // logical screen pixels (pointer kinds)
  std::string keyName;   // Key: the chord's name as engine/host/KeyNames.h writes it
  double seconds = 0;
  bool secondary = false;  // PointerDown: the right button
};

class WindowHost {
 public:
  explicit WindowHost(Engine& engine, WindowOptions options = {});
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // False when the window or its renderer could not be made (the reason is logged).
  bool Ok() const { return renderer_ != nullptr; }
  // Runs until the window closes, RequestQuit, or maxFrames; returns the process exit code.
  int Run();
  // One turn of the loop: handles events, then steps and presents a frame if one is due, or
  // waits up to `maxWaitSeconds` (negative: without limit) for a reason to. Returns whether a
  // frame was stepped.
  bool RunOnce(double maxWaitSeconds);
  // Steps and presents the window's first frame at once, before its first events are read
  // (~0.7 ms of map, expose and focus reports that change nothing the frame shows; the next
  // turn of the loop reads them). Does nothing once a frame was stepped.
  void StepFirstFrame();
  // Any thread.
  void RequestQuit();
  bool QuitRequested() const { return quit_; }

  long long FramesStepped() const { return frames_; }
  long long FramesPresented() const { return presented_; }
  // Called once, right after the first frame is presented (start-up measurements).
  void OnFirstPresent(std::function<void()> f) { onFirstPresent_ = std::move(f); }
  // Window coordinates (SDL's, as mouse events report them) -> logical screen.
  Vec2 WindowToScreen(Vec2 window) const;
  void ToggleFullscreen();
  void SetFullscreen(bool on);
  bool IsFullscreen() const;
  void SaveScreenshot();  // what F12 does
  // Sees every pointer event, every key that does something and the window's close, as they
  // arrive (main thread). Input queued by a replay does not pass here.
  void SetInputObserver(std::function<void(const HostInput&)> f) { observer_ = std::move(f); }

  SDL_Window* Window() const { return window_; }
  SdlRenderer& Renderer() { return *renderer_; }
  bool Accelerated() const { return accelerated_; }

 private:
  void HandleEvent(const SDL_Event& e);
  void HandleWindowEvent(const SDL_Event& e);
  void PumpEvents();
  void UpdateScreenSize();
  void QueuePointer(int type, Vec2 window, bool secondary = false);
  void CancelPress();
  void Observe(HostInput input);
  double Now() const;
  void StepFrame(bool afterIdle);
  bool CreateRenderer(bool accelerated, bool guessed);
  void CoverDisplay(bool on);

  Engine& engine_;
  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
  FramePacer pacer_;
  std::atomic<bool> quit_{false};
  uint32_t wakeEvent_ = 0;
  std::shared_ptr<std::atomic<bool>> wakePending_ = std::make_shared<std::atomic<bool>>(false);
  bool pointerHeld_ = false;
  int heldButton_ = 0;  // the mouse button of the held press (SDL's number)
  unsigned otherButtons_ = 0;  // the middle button held, one bit per engine button number
  static int OtherButton(int sdlButton);
  void QueueOtherButton(bool down, const SDL_Event& e);
  int screenshots_ = 0;  // F12 presses this run
  std::string screenshotStamp_;
  std::optional<long long> finger_;  // the touchscreen finger acting as the pointer
  Vec2 lastPointer_{};
  double lastStep_ = 0;
  std::optional<double> untilWake_;
  bool idled_ = false;
  long long frames_ = 0;
  long long presented_ = 0;
  bool drewAny_ = false;
  std::function<void()> onFirstPresent_;
  std::function<void(const HostInput&)> observer_;
  double startedAt_ = 0;
  bool ownsVideo_ = false;
  bool accelerated_ = false;
  // Pushes the host's wake event; copies only, so it is safe to call after the host is gone.
  std::function<void()> waker_;
  // Fullscreen made by hand, without a window manager, and the window's place before it.
  bool coveringDisplay_ = false;
  struct { int x = 0, y = 0, w = 540, h = 960; } windowedRect_;
};

}  // namespace ws
