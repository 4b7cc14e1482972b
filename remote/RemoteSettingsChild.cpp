// Registration of remote-settings listeners.
#include "remote/RemoteSettingsChild.h"

#include "foundation/EventManager.h"

namespace ws {

// Routes the loaded event through HandleLoaded to the virtual handler; an override of Awake must
// call this to stay registered.
void RemoteSettingsChild::Awake() {
  EventManager::Instance().AddListener<ws::OnRemoteConfigLoaded>({this, &RemoteSettingsChild::HandleLoaded}, true);
}

void RemoteSettingsChild::OnRemoteConfigLoaded(const ws::OnRemoteConfigLoaded&) {}

}  // namespace ws
