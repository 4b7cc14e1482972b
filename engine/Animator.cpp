// Animator state playback.
#include "engine/Animator.h"

#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace ws {

// Switches to a named state and runs its clip, updating the current name and count first, so a
// clip that itself calls Play leaves the state it chose current.
void Animator::Play(const std::string& name) {
  auto it = states_.find(name);
  if (it == states_.end()) {
    Log::Warning("animator on '" + Object().Name() + "': no state named '" + name + "'");
    return;
  }
  current_ = name;
  ++counts_[name];
  if (it->second) it->second(Object(), *this);
}

int Animator::PlayCount(const std::string& name) const {
  auto it = counts_.find(name);
  return it == counts_.end() ? 0 : it->second;
}

}  // namespace ws
