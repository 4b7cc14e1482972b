// A component base that forwards the engine's lifecycle calls to four hooks:
// enable -> OnActive, start -> OnInit, each frame -> OnUpdate, destruction -> OnClear.
// The forwarding hooks are final so a derived class cannot bypass its own hooks by accident;
// Awake and OnDisable stay available.
#pragma once

#include "engine/Component.h"

namespace ws {

class BasicMethod : public Component {
 public:
  virtual void OnActive() {}
  virtual void OnInit() {}
  virtual void OnClear() {}
  virtual void OnUpdate() {}

  void OnEnable() final { OnActive(); }
  void Start() final { OnInit(); }
  void OnDestroy() final { OnClear(); }
  void Update() final { OnUpdate(); }

 protected:
  BasicMethod() = default;
};

}  // namespace ws
