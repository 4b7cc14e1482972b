// The remote settings' cache in the preference store: the last settings text received from the
// settings server (kept encrypted, as received) and the local time stamp at which it was saved.
//
//   ModulePlayerPrefManager::Instance().SaveRemoteConfigData(body);
//   ModulePlayerPrefManager::Instance().SaveRemoteConfigLastTime();
//   int savedAt = ModulePlayerPrefManager::Instance().GetRemoteConfigLastTime();
//
// The two key names are fields, as the remote settings read them. Main thread only.
#pragma once

#include <string>

#include "foundation/Singleton.h"

namespace ws {

class ModulePlayerPrefManager : public Singleton<ModulePlayerPrefManager> {
 public:
  std::string remote_cofig_key = "remote_cofig_key";
  std::string remote_config_last_time_key = "remote_config_last_time";

  // Stores `data` under remote_cofig_key.
  void SaveRemoteConfigData(const std::string& data);
  // The stored settings text, empty when absent.
  std::string GetRemoteConfigData() const;
  // Stores the current local time stamp (GameUtilitiesHelper::GetCurrentTimeStamp) under
  // remote_config_last_time_key.
  void SaveRemoteConfigLastTime();
  // The stored time stamp, 0 when absent.
  int GetRemoteConfigLastTime() const;
};

}  // namespace ws
