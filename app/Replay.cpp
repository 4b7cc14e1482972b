// Replay files: parsing, playing and recording.
#include "app/Replay.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "content/AutoPlayer.h"
#include "core/GridController.h"
#include "core/LevelMN.h"
#include "engine/Engine.h"
#include "foundation/NumberText.h"
#include "engine/Log.h"
#include "engine/host/WindowHost.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiQueries.h"

namespace ws {
namespace {

// The most LoadReplayFile accepts: exactly 1 MiB still passes, one byte more is refused.
constexpr size_t kMaxFileBytes = 1 << 20;
constexpr long long kMaxWait = 1000000;    // frames: about 4.6 hours at 60 fps
constexpr float kMaxCoordinate = 8192;     // the largest --size
constexpr int kMaxDragFrames = 100000;
constexpr int kMaxCell = 99;
constexpr double kStepPatience = 10;       // seconds of game time for press and solve
// RunSolve counts this from the release of one tap to the press of the next: a release on frame 1
// allows the next press on frame 11.
constexpr int kTurnFrames = 10;            // a quarter turn takes 9 frames
constexpr float kDragSlop = 4;             // logical pixels a recorded click may wander
constexpr double kFramesPerSecond = 60;

// ---------------------------------------------------------------------------------------------
// Parsing

struct Token {
  std::string text;
  // Tells "5" from 5: the wait at the start of a line must be bare, while the text of a press must
  // be quoted.
  bool quoted = false;
};

// Splits a line into words and "quoted strings" (\" and \\ inside them); '#' at the start of a
// word begins a comment. False (with a reason) for an unclosed quote.
bool Tokenize(std::string_view line, std::vector<Token>* out, std::string* error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    // Looked at only where a word begins, so a '#' inside a word, as in a#b, stays part of it.
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char q = line[i++];
        // A backslash escapes only a quote or another backslash; before any other character it is
        // kept as it stands. So "abc\" counts as unclosed, because its last quote belongs to the
        // text.
        if (q == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
          t.text += line[i++];
        } else if (q == '"') {
          closed = true;
          break;
        } else {
          t.text += q;
        }
      }
      if (!closed) {
        *error = "the quoted text has no closing '\"'";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') t.text += line[i++];
    }
    out->push_back(std::move(t));
  }
  return true;
}

// Both ends of the range are allowed. What is left in `out` after a refusal does not matter,
// because the caller then drops the whole step.
bool Coordinate(const std::string& text, float* out) {
  return ParseNumber(text, out) && std::isfinite(*out) && *out >= 0 && *out <= kMaxCoordinate;
}

// Judges the text of the path alone and does not look at the disk. The first rule broken puts its
// reason in `why`, worded to follow the quoted path in ParseAction's message.
bool SafeShotPath(const std::string& path, std::string* why) {
  if (path.empty()) return *why = "needs a file name", false;
  if (path.front() == '/' || path.front() == '~') return *why = "must be a relative path inside the current folder", false;
  std::stringstream parts(path);
  // Compares whole parts between slashes, so a/../b.png is refused while a..b.png is accepted.
  for (std::string part; std::getline(parts, part, '/');)
    if (part == "..") return *why = "must not leave the current folder ('..')", false;
  if (path.size() < 5 || (path.compare(path.size() - 4, 4, ".png") != 0 && path.compare(path.size() - 4, 4, ".PNG") != 0))
    return *why = "must name a .png file", false;
  return true;
}

// Quoted in the messages for a missing and for an unknown action. The list is kept by hand, so a
// verb added to ParseAction has to be added here too.
const char* kVerbs = "tap, rtap, press, key, drag, cell, solve, shot, quit";

// One line's action (tokens after WAIT) into `step`; an empty string when it is understood.
std::string ParseAction(const std::vector<Token>& t, ReplayStep* step) {
  // Needs at least two tokens, the wait and the verb; ParseReplay checks that before calling.
  const std::string& verb = t[1].text;
  // What follows the verb: "5 drag 0 0 100 0 4" has seven tokens and so five arguments.
  const size_t args = t.size() - 2;
  auto count = [&](size_t n, const char* shape) -> std::string {
    return args == n ? "" : verb + " takes " + shape;
  };
  // Does no bounds check, so each branch compares the number of arguments before it reads one.
  auto arg = [&](size_t i) -> const std::string& { return t[i + 2].text; };
  std::string why;
  if (verb == "tap" || verb == "rtap") {
    step->verb = verb == "tap" ? ReplayStep::Verb::Tap : ReplayStep::Verb::SecondaryTap;
    if (!(why = count(2, "X Y")).empty()) return why;
    if (!Coordinate(arg(0), &step->from.x) || !Coordinate(arg(1), &step->from.y))
      return verb + " needs X Y in logical pixels from 0 to 8192, not '" + arg(0) + " " + arg(1) + "'";
  } else if (verb == "press") {
    step->verb = ReplayStep::Verb::Press;
    // The count is tested first, so t[2] is read only when it exists.
    if (args != 1 || !t[2].quoted || arg(0).empty()) return "press takes the button's text in quotes: press \"Next\"";
    step->text = arg(0);
  } else if (verb == "key") {
    step->verb = ReplayStep::Verb::Key;
    if (!(why = count(1, "one key name (Space, Return, Escape, Left, Shift+Tab, F12, ...)")).empty()) return why;
    std::optional<KeyChord> chord = ParseKeyChord(arg(0));
    if (!chord) return "unknown key '" + arg(0) + "' (SDL key names: Space, Return, Escape, Left, Tab, F12, ...)";
    step->key = *chord;
    // The name as written is kept beside the parsed chord for the log line of a run without a
    // window.
    step->text = arg(0);
  } else if (verb == "drag") {
    step->verb = ReplayStep::Verb::Drag;
    if (!(why = count(5, "X1 Y1 X2 Y2 FRAMES")).empty()) return why;
    if (!Coordinate(arg(0), &step->from.x) || !Coordinate(arg(1), &step->from.y) || !Coordinate(arg(2), &step->to.x) ||
        !Coordinate(arg(3), &step->to.y))
      return "drag needs its points in logical pixels from 0 to 8192";
    if (!ParseNumber(arg(4), &step->frames) || step->frames < 1 || step->frames > kMaxDragFrames)
      return "drag needs FRAMES from 1 to " + std::to_string(kMaxDragFrames) + ", not '" + arg(4) + "'";
  } else if (verb == "cell") {
    step->verb = ReplayStep::Verb::Cell;
    if (!(why = count(1, "ROW-COLUMN (cell 2-3)")).empty()) return why;
    const std::string& rc = arg(0);
    // The first dash splits row from column. Any further dash lands in the column's text, so 2--3
    // is refused: its column would be -3.
    size_t dash = rc.find('-');
    if (dash == std::string::npos || !ParseNumber(rc.substr(0, dash), &step->row) || !ParseNumber(rc.substr(dash + 1), &step->column) ||
        step->row < 0 || step->column < 0 || step->row > kMaxCell || step->column > kMaxCell)
      return "cell needs ROW-COLUMN with numbers from 0 to 99, not '" + rc + "'";
  } else if (verb == "solve" || verb == "quit") {
    step->verb = verb == "solve" ? ReplayStep::Verb::Solve : ReplayStep::Verb::Quit;
    if (args != 0) return verb + " takes nothing after it";
  } else if (verb == "shot") {
    step->verb = ReplayStep::Verb::Shot;
    if (!(why = count(1, "one FILE")).empty()) return why;
    if (!SafeShotPath(arg(0), &why)) return "shot '" + arg(0) + "' " + why;
    step->text = arg(0);
  } else {
    return "unknown action '" + verb + "' (" + kVerbs + ")";
  }
  return "";
}

// Whole numbers are written without a decimal point and others rounded to a tenth of a pixel: 270
// gives "270", 12.34 gives "12.3".
std::string Format(float v) {
  if (v == std::floor(v)) return std::to_string(static_cast<long long>(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

// Reads line by line and stops at the first bad one. The steps gathered so far are then dropped
// with the local script, so a caller gets either the whole script or an error. Empty text, or
// nothing but comments, succeeds with no steps.
ReplayParseResult ParseReplay(std::string_view text, const std::string& name) {
  ReplayParseResult r;
  ReplayScript script;
  script.name = name;
  int lineNo = 0;
  size_t pos = 0;
  // The <= lets empty text and a last line without a newline through the body once. After the last
  // line `pos` is past the size, which also ends the loop.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // Files with CRLF line ends are accepted: without this the '\r' would stick to the last word
    // of each line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto refuse = [&](const std::string& why) {
      r.errorLine = lineNo;
      r.Refuse("replay " + name + " line " + std::to_string(lineNo) + ": " + why);
      return r;
    };
    std::vector<Token> tokens;
    std::string why;
    if (!Tokenize(line, &tokens, &why)) return refuse(why);
    // Blank and comment lines add no step and no wait, but they are counted, so an error names the
    // line an editor shows.
    if (tokens.empty()) {
      if (end == text.size()) break;
      continue;
    }
    ReplayStep step;
    step.line = lineNo;
    if (tokens[0].quoted || !ParseNumber(tokens[0].text, &step.wait) || step.wait < 0 || step.wait > kMaxWait)
      return refuse("a line starts with the frames to wait (0 to " + std::to_string(kMaxWait) + "), not '" +
                    tokens[0].text + "'");
    if (tokens.size() < 2) return refuse("an action follows the frames to wait (" + std::string(kVerbs) + ")");
    if (std::string e = ParseAction(tokens, &step); !e.empty()) return refuse(e);
    script.steps.push_back(std::move(step));
    if (end == text.size()) break;
  }
  r.Succeed(std::move(script));
  return r;
}

ReplayParseResult LoadReplayFile(const std::string& path) {
  ReplayParseResult r;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    r.Refuse("replay " + path + ": cannot be read; nothing was run");
    return r;
  }
  std::string text;
  // One byte more than the limit is asked for: if it arrives, the file is too large, and a huge
  // file never takes more memory than this.
  text.resize(kMaxFileBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer ends the read early, which is the normal case; gcount tells how
  // much really came.
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxFileBytes) {
    r.Refuse("replay " + path + ": larger than 1 MiB; nothing was run");
    return r;
  }
  return ParseReplay(text, path);
}

// ---------------------------------------------------------------------------------------------
// Playing

void ReplayPlayer::Start() {
  // The replay must outlive scene changes, since one script may lead from the menus into a level
  // and back.
  Engine::Current().DontDestroyOnLoad(&Object());
  waitLeft_ = script.steps.empty() ? 0 : script.steps.front().wait;
  SetWantsFrames(true);
}

// Runs at most one step per call. A wait of N uses up N updates and the step starts on the one
// after, so a wait of 0 starts it on the update right after the previous step ended.
// ReplayRecorder::Emit counts the same way, and the two must stay in agreement.
void ReplayPlayer::Update() {
  if (done_) return;
  if (index_ >= script.steps.size()) return Finish();
  if (waitLeft_ > 0) {
    --waitLeft_;
    return;
  }
  const ReplayStep& step = script.steps[index_];
  // False means the step needs another frame and is called again with its phase kept. The test of
  // done_ covers a step that ended the run itself, as quit does.
  if (!RunStep(step) || done_) return;
  ++index_;
  // Phase, cooldown and timers are shared by all verbs, so each step must find them cleared; a
  // phase left at 1 would make the next tap begin with its release.
  phase_ = 0;
  cooldown_ = 0;
  stepStarted_.reset();
  pressSeenAt_.reset();
  // After the last step the run ends at the next frame's update, once what it queued has been
  // taken in and dispatched.
  if (index_ < script.steps.size()) waitLeft_ = script.steps[index_].wait;
}

void ReplayPlayer::Queue(int type, Vec2 at, bool secondary) {
  InputEvent e{static_cast<InputEvent::Type>(type)};
  e.position = at;
  e.button = secondary ? 1 : 0;
  Engine::Current().GetInput().Queue(e);
}

// A press this frame and its release the next, as HeadlessHost::Tap and a real finger.
bool ReplayPlayer::RunTap(Vec2 at, bool secondary) {
  // The point is stored at the press and the release reuses it, so both land on the same spot even
  // if the target has moved or gone in between.
  if (phase_ == 0) {
    tapAt_ = at;
    Queue(static_cast<int>(InputEvent::Type::PointerDown), at, secondary);
    phase_ = 1;
    return false;
  }
  Queue(static_cast<int>(InputEvent::Type::PointerUp), tapAt_);
  return true;
}

// The first call only starts the clock, so a step begun at 3 s fails at 13 s. Update clears the
// clock between steps, and RunSolve restarts it at every tap.
bool ReplayPlayer::TimedOut(const ReplayStep& s, const std::string& what) {
  double now = Time().unscaledTime;
  if (!stepStarted_) stepStarted_ = now;
  if (now - *stepStarted_ < kStepPatience) return false;
  Fail(s, what);
  return true;
}

// Returns true when the step is complete, false to be called again on the next frame. A step that
// fails marks the run as done through Fail, so its return value no longer matters.
bool ReplayPlayer::RunStep(const ReplayStep& s) {
  Engine& engine = Engine::Current();
  switch (s.verb) {
    case ReplayStep::Verb::Tap: return RunTap(s.from);
    case ReplayStep::Verb::SecondaryTap: return RunTap(s.from, true);
    case ReplayStep::Verb::Press: {
      // The press is already queued: only its release is left, and the button is not looked up
      // again, as it may have changed since.
      if (phase_ > 0) return RunTap(tapAt_);
      Pressable p = PressableShowing(engine, s.text);
      // A button still flying in (a screen's entry) would have moved by the time the tap is
      // taken in, and the tap would land on nothing: press it once it stands still for a frame.
      const bool atRest = p.handler && pressSeenAt_ && (p.point - *pressSeenAt_).Length() < 0.5f;
      // Must come after the comparison above, which needs the previous frame's point. A button
      // that vanishes clears it and has to be seen twice again. With heights 500, 480 and 479.8 on
      // three frames, the tap starts on the third.
      pressSeenAt_ = p.handler ? std::optional<Vec2>(p.point) : std::nullopt;
      if (atRest) {
        pressSeenAt_.reset();
        return RunTap(p.point);
      }
      // The result is not needed: on a timeout Fail has already ended the run, otherwise the
      // search goes on next frame.
      TimedOut(s, "no visible, uncovered button showed \"" + s.text + "\" at rest within 10 s");
      return false;
    }
    case ReplayStep::Verb::Key: {
      if (HostKey hk = HostKeyFor(s.key); hk != HostKey::None) {
        if (hostKey) hostKey(hk);
        else Log::Info("replay: " + s.text + " belongs to the window; skipped in a run without one");
        return true;
      }
      InputEvent e{InputEvent::Type::KeyDown};
      e.key = EngineKeyFor(s.key);
      // A key the engine has no use for is passed over, and the step still counts as complete.
      if (e.key != Key::Other) engine.GetInput().Queue(e);
      return true;
    }
    case ReplayStep::Verb::Drag: {
      // Phase 0 presses, phases 1 to `frames` move and the one after releases. A drag from x 0 to
      // 100 in 4 frames moves to 25, 50, 75 and 100, then lets go: 6 frames in all.
      if (phase_ == 0) {
        Queue(static_cast<int>(InputEvent::Type::PointerDown), s.from);
      } else if (phase_ <= s.frames) {
        Queue(static_cast<int>(InputEvent::Type::PointerMove),
              s.from + (s.to - s.from) * (static_cast<float>(phase_) / static_cast<float>(s.frames)));
      } else {
        Queue(static_cast<int>(InputEvent::Type::PointerUp), s.to);
        return true;
      }
      ++phase_;
      return false;
    }
    case ReplayStep::Verb::Cell: {
      if (phase_ > 0) return RunTap(tapAt_);
      GridController* grid = GridController::Instance();
      SceneObject* cell = grid ? grid->GridNodes.Find(GridController::CellName(s.row, s.column)) : nullptr;
      Camera* cam = Camera::Main();
      // Unlike press, this does not wait: a cell that is not there when the step starts fails the
      // run at once, so the script's wait must cover the loading of the board.
      if (!cell || !cam) {
        Fail(s, "the board has no cell " + GridController::CellName(s.row, s.column));
        return false;
      }
      return RunTap(cam->WorldToScreen(cell->Position().xy()));
    }
    case ReplayStep::Verb::Solve: return RunSolve(s);
    case ReplayStep::Verb::Shot: {
      std::string path = s.text;
      Ref<ReplayPlayer> self(this);
      // The callback runs after this call has returned, so it holds its own copy of the step and
      // checks that the player still exists.
      ReplayStep copy = s;
      engine.AtEndOfFrame([self, path, copy] {
        if (!self) return;
        if (self->savePng && self->savePng(path)) Log::Info("replay: wrote " + path);
        else self->Fail(copy, "could not write the picture " + path);
      });
      engine.RequestRedraw();
      return true;
    }
    case ReplayStep::Verb::Quit:
      engine.RequestQuit();
      // Marks the run as done, so steps written after a quit are not played.
      Finish();
      return true;
  }
  return true;
}

// Taps the next tile a solver would, lets it turn, and so on until the level is won.
bool ReplayPlayer::RunSolve(const ReplayStep& s) {
  LevelMN* level = LevelMN::Instance();
  // Tested before the timeout, so a level won at the last moment counts as won.
  if (level && level->completed) return true;
  // The patience runs from the last tap: a large board takes far more than 10 s of taps.
  if (TimedOut(s, "the level was not won within 10 s of the last tap")) return false;
  if (cooldown_ > 0) {
    --cooldown_;
    return false;
  }
  if (phase_ == 1) {
    Queue(static_cast<int>(InputEvent::Type::PointerUp), tapAt_);
    phase_ = 0;
    // Released on frame 1, the next 9 frames count down and frame 11 may press again, so the tile
    // has finished turning before the next tap is chosen.
    cooldown_ = kTurnFrames - 1;
    return false;
  }
  Camera* cam = Camera::Main();
  std::optional<Vec2> next = NextSolvingTap();
  // The clock is left running here, so a board that never appears, or one that stops short of a
  // win, still ends in the timeout.
  if (!cam || !next) return false;  // the water is on its way, or there is no board yet
  tapAt_ = cam->WorldToScreen(*next);
  Queue(static_cast<int>(InputEvent::Type::PointerDown), tapAt_);
  phase_ = 1;
  // Each tap earns a fresh 10 s, however many the board needs.
  stepStarted_ = Time().unscaledTime;
  return false;
}

void ReplayPlayer::Fail(const ReplayStep& s, const std::string& what) {
  // Only the first failure is kept, and one that comes after the run has ended is ignored.
  if (done_) return;
  failure_ = "replay " + script.name + " line " + std::to_string(s.line) + ": " + what;
  Log::Error(failure_ + "; the run stops");
  Finish();
  Engine::Current().RequestQuit();
}

// Stops the player but not the game: Quit and Fail ask the engine to quit themselves.
void ReplayPlayer::Finish() {
  done_ = true;
  SetWantsFrames(false);
}

// ---------------------------------------------------------------------------------------------
// Recording

void ReplayRecorder::Emit(long long frame, long long duration, const std::string& action) {
  // `finish_` is the frame on which the last written step ended, and `duration` the frames a step
  // takes beyond its first. A tap at frame 100 ends at 101, so a key at 130 is written with a wait
  // of 28. Input that overlaps the previous step is moved to the frame after it, so a wait is
  // never negative.
  long long start = std::max(frame, finish_ + 1);
  long long wait = start - finish_ - 1;
  finish_ = start + duration;
  emit_(std::to_string(wait) + " " + action);
}

// Turns times into frames at 60 per second, so 2.5 s is frame 150. A press is held back until its
// release shows whether it was a tap or a drag; keys and quit are written at once, so a key struck
// during a drag comes before it in the file.
void ReplayRecorder::Add(const HostInput& input) {
  const long long frame = std::llround(input.seconds * kFramesPerSecond);
  switch (input.kind) {
    case HostInput::Kind::PointerDown:
      held_ = Held{frame, input.position, input.position, false, input.secondary};
      break;
    case HostInput::Kind::PointerMove:
      // Movement with no button held is not recorded.
      if (!held_) break;
      held_->last = input.position;
      // Once set it stays set: a pointer that wanders off and comes back is still a drag.
      if ((input.position - held_->from).Length() > kDragSlop) held_->moved = true;
      break;
    case HostInput::Kind::PointerUp: {
      if (!held_) break;
      Held h = *held_;
      held_.reset();
      long long heldFrames = frame - h.frame;
      // A replayed tap releases one frame after its press, so a longer hold is written as a drag,
      // even on one spot, to keep its length.
      if (!h.moved && (input.position - h.from).Length() <= kDragSlop && heldFrames <= 1) {
        Emit(h.frame, 1, (h.secondary ? "rtap " : "tap ") + Format(h.from.x) + " " + Format(h.from.y));
      } else {
        // A drag releases `frames` + 1 frames after its press, hence the 1 taken off: a hold of 20
        // frames becomes 19 moves. The parser wants at least 1, so a very quick swipe is stretched
        // to two frames.
        long long frames = std::max(1LL, heldFrames - 1);
        Emit(h.frame, frames + 1,
             "drag " + Format(h.from.x) + " " + Format(h.from.y) + " " + Format(input.position.x) + " " +
                 Format(input.position.y) + " " + std::to_string(frames));
      }
      break;
    }
    case HostInput::Kind::PointerCancel:
      held_.reset();  // the window lost the press: it never became a click
      break;
    case HostInput::Kind::Key:
      Emit(frame, 0, "key " + input.keyName);
      break;
    case HostInput::Kind::Quit:
      Emit(frame, 0, "quit");
      break;
  }
}

}  // namespace ws
