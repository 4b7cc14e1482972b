// The remote settings' cache record over the preference store.
#include "foundation/ModulePlayerPrefManager.h"

#include "foundation/GameUtilitiesHelper.h"
#include "platform/PreferenceStore.h"

namespace ws {

void ModulePlayerPrefManager::SaveRemoteConfigData(const std::string& data) {
  PreferenceStore::Current().SetString(remote_cofig_key, data);
}

std::string ModulePlayerPrefManager::GetRemoteConfigData() const {
  return PreferenceStore::Current().GetString(remote_cofig_key, "");
}

void ModulePlayerPrefManager::SaveRemoteConfigLastTime() {
  // Written separately from the settings text: saving one does not touch the other, so a caller
  // that wants them to match makes both calls.
  PreferenceStore::Current().SetInt(remote_config_last_time_key, GameUtilitiesHelper::Instance().GetCurrentTimeStamp());
}

int ModulePlayerPrefManager::GetRemoteConfigLastTime() const {
  // The 0 default reads as a time long past when nothing was saved.
  return PreferenceStore::Current().GetInt(remote_config_last_time_key, 0);
}

}  // namespace ws
