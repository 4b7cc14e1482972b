// The type-keyed event bus. A sender makes a small event object and raises it; every handler
// registered for exactly that event type runs at once, in registration order. Listeners are
// scene-scoped (the default; all dropped when any scene is unloaded) or persistent (kept until
// removed or until RemoveAllListeners).
//
// A component registers one of its member functions, usually in Awake or Start:
//
//   EventManager::Instance().AddListener<OnGameStart>({this, &WaterMask::HandleGameStart});
//   EventManager::Instance().AddListener<OnNativeAdLoaded>({this, &AdManager::OnAd}, true);
//   EventManager::Instance().RemoveListener<OnGameStart>({this, &WaterMask::HandleGameStart});
//   EventManager::Instance().TriggerEvent(OnGameStart{});
//
// with a handler `void HandleGameStart(const OnGameStart& e)`. Free functions work too.
//
// Dispatch rules:
//   - exact run-time type only: an event of a class derived from T does not reach T's handlers;
//   - scene-scoped handlers first, then persistent ones; a handler in both runs twice;
//   - each manager dispatches over its list as it stood when its dispatch began: handlers added
//     during the dispatch run from the next one, handlers removed during it still run in it;
//   - a handler whose receiver (component or scene object) has been destroyed is skipped and
//     dropped, also when it was destroyed earlier in the same dispatch. Many listeners never
//     unregister, so the bus must not call into dead objects.
// The bus catches nothing: a handler must not throw. Main thread only; no locks.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "foundation/Delegate.h"
#include "foundation/TypeName.h"

namespace ws {

// Marker base of every event type. Virtual so the bus can read an event's exact run-time type.
class IEventParameterBase {
 public:
  virtual ~IEventParameterBase() = default;
};

// A handler for event type T: (receiving object, member function) or a free function taking
// `const T&`. Equal when built from the same object and operation.
template <typename T>
class EventDelegate : public BoundHandler<const T&> {
 public:
  using BoundHandler<const T&>::BoundHandler;
};

// The non-generic wrapper the bus stores for each typed handler: calls it with the event object
// converted to the handler's type.
struct EventDelegateWrapper {
  HandlerIdentity id;
  std::type_index eventType{typeid(void)};
  std::string handlerTypeText;  // "EventDelegate<OnGameStart>", for diagnostics
  AliveHandle alive;            // receiver's token; null when untracked
  std::function<void(const IEventParameterBase&)> invoke;

  bool IsAlive() const { return !alive || alive->alive; }
};

class BaseEventManager {
 public:
  using HandlerList = std::vector<std::shared_ptr<EventDelegateWrapper>>;

  BaseEventManager() = default;
  virtual ~BaseEventManager() = default;
  BaseEventManager(const BaseEventManager&) = delete;
  BaseEventManager& operator=(const BaseEventManager&) = delete;

  // Registers `eventDelegate` for T; an equal handler already here keeps its place and this
  // call does nothing. The flag chooses the manager on EventManager; it is ignored here.
  template <typename T>
  void AddListener(EventDelegate<T> eventDelegate, bool IsDontDestroyOnLoad = false) {
    if (!eventDelegate) return;
    AddWrapper(Wrap(std::move(eventDelegate)), IsDontDestroyOnLoad);
  }
  // Removes the handler equal to `eventDelegate`, if any.
  template <typename T>
  void RemoveListener(const EventDelegate<T>& eventDelegate) {
    RemoveWrapper(eventDelegate.Identity(), std::type_index(typeid(T)));
  }
  // Whether an equal handler with a live receiver is registered.
  template <typename T>
  bool IsListenerRegistered(const EventDelegate<T>& eventDelegate) {
    return IsRegistered(eventDelegate.Identity());
  }

  // Calls the handlers of the exact run-time type of `eventParam`. Null is a programming error:
  // it is logged and nothing is dispatched.
  virtual void TriggerEvent(const IEventParameterBase* eventParam);
  void TriggerEvent(const IEventParameterBase& eventParam) { TriggerEvent(&eventParam); }
  virtual void RemoveAllListeners();

  // Diagnostic hook; writes nothing.
  void DebugLogWarning(const std::string& message);

  // Handlers held by this manager (alive or not yet dropped); for tests and diagnostics.
  size_t HandlerCount() const { return delegateLookUpGroup.size(); }

  bool IsDebug = true;  // diagnostic switch; nothing reads it

 protected:
  // The type-erased steps behind the templates; EventManager overrides them to route between
  // its scene-scoped tables and the persistent manager.
  virtual void AddWrapper(std::shared_ptr<EventDelegateWrapper> wrapper, bool IsDontDestroyOnLoad);
  virtual void RemoveWrapper(const HandlerIdentity& id, std::type_index eventType);
  virtual bool IsRegistered(const HandlerIdentity& id);

 private:
  template <typename T>
  static std::shared_ptr<EventDelegateWrapper> Wrap(EventDelegate<T> handler) {
    auto w = std::make_shared<EventDelegateWrapper>();
    w->id = handler.Identity();
    w->eventType = std::type_index(typeid(T));
    w->handlerTypeText = "EventDelegate<" + ShortTypeName(typeid(T)) + ">";
    w->alive = handler.ReceiverToken();
    w->invoke = [handler](const IEventParameterBase& e) { handler(static_cast<const T&>(e)); };
    return w;
  }
  // The list for `type`, unshared first so that a dispatch's snapshot is never changed.
  HandlerList& MutableList(std::type_index type);
  void Drop(const std::shared_ptr<EventDelegateWrapper>& wrapper);

  // Per exact event type, the handlers in registration order. Lists are shared with running
  // dispatches and copied before they change (copy on write).
  std::unordered_map<std::type_index, std::shared_ptr<HandlerList>> delegateExecuteGroup;
  std::unordered_map<HandlerIdentity, std::shared_ptr<EventDelegateWrapper>, HandlerIdentityHash> delegateLookUpGroup;
};

class EventManager : public BaseEventManager {
 public:
  // Holds the persistent listeners; adds nothing to the base.
  class DontDestroyEventManager : public BaseEventManager {
    friend class EventManager;
  };

  // The bus, created on first access and never destroyed. Its constructor subscribes
  // SceneUnLoaded to the engine's process-wide scene-unloaded notification.
  static EventManager& Instance();

  using BaseEventManager::TriggerEvent;
  // Scene-scoped handlers of the exact type, then persistent ones.
  void TriggerEvent(const IEventParameterBase* eventParam) override;
  // Clears both managers.
  void RemoveAllListeners() override;
  // Drops every scene-scoped listener (whichever scene was unloaded); persistent ones stay.
  void SceneUnLoaded(const std::string& scene);

  DontDestroyEventManager& Persistent() { return dontDestroyEventManager; }

 protected:
  void AddWrapper(std::shared_ptr<EventDelegateWrapper> wrapper, bool IsDontDestroyOnLoad) override;
  void RemoveWrapper(const HandlerIdentity& id, std::type_index eventType) override;
  bool IsRegistered(const HandlerIdentity& id) override;

 private:
  EventManager();
  DontDestroyEventManager dontDestroyEventManager;
};

}  // namespace ws

template <typename T>
struct std::hash<ws::EventDelegate<T>> {
  size_t operator()(const ws::EventDelegate<T>& h) const { return h.Hash(); }
};
