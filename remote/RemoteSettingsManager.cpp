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

// Moves the decoded document into the typed settings records and tells the rest of the game. Awake
// hooks the server's announcement and starts the fetch; each decoded document then runs through
// LoadConfig, the verdict on keeping it, and the OnRemoteConfigLoaded event, in that order. The
// version switch is applied at the end of LoadConfig, so listeners of the event see its effect.
const ws::GameSettings& RemoteSettingsManager::Settings() {
  static const ws::GameSettings kDefaults;
  RemoteSettingsManager* m = Instance();
  return m ? m->GameSettings : kDefaults;
}

void RemoteSettingsManager::Awake() {
  SingletonDontDestroyMono::Awake();
  // A duplicate must stop here, or it would register a second listener and fetch again.
  if (IsDuplicate()) return;
  Engine::Current().SetTargetFrameRate(60);
  if (!remoteServer) {
    HLog::E(TAG, "No settings server component; the configured settings stay in force");
    return;
  }
  // Registered before Fetch, which may decode the cache and announce it before returning. The Ref
  // lets the callback do nothing once the manager is gone.
  remoteServer->OnFetchDone.push_back([self = Ref<RemoteSettingsManager>(this)](bool ok) {
    if (self) self->OnFetchDone(ok);
  });
  remoteServer->Fetch();
}

int RemoteSettingsManager::GetRandomCoin() const {
  const auto& packs = GameSettings.coin_ice_packs;
  if (packs.empty()) return 250;
  // Relies on Range leaving out its upper bound: three packs must give an index from 0 to 2.
  return packs[static_cast<size_t>(Engine::Current().Rng().Range(0, static_cast<int>(packs.size())))];
}

// Takes the last pack without comparing, so the list has to be in ascending order.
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
  SettingsLoadReport report = LoadConfig();
  // A document that replaced nothing, or in which a record failed, must not become the cache:
  // it would replace the last good settings at every start until the next fetch.
  if (remoteServer) {
    // Must happen during the announcement, because KeepAnswer reads the refusal as soon as that
    // returns. If four records load and AdNetworkSetting fails, the four stay in force for this
    // run but the answer is not cached. For a document that came from the cache the refusal has no
    // effect.
    if (report.read == 0)
      remoteServer->RefuseToKeep("it holds no record that could be read");
    else if (!report.failed.empty())
      remoteServer->RefuseToKeep("its " + report.failed + " could not be read");
  }
  // Raised for every decoded document, even one that replaced no record.
  EventManager::Instance().TriggerEvent(OnRemoteConfigLoaded{});
}

RemoteSettingsManager::SettingsLoadReport RemoteSettingsManager::LoadConfig() {
  SettingsLoadReport report;
  auto one = [&](const char* key, auto& record) {
    // A member missing from the document is no failure: its record stays and the report does not
    // mention it. Only a member that is present but unreadable is listed.
    if (GetJsonSetting(key, record)) {
      ++report.read;
    } else if (remoteServer && remoteServer->HasKey(key)) {
      report.failed += (report.failed.empty() ? "" : ", ") + std::string(key);
    }
  };
  one("GameVersion", GameVersion);
  one("GameSettings", GameSettings);
  one("GameCommonSettings", GameCommonSettings);
  one("VersionActiveSetting", VersionActiveSetting);
  one("AdNetworkSetting", AdNetworkSetting);
  // Has to follow the records: it compares the version just read, and a freshly replaced
  // GameCommonSettings would otherwise lose the switch.
  HandleVersionActive();
  return report;
}

void RemoteSettingsManager::HandleVersionActive() {
  if (!ApplyVersionSwitch(VersionActiveSetting, applicationVersion, GameCommonSettings)) {
    Log::Info("Zet-Version active fail different version!");
    return;
  }
  PreferenceStore& store = PreferenceStore::Current();
  if (store.HasKey(kVersionActivedKey)) {
    Log::Info("Zet-Version actived before!");
    return;
  }
  // Returns without setting the stored key, so a later load with a positive time can still
  // activate.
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
    // Stored only after both bridge calls returned; an exception or a missing bridge or activity
    // leaves the key unset and the next load tries again.
    store.SetInt(kVersionActivedKey, 1);
    Log::Info("Zet-Version active Success!");
  } catch (const std::exception& e) {
    Log::Error(std::string("Zet-Version active fail: ") + e.what());
  }
}

}  // namespace ws
