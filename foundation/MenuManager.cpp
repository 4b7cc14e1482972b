// The menu and dialog stack: drawing orders, uncovering, the back key, transitions.
#include "foundation/MenuManager.h"
#include "engine/Services.h"

#include <algorithm>

namespace ws {

namespace {
// The hooks the advert side installs into the dialogs, per services.
struct DialogHooks {
  std::function<void(bool hideNative)> hideAdverts;
  std::function<bool()> backKeyOverlay;
};
DialogHooks& Hooks() { return Services::Current().Slot<DialogHooks>(); }
}  // namespace

std::function<void(bool hideNative)>& DialogBase::HideAdverts() { return Hooks().hideAdverts; }
std::function<bool()>& MenuManager::BackKeyOverlay() { return Hooks().backKeyOverlay; }

// ---- drawing orders ----

int MenuManager::OrderOf(const Component* layerOwner) {
  // A missing owner, or one without a Canvas, counts as order 0, the same value the callers start
  // from when nothing is open.
  Canvas* c = layerOwner ? layerOwner->Object().GetComponent<Canvas>() : nullptr;
  return c ? c->sortingOrder : 0;
}

void MenuManager::SetOrder(Component* layerOwner, int order) {
  Canvas* c = layerOwner ? layerOwner->Object().GetComponent<Canvas>() : nullptr;
  if (!c) return;
  c->overrideSorting = true;
  c->sortingOrder = order;
  Engine::Current().MarkDirty();
}

// ---- life ----

void MenuManager::Awake() {
  // Set before the main menu is opened below, so that menu's hooks can already reach the manager
  // through Instance(). The manager that woke last is the one Instance() returns.
  instance_ = Ref<MenuManager>(this);
  if (isDontDestroyOnLoad) Engine::Current().DontDestroyOnLoad(&Object());
  if (!mainMenu.empty()) {
    SceneObject* made = Engine::Current().Instantiate(mainMenu, &Object());
    if (auto* menu = made ? made->GetComponent<MenuBase>() : nullptr) OpenMenu(menu);
  }
}

void MenuManager::OnDestroy() {
  // Clears the slot only if it still points here; a manager that woke later and took the slot over
  // keeps it.
  if (instance_.Is(this)) instance_.Reset();
}

void MenuManager::Prune() {
  // A Ref tests empty once its target is gone. remove_if keeps the survivors in order, so the back
  // of menuStack is still the top menu and dialogs stays in opening order.
  menuStack.erase(std::remove_if(menuStack.begin(), menuStack.end(), [](const Ref<MenuBase>& m) { return !m; }),
                  menuStack.end());
  dialogs.erase(std::remove_if(dialogs.begin(), dialogs.end(), [](const Ref<DialogBase>& d) { return !d; }),
                dialogs.end());
}

std::optional<std::string> MenuManager::FindTemplate(const std::vector<std::string>& list, const std::type_info& type) const {
  for (const std::string& name : list) {
    if (name.empty()) continue;
    auto root = Engine::Current().TemplateRootType(name);
    // The comparison is for the exact class: a template whose root derives from the requested type
    // does not match, and the search goes on.
    if (root && *root == std::type_index(type)) return name;
  }
  Log::Error("missing reference: no screen template for " + ShortTypeName(type) + "; it is not opened");
  return std::nullopt;
}

int MenuManager::TopDialogOrder(const Component* alsoConsider) const {
  // With no dialogs open, the order left on alsoConsider is ignored and numbering restarts from 0.
  // Otherwise it counts: a layer still at 5 among dialogs at 3 gives 5, and the caller then
  // assigns 6.
  if (dialogs.empty()) return 0;
  int top = OrderOf(alsoConsider);
  for (auto& d : dialogs)
    if (d) top = std::max(top, OrderOf(d.Get()));
  return top;
}

DialogBase* MenuManager::CandidateAbove(int referenceOrder) const {
  DialogBase* candidate = nullptr;
  // The last match in opening order wins, not the highest order. The comparison is strict, so a
  // dialog level with the reference is not a candidate.
  for (auto& d : std::vector<Ref<DialogBase>>(dialogs))
    if (d && OrderOf(d.Get()) > referenceOrder) candidate = d.Get();
  return candidate;
}

int MenuManager::ReferenceOrder(const Ref<MenuBase>& topMenu) const {
  // With no menu, the first dialog is its own reference, so a dialog open alone is never above it.
  // Update falls back to TopDialog for that case.
  return topMenu ? OrderOf(topMenu.Get()) : (dialogs.empty() ? 0 : OrderOf(dialogs.front().Get()));
}

void MenuManager::UncoverTopMenu(const Ref<MenuBase>& topMenu) {
  if (!topMenu) return;
  ReactivateMenusFromTop();
  // Tested again because the activation hooks that just ran may have destroyed the menu.
  if (topMenu) topMenu->OnMenuBecameVisible();
}

void MenuManager::ReactivateMenusFromTop() {
  auto stack = menuStack;  // a copy: activation hooks may open or close menus
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (!*it) continue;
    (*it)->Object().SetActive(true);
    // Menus below this one stay hidden. With A, B and C stacked and only B set to disable those
    // underneath, C and B are activated and A is not.
    if ((*it)->DisableMenusUnderneath) break;
  }
}

// ---- dialogs ----

void MenuManager::OpenDialog(DialogBase* instance) {
  if (!instance || !instance->Layer()) return;
  Prune();
  int top = TopDialogOrder(instance);
  Ref<MenuBase> topMenu = menuStack.empty() ? Ref<MenuBase>() : menuStack.back();
  // The dialog must also clear the top menu. With a menu at 1 and no dialogs, top goes from 0 to 1
  // and the dialog gets 2; the next dialog gets 3.
  if (topMenu && topMenu->Layer() && OrderOf(topMenu.Get()) > top) top = OrderOf(topMenu.Get());
  SetOrder(instance, top + 1);
  // Reopening a listed dialog raises its order but keeps its place in the list, so one CloseDialog
  // is enough to remove it.
  bool listed = std::any_of(dialogs.begin(), dialogs.end(), [&](const Ref<DialogBase>& d) { return d.Is(instance); });
  if (!listed) dialogs.emplace_back(instance);
  // The menu's notification below may destroy the dialog, so it is reached through a Ref from here
  // on instead of the raw pointer.
  Ref<DialogBase> ref(instance);
  if (topMenu) topMenu->OnMenuBecameInvisible();
  if (ref) ref->OnDialogBecameVisible();
}

void MenuManager::CloseDialog(DialogBase* instance) {
  Prune();
  auto it = std::find_if(dialogs.begin(), dialogs.end(), [&](const Ref<DialogBase>& d) { return d.Is(instance); });
  // A dialog that is not listed, for instance one already closed, is left untouched and nobody is
  // notified.
  if (it == dialogs.end()) return;
  // Unlisted before it is destroyed or hidden, so hooks that run during that step no longer find
  // it among the open dialogs.
  dialogs.erase(it);
  if (instance->DestroyWhenClosed)
    Engine::Current().DestroyNow(&instance->Object());
  else
    instance->Object().SetActive(false);
  // Destroying the dialog may have taken other layers with it, so the lists are pruned again
  // before the next top is chosen.
  Prune();
  Ref<MenuBase> topMenu = menuStack.empty() ? Ref<MenuBase>() : menuStack.back();
  if (!topMenu && dialogs.empty()) return;
  // With a menu at 1 and dialogs at 2 and 3, closing the one at 3 finds the one at 2, and the menu
  // stays covered. Closing that one finds no candidate, and the menu is uncovered.
  if (DialogBase* candidate = CandidateAbove(ReferenceOrder(topMenu))) {
    if (candidate->Object().ActiveInHierarchy()) candidate->OnDialogBecameVisible();
    return;
  }
  UncoverTopMenu(topMenu);
}

// ---- menus ----

void MenuManager::OpenMenu(MenuBase* instance) {
  if (!instance) return;
  Prune();
  int top = TopDialogOrder(instance);
  Ref<MenuBase> previousTop = menuStack.empty() ? Ref<MenuBase>() : menuStack.back();
  if (!menuStack.empty()) {
    if (instance->DisableMenusUnderneath) {
      auto stack = menuStack;
      for (auto rit = stack.rbegin(); rit != stack.rend(); ++rit) {
        // The instance may already be in the stack when it is reopened, and must not hide itself.
        if (!*rit || rit->Is(instance)) continue;
        (*rit)->Object().SetActive(false);
        // Whatever lies below this menu was its own to hide, so the walk ends here.
        if ((*rit)->DisableMenusUnderneath) break;
      }
    }
    if (previousTop && previousTop->Layer() && OrderOf(previousTop.Get()) > top) top = OrderOf(previousTop.Get());
  }
  // The first menu gets 1 and a second one opened over it gets 2. If a dialog is open at 2, the
  // new menu gets 3 and is drawn above it.
  SetOrder(instance, top + 1);
  Ref<MenuBase> ref(instance);
  if (previousTop && !previousTop.Is(instance)) previousTop->OnMenuBecameInvisible();
  if (ref) ref->OnMenuBecameVisible();
  // Pushed only after its visible hook has run, so that hook still sees the stack without it. A
  // menu destroyed by the hook is not pushed, and a reopened one is not listed twice.
  if (ref && std::none_of(menuStack.begin(), menuStack.end(), [&](const Ref<MenuBase>& m) { return m.Is(instance); }))
    menuStack.emplace_back(instance);
  if (ref) Log::Info("OpenMenu: " + ref->Object().Name());
}

void MenuManager::CloseMenu(MenuBase* menu) {
  Prune();
  std::string name = menu ? menu->TypeName() : "menu";
  if (menuStack.empty()) {
    Log::Error(name + " cannot be closed because menu stack is empty");
    return;
  }
  // Only the top menu can be closed; a request for one lower down is logged and leaves the stack
  // as it was.
  if (!menuStack.back().Is(menu)) {
    Log::Error(name + " cannot be closed because it is not on top of stack");
    return;
  }
  menuStack.pop_back();
  if (menu->DestroyWhenClosed)
    Engine::Current().DestroyNow(&menu->Object());
  else
    menu->Object().SetActive(false);
  Prune();
  Ref<MenuBase> topMenu = menuStack.empty() ? Ref<MenuBase>() : menuStack.back();
  if (dialogs.empty()) {
    // Here the menu is notified before it is activated, while UncoverTopMenu activates first.
    // Hooks must not count on the object being active.
    if (topMenu) topMenu->OnMenuBecameVisible();
    ReactivateMenusFromTop();
    return;
  }
  if (DialogBase* candidate = CandidateAbove(ReferenceOrder(topMenu))) {
    // Unlike CloseDialog, which skips the notification for an inactive candidate, this path
    // activates the dialog first.
    candidate->Object().SetActive(true);
    candidate->OnDialogBecameVisible();
  } else {
    UncoverTopMenu(topMenu);
  }
}

void MenuManager::CloseTopMenu() {
  Prune();
  if (!menuStack.empty()) CloseMenu(menuStack.back().Get());
}

// ---- back key ----

void MenuManager::Update() {
  if (!Engine::Current().GetInput().BackPressed()) return;
  // The hook is copied before the call, so replacing it from inside does not destroy the function
  // that is running.
  if (auto overlay = BackKeyOverlay(); overlay && overlay()) return;
  Prune();
  Ref<MenuBase> topMenu = menuStack.empty() ? Ref<MenuBase>() : menuStack.back();
  if (dialogs.empty()) {
    if (topMenu) topMenu->OnBackPressed();
    return;
  }
  if (DialogBase* candidate = CandidateAbove(ReferenceOrder(topMenu)))
    candidate->OnBackPressed();
  else if (topMenu)
    topMenu->OnBackPressed();
  else if (DialogBase* top = TopDialog())
    top->OnBackPressed();  // a dialog open alone is the layer on top
}

DialogBase* MenuManager::TopDialog() const {
  DialogBase* top = nullptr;
  for (auto& d : std::vector<Ref<DialogBase>>(dialogs))
    if (d && (!top || OrderOf(d.Get()) > OrderOf(top))) top = d.Get();
  return top;
}

// ---- MenuTransition ----

void MenuTransition::Show(std::function<void()> onDone) {
  // Replaces the callback of a show still in progress, which then never runs.
  OnShowDone = std::move(onDone);
  Play("Show", MenuTransitionState::Show);
}

void MenuTransition::Hide(std::function<void()> onDone) {
  OnHideDone = std::move(onDone);
  Play("Hide", MenuTransitionState::Hide);
}

void MenuTransition::Play(const char* stateName, MenuTransitionState which) {
  state = which;
  // Ends the earlier wait, so a Hide started during a Show is not completed by the Show's timer.
  wait_.Stop();
  // Stays 0 without an Animator or without the named state; the transition then still completes
  // through the routine, with no animation time to wait for.
  float length = 0;
  if (auto* anim = Object().GetComponent<Animator>(); anim && anim->HasState(stateName)) {
    anim->Play(stateName);
    length = anim->CurrentStateLength();
  }
  // On an inactive object no wait starts and the callback stays stored without running.
  // Dialog::Close checks for this and closes such a dialog directly.
  if (Object().ActiveInHierarchy())
    wait_ = StartRoutine(WaitThenComplete(length, which));
}

Routine MenuTransition::WaitThenComplete(float seconds, MenuTransitionState which) {
  co_await WaitForSecondsRealtime(seconds);
  if (state != which) co_return;
  state = MenuTransitionState::None;
  // Moved out first: the callback may start another transition and store a new one.
  auto done = which == MenuTransitionState::Show ? std::move(OnShowDone) : std::move(OnHideDone);
  (which == MenuTransitionState::Show ? OnShowDone : OnHideDone) = nullptr;
  if (done) done();
}

// ---- PopupCommon ----

void PopupCommon::Start() {
  if (buttonAccept) buttonAccept->AddListener([this] { OnClickButtonAccept(); });
  if (buttonCancel) buttonCancel->AddListener([this] { OnClickButtonCancel(); });
}

void PopupCommon::Show(const std::string& description, std::function<void()> accept, std::function<void()> cancel) {
  Open();
  // Fetched after Open, which creates the popup on first use and leaves none when its template is
  // missing. Showing an open popup again replaces its text and both callbacks.
  PopupCommon* p = Instance();
  if (!p) return;
  if (p->textDescription) p->textDescription->SetText(description);
  p->onAccept = std::move(accept);
  p->onCancel = std::move(cancel);
}

// The popup closes before its callback runs, so a callback that shows the popup again (with new
// callbacks) leaves it open instead of having it closed right after.
void PopupCommon::OnClickButtonAccept() {
  auto f = std::move(onAccept);
  onAccept = nullptr;
  Hide();
  if (f) f();
}

void PopupCommon::OnClickButtonCancel() {
  auto f = std::move(onCancel);
  onCancel = nullptr;
  Hide();
  if (f) f();
}

}  // namespace ws
