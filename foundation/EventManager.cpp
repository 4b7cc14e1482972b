// The event bus: registration tables, snapshot dispatch, and the scene-scoped/persistent split.
#include "foundation/EventManager.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace ws {

// ---------------------------------------------------------------------------------------------
// BaseEventManager

BaseEventManager::HandlerList& BaseEventManager::MutableList(std::type_index type) {
  auto& slot = delegateExecuteGroup[type];
  if (!slot)
    slot = std::make_shared<HandlerList>();
  else if (slot.use_count() > 1)  // a dispatch is walking this list: leave it to that dispatch
    slot = std::make_shared<HandlerList>(*slot);
  return *slot;
}

void BaseEventManager::AddWrapper(std::shared_ptr<EventDelegateWrapper> wrapper, bool /*IsDontDestroyOnLoad*/) {
  if (!wrapper->IsAlive()) return;
  if (auto found = delegateLookUpGroup.find(wrapper->id); found != delegateLookUpGroup.end()) {
    if (found->second->IsAlive()) return;  // already registered: the first keeps its place
    // A dead entry with the same identity: its receiver's memory was reused by a new object.
    std::shared_ptr<EventDelegateWrapper> stale = found->second;
    Drop(stale);
  }
  // Handlers whose receivers are gone are otherwise dropped only when their event is raised; a
  // level restarted again and again would keep every old board's handlers of an event it never
  // raised. They go as the next handler of their type comes.
  if (auto listIt = delegateExecuteGroup.find(wrapper->eventType);
      listIt != delegateExecuteGroup.end() &&
      std::any_of(listIt->second->begin(), listIt->second->end(), [](const auto& w) { return !w->IsAlive(); })) {
    HandlerList& list = MutableList(wrapper->eventType);
    for (const auto& w : list)
      if (auto found = delegateLookUpGroup.find(w->id);
          !w->IsAlive() && found != delegateLookUpGroup.end() && found->second == w)
        delegateLookUpGroup.erase(found);
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return !w->IsAlive(); }), list.end());
  }
  delegateLookUpGroup[wrapper->id] = wrapper;
  MutableList(wrapper->eventType).push_back(std::move(wrapper));
}

void BaseEventManager::RemoveWrapper(const HandlerIdentity& id, std::type_index eventType) {
  auto found = delegateLookUpGroup.find(id);
  if (found == delegateLookUpGroup.end()) return;
  auto listIt = delegateExecuteGroup.find(eventType);
  if (listIt == delegateExecuteGroup.end()) return;
  std::shared_ptr<EventDelegateWrapper> wrapper = found->second;
  HandlerList& list = MutableList(eventType);
  list.erase(std::remove(list.begin(), list.end(), wrapper), list.end());
  if (list.empty()) delegateExecuteGroup.erase(eventType);
  delegateLookUpGroup.erase(id);
  DebugLogWarning("EventManager - Remove listenner: " + wrapper->handlerTypeText);
}

bool BaseEventManager::IsRegistered(const HandlerIdentity& id) {
  auto found = delegateLookUpGroup.find(id);
  if (found == delegateLookUpGroup.end()) return false;
  if (found->second->IsAlive()) return true;
  std::shared_ptr<EventDelegateWrapper> stale = found->second;
  Drop(stale);
  return false;
}

void BaseEventManager::Drop(const std::shared_ptr<EventDelegateWrapper>& wrapper) {
  if (auto found = delegateLookUpGroup.find(wrapper->id);
      found != delegateLookUpGroup.end() && found->second == wrapper)
    delegateLookUpGroup.erase(found);
  auto listIt = delegateExecuteGroup.find(wrapper->eventType);
  if (listIt == delegateExecuteGroup.end()) return;
  if (std::find(listIt->second->begin(), listIt->second->end(), wrapper) == listIt->second->end()) return;
  HandlerList& list = MutableList(wrapper->eventType);
  list.erase(std::remove(list.begin(), list.end(), wrapper), list.end());
  if (list.empty()) delegateExecuteGroup.erase(wrapper->eventType);
}

void BaseEventManager::TriggerEvent(const IEventParameterBase* eventParam) {
  if (!eventParam) {
    Log::Error("EventManager: TriggerEvent called without an event object; nothing dispatched");
    return;
  }
  auto listIt = delegateExecuteGroup.find(std::type_index(typeid(*eventParam)));
  if (listIt == delegateExecuteGroup.end()) return;
  // Holding the list pins it: changes made by handlers copy it first and apply from the next
  // dispatch, and removed handlers still run in this one.
  std::shared_ptr<const HandlerList> snapshot = listIt->second;
  for (const auto& wrapper : *snapshot) {
    if (!wrapper->IsAlive()) {
      Drop(wrapper);
      continue;
    }
    wrapper->invoke(*eventParam);
  }
}

void BaseEventManager::RemoveAllListeners() {
  delegateExecuteGroup.clear();
  delegateLookUpGroup.clear();
}

void BaseEventManager::DebugLogWarning(const std::string& /*message*/) {}

// ---------------------------------------------------------------------------------------------
// EventManager

EventManager& EventManager::Instance() {
  static EventManager* instance = new EventManager();  // never destroyed, like the process
  return *instance;
}

EventManager::EventManager() {
  Engine::AddSceneUnloadedListener([this](const std::string& scene) { SceneUnLoaded(scene); });
}

void EventManager::AddWrapper(std::shared_ptr<EventDelegateWrapper> wrapper, bool IsDontDestroyOnLoad) {
  if (IsDontDestroyOnLoad)
    dontDestroyEventManager.AddWrapper(std::move(wrapper), false);
  else
    BaseEventManager::AddWrapper(std::move(wrapper), false);
}

void EventManager::RemoveWrapper(const HandlerIdentity& id, std::type_index eventType) {
  dontDestroyEventManager.RemoveWrapper(id, eventType);
  BaseEventManager::RemoveWrapper(id, eventType);
}

bool EventManager::IsRegistered(const HandlerIdentity& id) {
  return BaseEventManager::IsRegistered(id) || dontDestroyEventManager.IsRegistered(id);
}

void EventManager::TriggerEvent(const IEventParameterBase* eventParam) {
  if (!eventParam) {
    Log::Error("EventManager: TriggerEvent called without an event object; nothing dispatched");
    return;
  }
  BaseEventManager::TriggerEvent(eventParam);
  dontDestroyEventManager.TriggerEvent(eventParam);
}

void EventManager::RemoveAllListeners() {
  BaseEventManager::RemoveAllListeners();
  dontDestroyEventManager.RemoveAllListeners();
}

void EventManager::SceneUnLoaded(const std::string& /*scene*/) {
  DebugLogWarning("EVENT-MANAGER--Remove all events on unload scene");
  BaseEventManager::RemoveAllListeners();
}

}  // namespace ws
