// The level controller on the board's root: finishes a solved level (the completion event, the
// tile block, the locked pause button) and later opens the end screens.
#pragma once

#include <functional>
#include <vector>

#include "engine/Ref.h"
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

  void CompleteGame();
  void ShowPopupEnd();
  void Reset();
  void AddPath(SceneObject* tile);
  void RemovePath(SceneObject* tile);
  void CheckPathFinish();
  void PushUpStackAnim() {}
  void AddListAnimation(const std::vector<Ref<SceneObject>>&) {}

  // What opens the end screens once the water has filled the goal. The in-level screens
  // install theirs; until then the game's own flow does (see content).
  static inline std::function<void()> OpenEndScreens;
  // How pause-button locking reaches the in-level screen once it exists.
  static inline std::function<void()> LockPauseButton;

 private:
  static inline Ref<LevelMN> cached_;
};

}  // namespace ws
