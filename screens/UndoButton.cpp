// The in-level undo button and its keys.
#include "screens/UndoButton.h"

#include "core/PlayAids.h"
#include "engine/Engine.h"
#include "engine/ui/UiQueries.h"
#include "engine/ui/UiRaycast.h"
#include "foundation/EventManager.h"

namespace ws {

void UndoButton::Start() {
  Ref<UndoButton> self(this);
  if (button) button->AddListener([] { TurnHistory::Current().Undo(); });
  TurnHistory::Current().onChange = [self] {
    if (self) self->Refresh();
  };
  EventManager::Instance().AddListener<OnGameStart>({this, &UndoButton::HandleGameStart});
  Refresh();
}

void UndoButton::HandleGameStart(const OnGameStart&) {
  TurnHistory::Current().Clear();  // a new or restarted level starts with nothing to undo
  Refresh();
}

void UndoButton::OnDestroy() {
  EventManager::Instance().RemoveListener<OnGameStart>({this, &UndoButton::HandleGameStart});
  // The history outlives the screen (it is the run's): it must not call a button that is gone.
  TurnHistory::Current().onChange = nullptr;
}

void UndoButton::Refresh() {
  if (!button) return;
  const bool usable = TurnHistory::Current().CanUndo();
  if (refreshed_ && usable == shownUsable_) return;  // nothing to redraw
  refreshed_ = true;
  shownUsable_ = usable;
  button->SetInteractable(usable);
  if (auto* group = button->Object().GetComponent<FadeGroup>()) group->SetAlpha(usable ? 1.0f : kLockedAlpha);
}

void UndoButton::Update() {
  Engine& engine = Engine::Current();
  if (!engine.GetInput().KeyPressed(Key::Undo) || !button || !button->Object().ActiveInHierarchy()) return;
  const Vec2 at = ScreenPointOf(button->Object());
  // Only when the tap would land on the button itself: whatever covers it takes no key.
  SceneObject* hit = RaycastUi(engine, at);
  for (SceneObject* o = hit; o; o = o->Parent())
    if (o == &button->Object()) {
      engine.GetInput().QueueTap(at);
      return;
    }
}

}  // namespace ws
