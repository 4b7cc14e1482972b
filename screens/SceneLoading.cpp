// The loading panel, the automatic scene change and the loading label.
#include "screens/SceneLoading.h"

#include "engine/Engine.h"

namespace ws {

// An empty name returns before anything is stopped, so it leaves a load already under way as it
// was.
void SceneLoadingController::LoadScene(const std::string& name, float delay) {
  if (name.empty()) return;
  // The earlier routine has to end first: left running, it would hide the panel while the newer
  // load is still going.
  routine_.Stop();
  if (panelLoading) panelLoading->SetActive(true);
  routine_ = StartRoutine(LoadRoutine(name, delay));
}

// The name is taken by value because the routine outlives the call; a reference could dangle after
// the first co_await.
Routine SceneLoadingController::LoadRoutine(std::string name, float delay) {
  if (delay > 0) co_await WaitForSecondsRealtime(delay);
  auto op = Engine::Current().LoadSceneAsync(name);
  WaitUntil loaded([op] { return op->isDone; });  // named: see the note in engine/Routine.h
  co_await loaded;
  if (panelLoading) panelLoading->SetActive(false);
}

void AutoChangeScene::Start() {
  if (SceneLoadingController* c = SceneLoadingController::Instance()) c->LoadScene(gameScene, delay);
}

void LabelLoadingAnimation::Awake() {
  if (!label) label = Ref<Label>(Object().GetComponent<Label>());
}

void LabelLoadingAnimation::OnEnable() {
  // Enabling again starts over from "Loading" without two cycles writing to the same label.
  routine_.Stop();
  routine_ = StartRoutine(Cycle());
}

Routine LabelLoadingAnimation::Cycle() {
  static const char* kTexts[4] = {"Loading", "Loading.", "Loading..", "Loading..."};
  for (int i = 0;; i = (i + 1) % 4) {
    if (label) label->SetText(kTexts[i]);
    co_await WaitForSecondsRealtime(kStepSeconds);
  }
}

}  // namespace ws
