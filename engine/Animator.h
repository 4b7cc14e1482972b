// Animator: named states that play authored clips on the object. A clip is a function that
// starts the tweens (or anything else) of that state on the animator's object. Clips are short
// and do not stop one another. States are added by content (templates).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/Component.h"

namespace ws {

class SceneObject;

class Animator : public Component {
 public:
  using Clip = std::function<void(SceneObject& object, Animator& animator)>;

  // `length` is the clip's duration in seconds, for code that waits for a state to finish.
  void AddState(const std::string& name, Clip clip, float length = 0) {
    states_[name] = std::move(clip);
    lengths_[name] = length;
  }
  // Length of the state playing now (0 when none or unknown).
  float CurrentStateLength() const {
    auto it = lengths_.find(current_);
    return it == lengths_.end() ? 0 : it->second;
  }
  bool HasState(const std::string& name) const { return states_.count(name) > 0; }
  // Plays the state. An unknown state logs a warning and leaves the current state unchanged.
  void Play(const std::string& name);
  const std::string& CurrentState() const { return current_; }
  // How many times each state was played: lets tests and tools see what a scene did.
  int PlayCount(const std::string& name) const;

 private:
  std::map<std::string, Clip> states_;
  std::map<std::string, int> counts_;
  std::map<std::string, float> lengths_;
  std::string current_;
};

}  // namespace ws
