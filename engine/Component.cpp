// Component state changes that go through the engine, and the state hasher.
#include "engine/Component.h"

#include <cxxabi.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace ws {

// Passes a component's enabling and routines on to the current engine, and folds the values of a
// run into one hash. SetEnabled keeps the flag even when the object is inactive or out of a scene,
// and ActivateComponent reads it once the object becomes active. Turning on goes through that call
// so that Awake can run before OnEnable. The StateHasher methods share one running hash, so the
// order of the Add calls changes the result.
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
  // The name is already copied out of this buffer; free also accepts the null of a failed
  // demangle.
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

// ---- StateHasher ----

void StateHasher::AddBits(uint64_t v) {
  constexpr uint64_t kPrime = 1099511628211ull;  // the FNV-1a 64-bit prime
  for (int i = 0; i < 8; ++i) {
    // For 0x0102 the bytes go in as 02, 01 and then six zeros, each followed by a multiply.
    hash_ ^= (v >> (8 * i)) & 0xffu;
    hash_ *= kPrime;
  }
}

void StateHasher::AddFloat(float v) {
  if (std::isnan(v)) v = std::numeric_limits<float>::quiet_NaN();
  if (v == 0) v = 0;  // -0 == 0
  AddBits(std::bit_cast<uint32_t>(v));
}

void StateHasher::AddDouble(double v) {
  if (std::isnan(v)) v = std::numeric_limits<double>::quiet_NaN();
  if (v == 0) v = 0;
  AddBits(std::bit_cast<uint64_t>(v));
}

void StateHasher::AddText(std::string_view text) {
  AddBits(text.size());
  for (unsigned char c : text) {
    hash_ ^= c;
    hash_ *= 1099511628211ull;
  }
}

std::string StateHasher::Hex(uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace ws
