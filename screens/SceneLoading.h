// Scene switching behind a loading panel. The persistent controller shows its panel, waits the
// delay in real time, loads the scene over frames and hides the panel once the new scene is
// ready; the panel is part of the controller's object, so it stays up across the switch.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/Singleton.h"

namespace ws {

enum class GameScenes { Game_Play = 0 };

class SceneLoadingController : public SingletonDontDestroyMono<SceneLoadingController> {
 public:
  Ref<SceneObject> panelLoading;

  void LoadScene(const std::string& name, float delay);
  bool Loading() const { return routine_.Running(); }

 private:
  Routine LoadRoutine(std::string name, float delay);
  RoutineHandle routine_;
};

// Asks for a scene when it starts.
class AutoChangeScene : public Component {
 public:
  float delay = 2;
  std::string gameScene;
  void Start() override;
};

// "Loading", "Loading.", "Loading..", "Loading..." in turn, a step every 0.2 s of real time.
class LabelLoadingAnimation : public Component {
 public:
  Ref<Label> label;
  static constexpr float kStepSeconds = 0.2f;
  void Awake() override;
  void OnEnable() override;

 private:
  Routine Cycle();
  RoutineHandle routine_;
};

}  // namespace ws
