// Loading the settings records from the decoded document, and the version activation.
#include "remote/RemoteSettingsManager.h"

#include <exception>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/EventManager.h"
#include "foundation/Events.h"
#include "platform/HostBridge.h"
#include "platform/PreferenceStore.h"

namespace ws {

const ws::GameSettings& RemoteSettingsManager::Settings() {
  static const ws::GameSettings kDefaults;
  RemoteSettingsManager* m = Instance();
  return m ? m->GameSettings : kDefaults;
}

void RemoteSettingsManager::Awake() {
  SingletonDontDestroyMono::Awake();
  if (IsDuplicate()) return;
  Engine::Current().SetTargetFrameRate(60);
  if (!remoteServer) {
    HLog::E(TAG, "No settings server component; the configured settings stay in force");
    return;
  }
  remoteServer->OnFetchDone.push_back([self = Ref<RemoteSettingsManager>(this)](bool ok) {
    if (self) self->OnFetchDone(ok);
  });
  remoteServer->Fetch();
}

int RemoteSettingsManager::GetRandomCoin() const {
  const auto& packs = GameSettings.coin_ice_packs;
  if (packs.empty()) return 250;
  return packs[static_cast<size_t>(Engine::Current().Rng().Range(0, static_cast<int>(packs.size())))];
}

int RemoteSettingsManager::GetBigestCoin() const {
  const auto& packs = GameSettings.coin_ice_packs;
  return packs.empty() ? 250 : packs.back();
}

void RemoteSettingsManager::CacheGameSetting() {
  nlohmann::json doc = {{"GameSettings", gameSettingsText}};
  ws::GetJsonSetting(doc, "GameSettings", GameSettings);
}

void RemoteSettingsManager::OnFetchDone(bool isSuccess) {
  if (isSuccess) OnRemoteLoadSuccess();
}

void RemoteSettingsManager::OnRemoteLoadSuccess() {
  LoadConfig();
  EventManager::Instance().TriggerEvent(OnRemoteConfigLoaded{});
}

void RemoteSettingsManager::LoadConfig() {
  GetJsonSetting("GameVersion", GameVersion);
  GetJsonSetting("GameSettings", GameSettings);
  GetJsonSetting("GameCommonSettings", GameCommonSettings);
  GetJsonSetting("VersionActiveSetting", VersionActiveSetting);
  GetJsonSetting("AdNetworkSetting", AdNetworkSetting);
  HandleVersionActive();
}

void RemoteSettingsManager::HandleVersionActive() {
  if (VersionActiveSetting.version.empty() || VersionActiveSetting.version != applicationVersion) {
    Log::Info("Zet-Version active fail different version!");
    return;
  }
  GameCommonSettings.is_disable_for_release = VersionActiveSetting.is_disable_all;
  PreferenceStore& store = PreferenceStore::Current();
  if (store.HasKey(kVersionActivedKey)) {
    Log::Info("Zet-Version actived before!");
    return;
  }
  if (VersionActiveSetting.bonus_active_time <= 0) {
    Log::Info("Zet-Not need to wait!");
    return;
  }
  try {
    std::unique_ptr<HostBridge> bridge = HostBridge::Create();
    if (!bridge) {
      Log::Error("Java Obj is null");
      return;
    }
    auto activity = HostBridge::CurrentActivity();
    if (!activity) {
      Log::Error("Activity is null");
      return;
    }
    bridge->SetActivity(*activity);
    bridge->SetActiveTime(VersionActiveSetting.bonus_active_time);
    store.SetInt(kVersionActivedKey, 1);
    Log::Info("Zet-Version active Success!");
  } catch (const std::exception& e) {
    Log::Error(std::string("Zet-Version active fail: ") + e.what());
  }
}

}  // namespace ws
