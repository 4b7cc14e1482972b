// The one place the game reads its tunable settings from.
//
//   const GameSettings& s = RemoteSettingsManager::Settings();      // any time, never null
//   int reward = s.coin_reward_per_level;
//   // or, where the manager may be absent on purpose:
//   if (auto* m = RemoteSettingsManager::Instance()) m->AdNetworkSetting.AdmobNatives ...
//
// The records hold their configured defaults until a load completes, then the records parsed
// from the settings document (each replaced whole; a member that fails keeps its record). A
// component that wants to react to a load derives from RemoteSettingsChild, or listens for
// OnRemoteConfigLoaded, which is raised once per successful load.
//
// Start (Awake): the persistent-singleton step, target frame rate 60, then the server's Fetch(),
// which either decodes the cache at once or starts a request that completes frames later.
//
// HandleVersionActive: when VersionActiveSetting.version equals this build's version, its
// is_disable_all is copied into GameCommonSettings.is_disable_for_release at every load; the
// first time (per installation, key "verion_actived") with bonus_active_time > 0 the host bridge
// gets "SetActivity" and "SetActiveTime". Those lines are untagged; the rest use "REMOTE CONFIG".
#pragma once

#include <string>

#include "engine/Ref.h"
#include "foundation/Singleton.h"
#include "remote/AdNetworkSetting.h"
#include "remote/RemoteServerBase.h"
#include "remote/SettingsDocument.h"
#include "remote/SettingsRecords.h"

namespace ws {

class RemoteSettingsManager : public SingletonDontDestroyMono<RemoteSettingsManager> {
 public:
  static constexpr const char* TAG = "REMOTE CONFIG";
  static constexpr const char* kVersionActivedKey = "verion_actived";

  Ref<RemoteServerBase> remoteServer;
  std::string GameVersion;
  ws::GameCommonSettings GameCommonSettings;
  ws::GameSettings GameSettings;
  ws::VersionActiveSetting VersionActiveSetting;
  ws::AdNetworkSetting AdNetworkSetting;
  std::string gameSettingsText;
  // The version HandleVersionActive compares with; this build's version.
  std::string applicationVersion = WELLSPRING_VERSION;

  // The GameSettings in force: the manager's, or the defaults when there is no manager.
  static const ws::GameSettings& Settings();

  void Awake() override;

  int GetRandomCoin() const;
  int GetBigestCoin() const;
  // Kept from the design; nothing calls it yet.
  void CacheGameSetting();

  // What a load made of the document: records replaced, and the members present that failed.
  struct SettingsLoadReport {
    int read = 0;
    std::string failed;  // member names, comma-separated
  };

  void OnFetchDone(bool isSuccess);
  // LoadConfig, then tells the server whether the document is worth keeping, then the event.
  void OnRemoteLoadSuccess();
  SettingsLoadReport LoadConfig();
  void HandleVersionActive();
  template <typename T>
  bool GetJsonSetting(const std::string& key, T& record) {
    return remoteServer && ws::GetJsonSetting(remoteServer->Data(), key, record);
  }
};

}  // namespace ws
