// Component state changes that go through the engine.
#include "engine/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace ws {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled || IsDestroyed() || destroying_) return;
  enabled_ = enabled;
  if (!object_ || !object_->InScene() || !object_->ActiveInHierarchy() || !Engine::HasCurrent()) return;
  if (enabled)
    Engine::Current().ActivateComponent(this);
  else
    Engine::Current().DisableComponent(this);
}

bool Component::IsActiveAndEnabled() const {
  return !IsDestroyed() && enabled_ && object_ && object_->InScene() && object_->ActiveInHierarchy();
}

std::string Component::TypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : mangled;
  std::free(demangled);
  auto pos = name.rfind("::");
  return pos == std::string::npos ? name : name.substr(pos + 2);
}

RoutineHandle Component::StartRoutine(Routine routine) { return Engine::Current().StartRoutine(this, std::move(routine)); }

void Component::StopAllRoutines() { Engine::Current().StopRoutinesOf(this); }

void Component::SetWantsFrames(bool wants) {
  wantsFrames_ = wants;
  if (wants && Engine::HasCurrent()) Engine::Current().MarkDirty();
}

}  // namespace ws
