// Replay files: a run of the game written as text, one player action a line, so a test, a bug
// report and the window tour all say "what the player did" the same way. docs/replay.md has
// the format; in short, each line is
//
//   WAIT VERB ARGS...      # WAIT: frames to let pass after the previous action has finished
//
//   0 tap 270 480          # a tap (press, and release the next frame) at logical pixels
//   0 rtap 270 480         # the same with the right mouse button (a tile turns the other way)
//   30 press "Levels"      # tap the visible, uncovered button showing that text (waits <= 10 s)
//   0 key Shift+Tab        # a key by its SDL name, modifiers joined with '+'
//   0 drag 400 500 100 500 12   # press, 12 frames of moves, release
//   0 cell 2-3             # tap the board's cell at row 2, column 3
//   0 solve                # tap tiles as a player would until the level is won (<= 10 s)
//   0 shot shots/home.png  # the frame as a PNG, relative to the current folder
//   0 quit
//
// A file is parsed whole before the run starts: a malformed line refuses the file (exit code
// 2, the line named). A step that cannot be carried out during the run (no such button within
// 10 s, no such cell, no win within 10 s, a picture that cannot be written) ends the run with
// exit code 3, naming the line. Every input goes through the engine's input queue, the same path
// as the mouse, so a replay sees exactly what a player's hand would.
#pragma once

#include "engine/Result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/host/KeyNames.h"

namespace ws {

struct HostInput;

constexpr int kExitReplayMalformed = 2;  // the file was refused before the run
constexpr int kExitReplayFailed = 3;     // a step could not be carried out

struct ReplayStep {
  enum class Verb { Tap, Press, Key, Drag, Cell, Solve, Shot, Quit, SecondaryTap } verb = Verb::Tap;
  int line = 0;
  long long wait = 0;
  Vec2 from{}, to{};  // tap: from; drag: from -> to
  int frames = 0;     // drag: frames of movement
  std::string text;   // press: the button's text; shot: the file; key: the name as written
  KeyChord key;
  int row = 0, column = 0;
};

struct ReplayScript {
  std::string name;  // the file, for messages
  std::vector<ReplayStep> steps;
};

// The script, or why it was refused ("replay FILE line N: ...").
struct ReplayParseResult : Result<ReplayScript> {
  int errorLine = 0;  // 0: the file as a whole (unreadable, too large)
};

// Limits: a file of at most 1 MiB; WAIT 0..1,000,000 frames; coordinates 0..8192 logical
// pixels; drags of 1..100,000 frames; cells up to 99-99; `shot` files relative, inside the
// current folder (no "..") and ending in ".png".
ReplayParseResult ParseReplay(std::string_view text, const std::string& name);
ReplayParseResult LoadReplayFile(const std::string& path);

// Plays a script from its first frame on (add it before the first frame). It lives across
// scene loads and asks for frames while steps remain, so a window never idles under a replay.
class ReplayPlayer : public Component {
 public:
  ReplayScript script;
  // Keys the host handles itself (F11, F12): the window host's. Without it they are skipped
  // with a line in the log.
  std::function<void(HostKey)> hostKey;
  // Writes the frame just drawn as a PNG; called from an end-of-frame callback.
  std::function<bool(const std::string&)> savePng;

  void Start() override;
  void Update() override;

  // All steps done, `quit` reached, or a step failed.
  bool Finished() const { return done_; }
  int ExitCode() const { return failure_.empty() ? 0 : kExitReplayFailed; }
  const std::string& Failure() const { return failure_; }

 private:
  bool RunStep(const ReplayStep& s);  // true when the step has finished this frame
  bool RunTap(Vec2 at, bool secondary = false);
  bool RunSolve(const ReplayStep& s);
  bool TimedOut(const ReplayStep& s, const std::string& what);
  void Fail(const ReplayStep& s, const std::string& what);
  void Finish();
  void Queue(int type, Vec2 at, bool secondary = false);

  size_t index_ = 0;
  long long waitLeft_ = 0;
  int phase_ = 0;
  std::optional<double> stepStarted_;  // unscaled time the current waiting step began
  Vec2 tapAt_{};
  std::optional<Vec2> pressSeenAt_;  // where `press` last saw its button: it taps one at rest
  int cooldown_ = 0;
  bool done_ = false;
  std::string failure_;
};

// Makes a replay file from a window session (--record): the window's input as it arrived,
// with real time turned into 1/60 s frames, so the file replays at the pace it was played.
// Lines go out through `emit` as soon as each action is complete (a press is written at its
// release), so a run that crashes keeps what came before.
class ReplayRecorder {
 public:
  explicit ReplayRecorder(std::function<void(const std::string& line)> emit) : emit_(std::move(emit)) {}
  void Add(const HostInput& input);

 private:
  void Emit(long long frame, long long duration, const std::string& action);
  std::function<void(const std::string&)> emit_;
  long long finish_ = 0;  // the replay frame the last written action finishes in
  struct Held {
    long long frame;
    Vec2 from, last;
    bool moved;
    bool secondary;
  };
  std::optional<Held> held_;
};

}  // namespace ws
