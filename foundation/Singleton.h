// The four ways a manager is reached through a static `Instance`:
//
//   Singleton<T>                       a plain object made on first use, kept to process end
//   SingletonMono<T>                   a component of the loaded scene, found on first use
//   SingletonDontDestroyMono<T>        a component that survives scene loads; later copies
//                                      destroy themselves while they are being created
//   SingletonDontDestroyMonoAuto<T>    the same, and `Instance` creates it when none exists
//
// Each concrete T has its own static slot. Component slots are Ref<T>, so a slot that points at
// a destroyed component (a scene was unloaded, or a test's engine went away) reads empty and the
// next access searches again; no slot ever hands out a dangling pointer.
//
// Persistent singletons: the first copy to be created wins. A copy created while a live winner
// exists destroys its whole scene object at once, inside its own Awake, so its Start and Update
// never run. A derived class that overrides Awake calls the base Awake first and then returns
// at once when IsDuplicate() is true, so its own creation steps never run for a destroyed copy:
//
//   void Awake() override {
//     SingletonDontDestroyMono::Awake();
//     if (IsDuplicate()) return;
//     ... creation steps ...
//   }
//
// A derived OnDestroy calls the base OnDestroy as well (it clears the slot only when the slot
// points at the component being destroyed).
//
// Everything here runs on the main thread.
#pragma once

#include <typeinfo>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "foundation/TypeName.h"

namespace ws {

// ---------------------------------------------------------------------------------------------
// Plain singleton

template <typename T>
class Singleton {
 public:
  // The T object, created with its parameterless constructor on first use. It is never released
  // (a process-lifetime object has no destruction-order hazards at exit).
  static T& Instance() {
    if (!_instance) _instance = new T();
    return *_instance;
  }

  // Tests only: drops the object so the next Instance() builds a fresh one. Any reference taken
  // earlier dangles afterwards.
  static void ResetInstanceForTests() {
    delete _instance;
    _instance = nullptr;
  }

 protected:
  Singleton() = default;
  ~Singleton() = default;

 private:
  static inline T* _instance = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Scene singleton

namespace singleton_detail {
// The first active, live component of type T in the loaded scenes, or nullptr (also when no
// engine is running).
template <typename T>
T* FindLive() {
  return Engine::HasCurrent() ? Engine::Current().FindObjectOfType<T>() : nullptr;
}
}  // namespace singleton_detail

template <typename T>
class SingletonMono : public Component {
 public:
  // The T component, or nullptr when the loaded scenes hold none. A stale slot (its component
  // destroyed, e.g. by a scene load) is refreshed by searching again; nothing is created.
  static T* Instance() {
    if (!_instance) _instance = Ref<T>(singleton_detail::FindLive<T>());
    return _instance.Get();
  }

 private:
  static inline Ref<T> _instance;
};

// ---------------------------------------------------------------------------------------------
// Persistent singletons

template <typename T>
class SingletonDontDestroyMono : public Component {
 public:
  // The winning T component, or nullptr. Searches the loaded scenes when the slot is empty;
  // never creates anything.
  static T* Instance() {
    if (!instance) instance = Ref<T>(singleton_detail::FindLive<T>());
    return instance.Get();
  }

  // The creation hook: applies the duplicate rule. Overrides call this first.
  void Awake() override { InitSingleTon(); }
  void OnDestroy() override {
    if (instance.Is(Self())) instance.Reset();
  }

 protected:
  // True once this copy has lost to an earlier live one and its scene object was destroyed.
  bool IsDuplicate() const { return duplicate_; }

  static inline Ref<T> instance;

 private:
  T* Self() { return static_cast<T*>(this); }

  void InitSingleTon() {
    if (instance && !instance.Is(Self())) {
      duplicate_ = true;
      Engine::Current().DestroyNow(&Object());
      return;
    }
    instance = Ref<T>(Self());
    Engine::Current().DontDestroyOnLoad(&Object());
  }

  bool duplicate_ = false;
};

template <typename T>
class SingletonDontDestroyMonoAuto : public SingletonDontDestroyMono<T> {
 public:
  // The winning T component; when there is none, creates a root object named after T with a T
  // component (its Awake registers it and moves it to the persistent scene). Returns nullptr
  // only when no engine is running.
  static T* Instance() {
    using Base = SingletonDontDestroyMono<T>;
    if (Base::instance) return Base::instance.Get();
    if (!Engine::HasCurrent()) return nullptr;
    SceneObject* object = Engine::Current().CreateObject(ShortTypeName(typeid(T)));
    object->SetLocalPosition({0, 0, 0});
    T* component = object->template AddComponent<T>();
    Base::instance = Ref<T>(component);
    return Base::instance.Get();
  }
};

// ---------------------------------------------------------------------------------------------
// Small persistent helpers

// Moves its scene object to the persistent scene when created. No duplicate rule: a scene that
// holds one and is loaded again adds another survivor each time.
class DontDestroyOnLoadObject : public Component {
 public:
  void Awake() override;
};

// Sets the engine's target frame rate to 60 on its first frame. Nothing restores another rate.
class FPSLimit : public Component {
 public:
  static constexpr int kTargetFrameRate = 60;
  void Start() override;
};

}  // namespace ws
