// The menu and dialog stack. Every screen and popup is a full-screen canvas layer with its own
// drawing order (the Canvas on the screen's root, sorting on its own). The MenuManager keeps the
// open layers -- a stack of menus and a list of dialogs -- makes a screen from its template the
// first time it opens, gives each newly opened layer a drawing order one above everything open,
// hides or destroys layers as they close, tells the layer that becomes uncovered, and hands the
// back key to the layer on top.
//
// Screens are reached by class, without holding a reference:
//   class PopupPause : public SimpleMenu<PopupPause> { ... };
//   PopupPause::Show();   PopupPause::Hide();   PopupPause::Instance()
//
// Safe re-entry: opening or closing screens from inside a screen's own notification or button
// callback works; the manager walks copies of its lists and callbacks are moved out of their
// slot before they run.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/ButtonSound.h"
#include "foundation/EventManager.h"
#include "foundation/Events.h"
#include "foundation/TypeName.h"

namespace ws {

class MenuTransition;

// A full menu kept in the menu stack. (C++ cannot name a class and a class template alike, so
// the non-generic bases are MenuBase and DialogBase.)
class MenuBase : public Component {
 public:
  bool DestroyWhenClosed = true;
  bool DisableMenusUnderneath = true;
  virtual void OnMenuBecameVisible() {}
  virtual void OnMenuBecameInvisible() {}
  virtual void OnBackPressed() {}
  // The drawing-layer component: the Canvas on the screen's root.
  Canvas* Layer() const { return Object().GetComponent<Canvas>(); }
};

class DialogBase : public Component {
 public:
  bool DestroyWhenClosed = true;
  bool IsTopOverAll = false;
  bool IsIgnoreNativeAds = false;
  bool IsAcceptFullAd = false;
  Ref<MenuTransition> menuTransition;

  virtual void OnDialogBecameVisible() {}
  virtual void OnBackPressed() {}
  virtual void OnCompleteClose() {}
  Canvas* Layer() const { return Object().GetComponent<Canvas>(); }

  // How opening and closing a dialog hides adverts: the ad manager installs this (argument:
  // whether to hide the native advert too) in the current services. Without it, nothing is hidden.
  static std::function<void(bool hideNative)>& HideAdverts();
  static constexpr int kTopOverAllOrder = 30000;
};

class MenuManager : public Component {
 public:
  static MenuManager* Instance() { return instance_.Get(); }

  std::string mainMenu;                       // template opened when the manager is created
  bool isDontDestroyOnLoad = false;
  std::vector<std::string> menuTemplates;     // template names
  std::vector<std::string> dialogTemplates;
  std::vector<Ref<MenuBase>> menuStack;       // top = back
  std::vector<Ref<DialogBase>> dialogs;       // in opening order

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void OpenMenu(MenuBase* instance);
  void CloseMenu(MenuBase* menu);
  // Kept from the design; nothing calls it yet.
  void CloseTopMenu();
  void OpenDialog(DialogBase* instance);
  void CloseDialog(DialogBase* instance);

  // The first template in the list whose root is exactly T; logs a missing-reference error
  // naming the class when there is none.
  template <typename T>
  std::optional<std::string> GetDialogTemplate() const { return FindTemplate(dialogTemplates, typeid(T)); }
  template <typename T>
  std::optional<std::string> GetMenuTemplate() const { return FindTemplate(menuTemplates, typeid(T)); }
  template <typename T>
  T* CreateDialog() { return Create<T>(GetDialogTemplate<T>()); }
  template <typename T>
  T* CreateInstance() { return Create<T>(GetMenuTemplate<T>()); }

  // A layer drawn above every dialog that has the back key first (the advert overlay while a
  // full-screen advert is up). It returns true when the key was its own: the dialogs and menus
  // under it never hear it. Kept in the current services.
  static std::function<bool()>& BackKeyOverlay();

  static int OrderOf(const Component* layerOwner);
  static void SetOrder(Component* layerOwner, int order);

 private:
  std::optional<std::string> FindTemplate(const std::vector<std::string>& list, const std::type_info& type) const;
  template <typename T>
  T* Create(const std::optional<std::string>& name) {
    if (!name) return nullptr;
    SceneObject* made = Engine::Current().Instantiate(*name, &Object());
    if (!made) return nullptr;
    ButtonSound::GiveEveryButton(*made);  // every button of every screen clicks
    return made->GetComponent<T>();
  }
  void Prune();
  // The dialog above `reference` that should be treated as on top, per the close rules.
  DialogBase* CandidateAbove(int referenceOrder) const;
  DialogBase* TopDialog() const;  // the open dialog drawn highest
  void ReactivateMenusFromTop();
  // The order the close and back rules compare against: the top menu's, else the first dialog's.
  int ReferenceOrder(const Ref<MenuBase>& topMenu) const;
  void UncoverTopMenu(const Ref<MenuBase>& topMenu);
  int TopDialogOrder(const Component* alsoConsider) const;

  static inline Ref<MenuManager> instance_;
};

// A menu reached by class.
template <typename T>
class Menu : public MenuBase {
 public:
  static T* Instance() { return instance_.Get(); }
  static void Open() {
    MenuManager* manager = MenuManager::Instance();
    if (!manager) {
      Log::Error(ShortTypeName(typeid(T)) + " cannot open: the scene has no menu manager");
      return;
    }
    if (!instance_) manager->CreateInstance<T>();
    else instance_->Object().SetActive(true);
    if (instance_) manager->OpenMenu(instance_.Get());
  }
  static void Close() {
    if (instance_ && MenuManager::Instance()) MenuManager::Instance()->CloseMenu(instance_.Get());
  }
  void Awake() override { instance_ = Ref<T>(static_cast<T*>(this)); }
  void OnDestroy() override {
    if (instance_.Is(static_cast<T*>(this))) instance_.Reset();
  }

 private:
  static inline Ref<T> instance_;
};

// A popup reached by class.
template <typename T>
class Dialog : public DialogBase {
 public:
  static T* Instance() { return instance_.Get(); }
  static void Open();
  static void Close();
  void Awake() override;
  void OnDestroy() override {
    if (instance_.Is(static_cast<T*>(this))) instance_.Reset();
  }

 private:
  static inline Ref<T> instance_;
};

// A dialog with the names Show and Hide: every main screen of the game.
template <typename T>
class SimpleMenu : public Dialog<T> {
 public:
  static void Show() { Dialog<T>::Open(); }
  static void Hide() { Dialog<T>::Close(); }
};

enum class MenuTransitionState { None = 0, Show = 1, Hide = 2 };

// A screen's show and hide animation: plays the animator's "Show" or "Hide" state and, after the
// state's length in real time (transitions play while the game is paused), runs the completion
// callback -- only for the last transition started.
class MenuTransition : public Component {
 public:
  std::function<void()> OnShowDone;
  std::function<void()> OnHideDone;
  MenuTransitionState state = MenuTransitionState::None;

  void Show(std::function<void()> onDone);
  void Hide(std::function<void()> onDone);

 private:
  void Play(const char* stateName, MenuTransitionState which);
  Routine WaitThenComplete(float seconds, MenuTransitionState which);
  RoutineHandle wait_;
};

// A yes/no popup with a text.
class PopupCommon : public Dialog<PopupCommon> {
 public:
  Ref<Label> textDescription;
  Ref<Button> buttonAccept;
  Ref<Button> buttonCancel;
  std::function<void()> onAccept;
  std::function<void()> onCancel;

  void Start() override;
  static void Show(const std::string& description, std::function<void()> onAccept, std::function<void()> onCancel);
  static void Hide() { Close(); }
  void OnClickButtonAccept();
  void OnClickButtonCancel();
  void OnBackPressed() override { OnClickButtonCancel(); }  // the back key answers no
};

// ---- Dialog<T> ----

template <typename T>
void Dialog<T>::Awake() {
  instance_ = Ref<T>(static_cast<T*>(this));
  menuTransition = Ref<MenuTransition>(Object().template GetComponent<MenuTransition>());
}

template <typename T>
void Dialog<T>::Open() {
  MenuManager* manager = MenuManager::Instance();
  if (!manager) {
    Log::Error(ShortTypeName(typeid(T)) + " cannot open: the scene has no menu manager");
    return;
  }
  if (!instance_) manager->CreateDialog<T>();
  else instance_->Object().SetActive(true);
  T* dialog = instance_.Get();
  if (!dialog) return;  // no template: the manager has logged which class is missing
  manager->OpenDialog(dialog);
  if (auto hide = DialogBase::HideAdverts()) hide(!dialog->IsIgnoreNativeAds);
  if (dialog->menuTransition) dialog->menuTransition->Show(nullptr);
  if (dialog->IsTopOverAll) MenuManager::SetOrder(dialog, kTopOverAllOrder);
  EventManager::Instance().TriggerEvent(OnDialogOpen(dialog->TypeName(), dialog->IsAcceptFullAd));
}

template <typename T>
void Dialog<T>::Close() {
  T* dialog = instance_.Get();
  if (!dialog) return;
  if (auto hide = DialogBase::HideAdverts()) hide(!dialog->IsIgnoreNativeAds);
  if (dialog->menuTransition && dialog->Object().ActiveInHierarchy()) {
    Ref<T> ref(dialog);
    dialog->menuTransition->Hide([ref] {
      if (!ref) return;
      ref->OnCompleteClose();
      if (ref && MenuManager::Instance()) MenuManager::Instance()->CloseDialog(ref.Get());
    });
  } else if (MenuManager::Instance()) {
    MenuManager::Instance()->CloseDialog(dialog);
  }
  EventManager::Instance().TriggerEvent(OnDialogClose{});
}

}  // namespace ws
