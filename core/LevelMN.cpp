// Finishing a solved level and opening the end screens.
#include "core/LevelMN.h"

#include <algorithm>

#include "core/WaterFlow.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "foundation/EventManager.h"
#include "foundation/Events.h"
#include "foundation/GenericDelegate.h"
#include "foundation/PlayStates.h"

namespace ws {

namespace {
struct EndOfLevelHooks {
  std::function<void()> openEndScreens;
  std::function<void()> lockPauseButton;
};
EndOfLevelHooks& Hooks() { return Services::Current().Slot<EndOfLevelHooks>(); }
}  // namespace

std::function<void()>& LevelMN::OpenEndScreens() { return Hooks().openEndScreens; }
std::function<void()>& LevelMN::LockPauseButton() { return Hooks().lockPauseButton; }

LevelMN* LevelMN::Instance() {
  if (!cached_ && Engine::HasCurrent()) cached_ = Ref<LevelMN>(Engine::Current().FindObjectOfType<LevelMN>());
  return cached_.Get();
}

void LevelMN::CompleteGame() {
  // A level completes once until the next clean: a later unblock and turn would otherwise pay
  // the level again and restart the removal of the tiles already gone.
  if (completed) return;
  completed = true;
  EventManager::Instance().TriggerEvent(OnGameCompleted{});
  if (listPlayAnim.size() >= 2) {
    Ref<SceneObject> last = listPlayAnim.back(), before = listPlayAnim[listPlayAnim.size() - 2];
    if (last && before)
      if (auto* anim = last->GetComponent<PieAnimation>()) anim->PlayAnim(before.Get());
  }
  GenericDelegate<ThePieState::PIESTATE>::TriggerEvent(ThePieState::PIESTATE::COMPLETE);
  if (auto lock = LockPauseButton()) lock();  // a copy, like the end screens' below
  if (!endFlowStarted_) fallback_ = StartRoutine(EndFlowFallback(waterRunSeconds + kEndFlowFallbackMargin));
}

Routine LevelMN::EndFlowFallback(float seconds) {
  co_await WaitForSeconds(seconds);
  if (!endFlowStarted_) Log::Error("level: the goal never reported full; opening the end screens anyway");
  ShowPopupEnd();
}

namespace {
Routine ShowPopupEndRoutine() {
  co_await WaitForSeconds(1);
  GenericDelegate<MenuGamePlayState::MENU_STATE>::TriggerEvent(MenuGamePlayState::MENU_STATE::HINT_BLOCKING);
  GenericDelegate<MenuGamePlayState::MENU_STATE>::TriggerEvent(MenuGamePlayState::MENU_STATE::CLEANER_BLOCKING);
  auto open = LevelMN::OpenEndScreens();  // a copy: opening may install a new one
  if (open) open();
}
}  // namespace

void LevelMN::ShowPopupEnd() {
  if (endFlowStarted_) return;  // the fill and the fallback may both report
  endFlowStarted_ = true;
  fallback_.Stop();
  endFlow_ = StartRoutine(ShowPopupEndRoutine());
}

void LevelMN::Reset() {
  listPath.clear();
  listPlayAnim.clear();
  stackAnim = 0;
  completed = false;
  // A level left before its end screens opened must not open them over the next one.
  endFlow_.Stop();
  fallback_.Stop();
  endFlowStarted_ = false;
  waterRunSeconds = 0;
}

void LevelMN::AddPath(SceneObject* tile) {
  for (auto& r : listPath)
    if (r.Is(tile)) return;
  listPath.emplace_back(tile);
}

void LevelMN::RemovePath(SceneObject* tile) {
  listPath.erase(std::remove_if(listPath.begin(), listPath.end(), [&](const Ref<SceneObject>& r) { return r.Is(tile); }),
                 listPath.end());
}

void LevelMN::CheckPathFinish() {
  if (static_cast<int>(listPath.size()) == pointFinish) CompleteGame();
}

}  // namespace ws
