// Base for components that react to freshly loaded remote settings. When the component is
// created it registers OnRemoteConfigLoaded on the event bus as a persistent listener (one that
// survives scene loads; the bus drops it once the component is destroyed). The base handler
// does nothing; override it.
#pragma once

#include "engine/Component.h"
#include "foundation/Events.h"

namespace ws {

class RemoteSettingsChild : public Component {
 public:
  void Awake() override;
  virtual void OnRemoteConfigLoaded(const ws::OnRemoteConfigLoaded& e);

 private:
  void HandleLoaded(const ws::OnRemoteConfigLoaded& e) { OnRemoteConfigLoaded(e); }
};

}  // namespace ws
