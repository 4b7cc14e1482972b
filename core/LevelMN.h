// The level controller on the board's root: finishes a solved level (the completion event, the
// tile block, the locked pause button) and later opens the end screens.
//
// The end flow opens once per level, when the goal's basin is full (ShowPopupEnd). Should that
// never be reported (an animation cut short, a goal with nothing to play), a fallback opens it
// anyway a little after the water's run should have ended, so a won level can never hang.
#pragma once

#include <functional>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "foundation/BasicMethod.h"

namespace ws {

class LevelMN : public BasicMethod {
 public:
  static LevelMN* Instance();

  int stackAnim = 0;
  int pointFinish = 0;
  std::vector<Ref<SceneObject>> listPath;
  std::vector<Ref<SceneObject>> listPlayAnim;
  // Set by CompleteGame, cleared by Reset: a level completes once (see CompleteGame).
  bool completed = false;
  // The seconds from completion to a full basin, told by the valve before it completes the
  // level; the fallback waits this long and kEndFlowFallbackMargin more.
  float waterRunSeconds = 0;
  static constexpr float kEndFlowFallbackMargin = 0.5f;

  void CompleteGame();
  // Waits a second, then opens the end screens; only the first call of a level counts.
  void ShowPopupEnd();
  bool EndFlowStarted() const { return endFlowStarted_; }
  void Reset();
  // Kept from the design: AddPath, RemovePath and PushUpStackAnim are reached only from
  // ThePie's animation hooks, and nothing calls CheckPathFinish or AddListAnimation yet.
  void AddPath(SceneObject* tile);
  void RemovePath(SceneObject* tile);
  void CheckPathFinish();
  void PushUpStackAnim() {}
  void AddListAnimation(const std::vector<Ref<SceneObject>>&) {}

  // The end-of-level hooks, kept in the current services (one set per run or test).
  // What opens the end screens once the water has filled the goal. The in-level screens
  // install theirs; until then the game's own flow does (see content).
  static std::function<void()>& OpenEndScreens();
  // How pause-button locking reaches the in-level screen once it exists.
  static std::function<void()>& LockPauseButton();

 private:
  Routine EndFlowFallback(float seconds);
  static inline Ref<LevelMN> cached_;
  bool endFlowStarted_ = false;
  RoutineHandle endFlow_, fallback_;
};

}  // namespace ws
