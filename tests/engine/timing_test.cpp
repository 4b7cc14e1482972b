// Routines, tweens and the work queue: timing on scaled and unscaled clocks, owners that die.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace ws {
namespace {

// Drives an Engine by hand in steps of a sixtieth of a second and checks in which frame routines,
// tweens and posted work run, and what stops them. The fixture gives each test a fresh engine with
// one Owner component on which routines are started; they report through captured locals or
// pointers, which must stay alive while the routine can still run. Expected frame counts follow
// from seconds times 60. The last test checks Random's ranges and seeding and needs no engine.
constexpr float kDt = 1.0f / 60.0f;

// Has no behaviour; it exists to own routines. Its type name appears in the expected log texts, as
// in "Owner on 'owner'", so renaming it breaks those checks.
struct Owner : Component {};

class TimingTest : public ::testing::Test {
 protected:
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }
  Engine engine;
  // Must stay declared after engine: members are initialised in declaration order and this
  // initialiser calls engine. The pointer dangles once a test destroys the object.
  Owner* owner = engine.CreateObject("owner")->AddComponent<Owner>();
};

// Stores the frame in which the wait ended. The result goes through a pointer because the routine
// finishes long after the call returns, so the target must outlive the wait.
Routine WaitThenSet(float seconds, bool realtime, int* frameOut, Engine* e) {
  if (realtime)
    co_await WaitForSecondsRealtime(seconds);
  else
    co_await WaitForSeconds(seconds);
  *frameOut = static_cast<int>(e->Time().frameCount);
}

TEST_F(TimingTest, ScaledWaitsStretchWithTimeScaleRealtimeWaitsDoNot) {
  int scaledAt = -1, realAt = -1;
  engine.SetTimeScale(0.5f);
  owner->StartRoutine(WaitThenSet(0.5f, false, &scaledAt, &engine));
  owner->StartRoutine(WaitThenSet(0.5f, true, &realAt, &engine));
  // Real time needs 0.5 * 60 = 30 frames. At half speed a frame adds only 1/120 s of scaled time,
  // so the scaled wait needs 60. Frame 45 lies between the two, and 45 + 20 = 65 lies past both.
  Steps(45);
  EXPECT_EQ(realAt, 30);
  EXPECT_EQ(scaledAt, -1);
  Steps(20);
  EXPECT_EQ(scaledAt, 60);
}

TEST_F(TimingTest, RoutineRunsAtOnceUpToFirstWaitAndAwaitsChildren) {
  std::vector<int> seen;
  // A lambda coroutine reaches its captures through the closure object, so the closure has to
  // outlive the routine. That is why child and parent are named locals and not temporaries.
  auto child = [&]() -> Routine {
    seen.push_back(2);
    co_await NextFrame();
    seen.push_back(3);
  };
  auto parent = [&]() -> Routine {
    seen.push_back(1);
    co_await child();
    seen.push_back(4);
    co_await WaitUntil([&] { return seen.size() > 100; });
    seen.push_back(5);
  };
  owner->StartRoutine(parent());
  // No frame has run yet: StartRoutine ran the parent into the child, up to the child's first
  // wait.
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  Steps(1);
  // One step resumes the child, finishes it and carries the parent on to 4 in the same frame. The
  // condition then sees 4 entries, not more than 100, so 5 is never added.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
}

// When a wait completes, by where it was entered: a later frame's routine step, except an end
// of frame wait (this frame's step 10 unless entered in that step or between frames) and a
// condition that already holds (at once).
enum class WaitCase { Next, Seconds0, Realtime0, UntilTrue, UntilFalse, End };
// Where the wait is entered: directly from the test, from a posted work item, or after an end of
// frame wait has brought the routine into that pass.
enum class EnterAt { BetweenFrames, WorkQueue, EndOfFramePass };
// A frame number with the engine's phase in it. The -1 defaults mean the point was not reached.
struct FrameAndStep {
  long long frame = -1;
  int step = -1;
  bool operator==(const FrameAndStep&) const = default;
};

// Records the frame and phase just before and just after one wait of the given kind. For
// EndOfFramePass it first awaits an end of frame, so that the entry is recorded from within that
// pass.
Routine EnterWait(WaitCase kind, EnterAt at, FrameAndStep* entered, FrameAndStep* completed) {
  Engine& e = Engine::Current();
  if (at == EnterAt::EndOfFramePass) co_await EndOfFrame();
  *entered = {e.FrameNumber(), e.Phase()};
  switch (kind) {
    case WaitCase::Next: co_await NextFrame(); break;
    case WaitCase::Seconds0: co_await WaitForSeconds(0); break;
    case WaitCase::Realtime0: co_await WaitForSecondsRealtime(0); break;
    case WaitCase::UntilTrue: co_await WaitUntil([] { return true; }); break;
    case WaitCase::UntilFalse: {
      // Counted from the frame of entry, so the condition is false at first and turns true two
      // frames on, whatever frame the case starts in. The local lives in the coroutine frame, so
      // the lambda may refer to it across the suspension.
      long long until = e.FrameNumber() + 2;
      co_await WaitUntil([&] { return e.FrameNumber() >= until; });
      break;
    }
    case WaitCase::End: co_await EndOfFrame(); break;
  }
  *completed = {e.FrameNumber(), e.Phase()};
}

TEST_F(TimingTest, WaitsCompleteInALaterFrameExceptAtTheEndOfFrameOrWhenTheConditionHolds) {
  struct Case {
    const char* name;
    WaitCase kind;
    EnterAt at;
    // Counted from the frame in which the wait was entered, not from the start of the case.
    long long framesLater;
    int step;  // -1: the step it was entered in
  };
  const Case cases[] = {
      {"next frame", WaitCase::Next, EnterAt::WorkQueue, 1, 6},
      {"next frame from the end of a frame", WaitCase::Next, EnterAt::EndOfFramePass, 1, 6},
      {"0 scaled seconds", WaitCase::Seconds0, EnterAt::WorkQueue, 1, 6},
      {"0 real seconds", WaitCase::Realtime0, EnterAt::BetweenFrames, 1, 6},
      {"condition that holds", WaitCase::UntilTrue, EnterAt::WorkQueue, 0, -1},
      {"condition true two frames on", WaitCase::UntilFalse, EnterAt::WorkQueue, 2, 6},
      {"end of frame", WaitCase::End, EnterAt::WorkQueue, 0, 10},
      {"end of frame from between frames", WaitCase::End, EnterAt::BetweenFrames, 1, 10},
      {"end of frame from the end of a frame", WaitCase::End, EnterAt::EndOfFramePass, 1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameAndStep entered, completed;
    auto start = [&] { owner->StartRoutine(EnterWait(c.kind, c.at, &entered, &completed)); };
    // A posted start runs when the next step drains the queue, so the wait is entered inside a
    // frame; a direct call enters it between frames.
    if (c.at == EnterAt::WorkQueue)
      engine.Work().Post(start);
    else
      start();
    // Enough for the slowest case, which enters in the first step and completes two frames later.
    // The routine writes to this pass's locals, so it must be done before they go out of scope.
    Steps(4);
    // Still -1 if the routine never got as far as its wait.
    ASSERT_GE(entered.frame, 0);
    // For "next frame", a wait entered in frame n must complete at {n + 1, 6}. For the condition
    // that holds, step -1 stands for the step of entry, so both records must be equal.
    EXPECT_EQ(completed, (FrameAndStep{entered.frame + c.framesLater, c.step < 0 ? entered.step : c.step}));
  }
}

TEST_F(TimingTest, RoutinesStopWithTheirOwnerAndOnDeactivation) {
  int ticks = 0;
  auto loop = [&]() -> Routine {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  };
  owner->StartRoutine(loop());
  Steps(3);
  // One tick at the start, before any frame, and one in each of the three steps.
  EXPECT_EQ(ticks, 4);
  owner->Object().SetActive(false);
  Steps(3);
  EXPECT_EQ(ticks, 4);
  owner->Object().SetActive(true);
  owner->StartRoutine(loop());
  // The new loop ticked once as it started, which makes 5. Its object goes before a step can
  // resume it, so the count stays there.
  engine.DestroyNow(&owner->Object());
  Steps(3);
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(TimingTest, RoutineThatDestroysItsOwnerMidRunIsFreedSafely) {
  auto selfDestruct = [&]() -> Routine {
    co_await NextFrame();
    // The routine is running while its owner dies, so its coroutine frame cannot be freed inside
    // this call: the body still has to reach the next co_await. The count of 0 below shows that it
    // is released afterwards.
    engine.DestroyNow(&owner->Object());
    co_await NextFrame();  // never resumed: the owner is gone
    ADD_FAILURE() << "resumed after its owner died";
  };
  owner->StartRoutine(selfDestruct());
  Steps(3);
  EXPECT_EQ(engine.RoutineCount(), 0u);
}

// The flag picks the path the exception takes: thrown while the parent is still starting this
// child, or a frame later when the child is resumed.
Routine Failing(bool beforeItsFirstWait) {
  if (!beforeItsFirstWait) co_await NextFrame();
  throw std::runtime_error("bad cell 3-4");
}

// The middle link of the chain: it neither catches the exception nor may run past the co_await.
Routine AwaitsFailing(bool beforeItsFirstWait, bool* wentOn) {
  co_await Failing(beforeItsFirstWait);
  *wentOn = true;
  co_await NextFrame();
}

Routine Ticking(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await NextFrame();
  }
}

// A failure inside a child stops the chain that awaits it, at every depth, and nothing throws
// out of the frame; the owner's other routines carry on.
TEST_F(TimingTest, AChildRoutineThatThrowsStopsItsParentsNotItsSiblings) {
  for (bool beforeItsFirstWait : {true, false}) {
    SCOPED_TRACE(beforeItsFirstWait ? "throws at once" : "throws after a frame");
    LogCapture log;
    bool middleWentOn = false, topWentOn = false;
    int siblingTicks = 0;
    auto top = [&]() -> Routine {
      co_await AwaitsFailing(beforeItsFirstWait, &middleWentOn);
      topWentOn = true;
    };
    // Three routines deep: top awaits AwaitsFailing, which awaits Failing.
    RoutineHandle chain = owner->StartRoutine(top());
    owner->StartRoutine(Ticking(&siblingTicks));
    EXPECT_NO_THROW(Steps(3));
    EXPECT_FALSE(middleWentOn);
    EXPECT_FALSE(topWentOn);
    EXPECT_FALSE(chain.Running());
    // One tick at the start plus three steps, so the sibling missed no frame.
    EXPECT_EQ(siblingTicks, 4);
    // Only the sibling is left; the failed chain no longer counts.
    EXPECT_EQ(engine.RoutineCount(), 1u);
    // Logged once for the whole chain, although two awaiting routines are stopped.
    EXPECT_EQ(log.Count("routine: a child routine of Owner on 'owner' failed: bad cell 3-4; stopping its parent"), 1);
    // The sibling loops for ever and writes to siblingTicks, a local of this pass, so it has to
    // stop before the next pass. Left running, it would also raise the next RoutineCount to 2.
    owner->StopAllRoutines();
    Steps(1);
  }
}

TEST_F(TimingTest, ARoutineOrAWaitConditionThatThrowsIsStoppedAndLogged) {
  LogCapture log;
  bool wentOn = false;
  owner->StartRoutine(Failing(false));
  auto waitsOnABadCondition = [&]() -> Routine {
    co_await WaitUntil([&]() -> bool {
      // False until frame 2, so the exception comes from a check made during a frame and not from
      // StartRoutine. Three steps are enough to get there.
      if (engine.FrameNumber() >= 2) throw std::runtime_error("no board");
      return false;
    });
    wentOn = true;
  };
  owner->StartRoutine(waitsOnABadCondition());
  EXPECT_NO_THROW(Steps(3));
  EXPECT_FALSE(wentOn);
  EXPECT_EQ(engine.RoutineCount(), 0u);
  EXPECT_TRUE(log.Contains("routine: a routine of Owner on 'owner' failed: bad cell 3-4; it is stopped"));
  EXPECT_TRUE(log.Contains("routine: the wait condition of a routine of Owner on 'owner' failed: no board; stopping the routine"));
}

TEST_F(TimingTest, StartingOnInactiveObjectLogsAndDoesNothing) {
  LogCapture log;
  owner->Object().SetActive(false);
  bool ran = false;
  // The body would set the flag at once if it were started, since a routine runs up to its first
  // wait inside StartRoutine.
  auto r = [&]() -> Routine { ran = true; co_return; };
  RoutineHandle h = owner->StartRoutine(r());
  EXPECT_FALSE(ran);
  EXPECT_FALSE(h.Running());
  EXPECT_TRUE(log.Contains("routine could not be started"));
}

TEST_F(TimingTest, TweenTimingScaledVersusUnscaledAndCompletion) {
  SceneObject* a = engine.CreateObject("a");
  SceneObject* b = engine.CreateObject("b");
  int doneA = 0, doneB = 0;
  Tweens::MoveLocal(a, {1, 0, 0}, 1.0f)->SetEase(Ease::Linear)->OnComplete([&] { ++doneA; });
  Tweens::MoveLocal(b, {1, 0, 0}, 1.0f)->SetEase(Ease::Linear)->SetUpdate(true)->OnComplete([&] { ++doneB; });
  engine.SetTimeScale(0);  // paused game: only the unscaled tween plays
  // 30 steps are 0.5 s of real time, half of the linear one-second move. SetUpdate(true) puts b on
  // the unscaled clock, while a gets no time at all at scale 0.
  Steps(30);
  EXPECT_FLOAT_EQ(a->LocalPosition().x, 0);
  EXPECT_NEAR(b->LocalPosition().x, 0.5f, 1e-4);
  Steps(30);
  EXPECT_EQ(doneB, 1);
  EXPECT_FLOAT_EQ(b->LocalPosition().x, 1);
  engine.SetTimeScale(1);
  // The paused second did not count for a, so it needs its full 60 frames from here.
  Steps(60);
  EXPECT_EQ(doneA, 1);
  EXPECT_FLOAT_EQ(a->LocalPosition().x, 1);
  EXPECT_EQ(engine.GetTweens().ActiveCount(), 0u);
}

TEST_F(TimingTest, TweenOnDestroyedTargetEndsQuietly) {
  SceneObject* a = engine.CreateObject("a");
  bool completed = false;
  Tweens::Scale(a, 2.0f, 0.5f)->OnComplete([&] { completed = true; });
  // Five frames into a tween of 30. The 60 steps after the destruction go well past its planned
  // end, so a completion would have shown by then.
  Steps(5);
  engine.DestroyNow(a);
  Steps(60);
  EXPECT_FALSE(completed);
  EXPECT_EQ(engine.GetTweens().ActiveCount(), 0u);
}

TEST_F(TimingTest, SequenceAppendJoinIntervalCallbackAndDelay) {
  SceneObject* a = engine.CreateObject("a");
  std::vector<std::string> order;
  auto seq = Tweens::NewSequence();
  // On the sequence's clock the move and the scale share 0 to 0.5 s, the interval fills 0.5 to
  // 1.0, the callback sits at 1.0, and the last move waits until 1.25 and ends at 1.75.
  seq->Append(Tweens::MoveLocalX(a, 1, 0.5f)->SetEase(Ease::Linear))
      ->Join(Tweens::Scale(a, 2.0f, 0.5f)->SetEase(Ease::Linear))
      ->AppendInterval(0.5f)
      ->AppendCallback([&] { order.push_back("callback"); })
      ->Append(Tweens::MoveLocalX(a, 0, 0.5f)->SetDelay(0.25f)->SetEase(Ease::Linear));
  seq->OnComplete([&] { order.push_back("done"); });
  // 0.5 + 0.5 + 0.25 + 0.5: the joined scale runs beside the move and adds nothing, the callback
  // takes no time, and the delay of an appended tween counts.
  EXPECT_FLOAT_EQ(seq->Duration(), 1.75f);
  // Halfway through the first half second, so x is 0.5 of the way to 1 and the scale is halfway
  // from 1 to 2.
  Steps(15);  // 0.25 s
  EXPECT_NEAR(a->LocalPosition().x, 0.5f, 1e-3);
  EXPECT_NEAR(a->LocalScale().x, 1.5f, 1e-3);
  Steps(45);  // 1.0 s: the interval is over, the callback ran, the delayed move has not begun
  EXPECT_EQ(order, (std::vector<std::string>{"callback"}));
  EXPECT_NEAR(a->LocalPosition().x, 1.0f, 1e-3);
  // Brings the total to 105 steps, 1.75 s, the end of the sequence.
  Steps(45);
  EXPECT_EQ(order, (std::vector<std::string>{"callback", "done"}));
  EXPECT_NEAR(a->LocalPosition().x, 0.0f, 1e-3);
}

// A sequence runs no callback once what it is tied to has died: its owner, or without one the
// targets of its steps; with neither it is refused before it plays.
TEST_F(TimingTest, SequenceCallbacksStopWithWhatTheSequenceIsTiedTo) {
  // What is destroyed and when: Owner and Target go between frames at 0.25 s,
  // OwnerFromTheFirstCallback while the sequence is running its own callbacks.
  enum class Kill { Nothing, Owner, Target, OwnerFromTheFirstCallback };
  struct Case {
    const char* name;
    bool owned;
    bool stepOnTarget;
    Kill kill;
    std::vector<std::string> seen;
  };
  const std::vector<std::string> all{"first", "also at 0", "second", "done"};
  const Case cases[] = {
      {"owned, nothing dies", true, false, Kill::Nothing, all},
      {"owner dies", true, false, Kill::Owner, {"first", "also at 0"}},
      {"owner destroyed by a callback", true, false, Kill::OwnerFromTheFirstCallback, {"first"}},
      {"owned, a step's target dies: the rest plays on", true, true, Kill::Target, all},
      {"no owner, its step's target dies", false, true, Kill::Target, {"first", "also at 0"}},
      {"no owner, an unrelated object dies", false, true, Kill::Owner, all},
      {"no owner and no targeted step: refused", false, false, Kill::Nothing, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    SceneObject* maker = engine.CreateObject("maker");
    SceneObject* target = engine.CreateObject("target");
    // Tell at the end of the case which objects the case itself has already destroyed, so that the
    // cleanup does not touch a dead pointer.
    Ref<SceneObject> makerAlive(maker), targetAlive(target);
    std::vector<std::string> seen;
    auto seq = c.owned ? Tweens::NewSequence(maker->Liveness()) : Tweens::NewSequence();
    seq->AppendCallback([&] {
      seen.push_back("first");
      // The next callback is due at the same moment, so this case passes only if the owner is
      // checked again between two callbacks of one frame.
      if (c.kill == Kill::OwnerFromTheFirstCallback) engine.DestroyNow(maker);
    });
    seq->AppendCallback([&] { seen.push_back("also at 0"); });
    if (c.stepOnTarget) seq->Append(Tweens::Scale(target, 2.0f, 0.5f));
    seq->AppendInterval(0.5f)->AppendCallback([&] { seen.push_back("second"); });
    seq->OnComplete([&] { seen.push_back("done"); });
    // 0.25 s: both callbacks at 0 have run. "second" is due at 0.5 s, or at 1.0 s with the scale
    // step in front, so whatever is destroyed now dies before it.
    Steps(15);
    if (c.kill == Kill::Owner) engine.DestroyNow(maker);
    if (c.kill == Kill::Target) engine.DestroyNow(target);
    // 1.75 s in all, past the end of the longest case.
    Steps(90);
    EXPECT_EQ(seen, c.seen);
    EXPECT_FALSE(seq->IsActive());
    EXPECT_EQ(engine.GetTweens().ActiveCount(), 0u);
    // Only the refused sequence expects an empty list, so the message must appear in that case and
    // in no other.
    EXPECT_EQ(log.Contains("tween: a sequence with no owner and no step on a target was refused"), c.seen.empty());
    if (makerAlive) engine.DestroyNow(maker);
    if (targetAlive) engine.DestroyNow(target);
  }
}

TEST_F(TimingTest, EasingsStartAtZeroAndEndAtOne) {
  // Walks the enum by number from 0 to InOutBounce; an ease placed after that one is outside the
  // loop.
  for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
    EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 0), 0, 1e-4) << e;
    EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 1), 1, 1e-4) << e;
  }
  EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);  // overshoots
}

TEST_F(TimingTest, WorkQueueTakesPostsFromOtherThreadsAndRunsThemOnTheMainThreadInOrder) {
  std::vector<int> ran;
  const auto mainId = std::this_thread::get_id();
  // Atomic because it would be raised from another thread in just the case it is there to catch.
  std::atomic<int> offMain{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 250; ++i)
        engine.Work().Post([&, t, i] {
          if (std::this_thread::get_id() != mainId) ++offMain;
          // Needs no lock, as the items run one after another on the main thread. The value holds
          // thread and index: post 17 of thread 2 is 2017, and with i below 250 no two posts share
          // a value.
          ran.push_back(t * 1000 + i);
        });
    });
  // All 1000 posts must be queued before the step, and ran is read right after.
  for (auto& th : threads) th.join();
  EXPECT_TRUE(ran.empty());  // nothing runs before the frame drains the queue
  engine.Step(kDt);
  ASSERT_EQ(ran.size(), 1000u);
  EXPECT_EQ(offMain.load(), 0);
  for (int t = 0; t < 4; ++t) {  // each thread's posts keep their order
    int last = -1;
    // Posts of different threads may interleave in any way, so each thread's values are picked out
    // and must rise.
    for (int v : ran)
      if (v / 1000 == t) {
        EXPECT_GT(v, last);
        last = v;
      }
  }
  bool reposted = false;
  engine.Work().Post([&] { engine.Work().Post([&] { reposted = true; }); });
  engine.Step(kDt);
  EXPECT_FALSE(reposted);  // posted while draining: next frame
  engine.Step(kDt);
  EXPECT_TRUE(reposted);
}

TEST_F(TimingTest, IdleEngineWantsNoFramesAndReportsTheNextWake) {
  Steps(2);
  EXPECT_FALSE(engine.WantsFrames());
  int at = -1;
  owner->StartRoutine(WaitThenSet(2.0f, false, &at, &engine));
  // A timed wait asks for no frames; it is reported as a wake-up time instead, so a host can sleep
  // until then.
  EXPECT_FALSE(engine.WantsFrames());
  auto wake = engine.SecondsUntilNextWake();
  ASSERT_TRUE(wake);
  EXPECT_NEAR(*wake, 2.0, 1e-3);
  engine.Step(2.0f);  // a host that slept until the wake-up passes the whole gap
  EXPECT_GE(at, 0);
  // A playing tween does need frames, unlike the wait before it.
  Tweens::Scale(&owner->Object(), 2.0f, 0.1f);
  EXPECT_TRUE(engine.WantsFrames());
}

Routine WaitThenTween(float seconds, SceneObject* target) {
  co_await WaitForSecondsRealtime(seconds);
  Tweens::MoveLocal(target, {1, 0, 0}, 0.4f)->SetEase(Ease::Linear);
}

// The first frame after an idle sleep: the clocks and the timed waits take the whole gap, but a
// tween that starts then (from a press before the frame, or a routine that wakes in it) moves
// one frame's worth, never more than the gap itself.
TEST_F(TimingTest, AfterAnIdleWaitClocksJumpTheGapAndNewTweensMoveOneFrame) {
  // One gap shorter than a frame, one longer than a frame but shorter than the 0.4 s tween, and
  // one longer than the whole tween, which would finish it at once if it took the gap.
  for (float gap : {0.005f, 0.15f, 1.5f}) {
    SCOPED_TRACE(gap);
    Engine e;
    auto* o = e.CreateObject("owner")->AddComponent<Owner>();
    SceneObject* pressed = e.CreateObject("pressed");
    SceneObject* woken = e.CreateObject("woken");
    e.Step(kDt);
    o->StartRoutine(WaitThenTween(gap, woken));
    ASSERT_FALSE(e.WantsFrames());  // the window loop sleeps here
    const double before = e.Time().unscaledTime, beforeScaled = e.Time().time;
    // Made after the last frame and before the gap is stepped, as a press that ends the sleep
    // would do.
    Tweens::MoveLocal(pressed, {1, 0, 0}, 0.4f)->SetEase(Ease::Linear);
    e.StepAfterWait(gap);
    EXPECT_NEAR(e.Time().unscaledTime - before, gap, 1e-5);
    EXPECT_NEAR(e.Time().time - beforeScaled, gap, 1e-5);
    EXPECT_NEAR(e.Time().unscaledDeltaTime, gap, 1e-6);
    // For the gap of 0.005 s this is 0.005 / 0.4 = 0.0125; for the two longer ones it is (1/60) /
    // 0.4, about 0.0417.
    const float moved = std::min(gap, kDt) / 0.4f;
    EXPECT_NEAR(pressed->LocalPosition().x, moved, 1e-4);
    EXPECT_NEAR(woken->LocalPosition().x, moved, 1e-4) << "the routine woke and its tween began";
    e.Step(kDt);  // then normal frames again
    EXPECT_NEAR(pressed->LocalPosition().x, moved + kDt / 0.4f, 1e-4);
  }
}

TEST(RandomTest, RangesFollowTheRulesAndReversedPairsAreSwapped) {
  Random r(7);
  for (int i = 0; i < 200; ++i) {
    // Whole numbers exclude the upper end, so 3, 4 and 5 can come up. The float overload below may
    // return either end.
    int v = r.Range(3, 6);
    EXPECT_GE(v, 3);
    EXPECT_LT(v, 6);
    int s = r.Range(6, 3);
    EXPECT_GE(s, 3);
    EXPECT_LT(s, 6);
    float f = r.Range(1.0f, 0.0f);
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
  }
  // An empty range gives back its bound.
  EXPECT_EQ(r.Range(5, 5), 5);
  // Equal seeds must give equal sequences, which seeded layouts elsewhere rely on to be
  // repeatable.
  Random a(42), b(42);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

}  // namespace
}  // namespace ws
