// Fetch, cache and decoding of the settings document from our settings server.
#include "remote/RemoteServerSelf.h"

#include <cstdint>

#include "engine/Engine.h"
#include "foundation/GameUtilitiesHelper.h"
#include "foundation/HLog.h"
#include "foundation/ModulePlayerPrefManager.h"
#include "remote/RemoteClientData.h"
#include "remote/SettingsCipher.h"
#include "remote/SettingsDocument.h"
#include "remote/SettingsHttp.h"

namespace ws {

std::string RemoteServerBase::GetData(const std::string& key) const { return SettingsMemberText(data, key); }

void RemoteServerBase::RaiseFetchDone(bool isSuccess) {
  auto handlers = OnFetchDone;  // a handler may add another
  for (auto& h : handlers)
    if (h) h(isSuccess);
}

std::string RemoteClientData::ToJson() const {
  nlohmann::ordered_json j;
  j["appid"] = appid;
  j["version"] = version;
  return j.dump();
}

RemoteServerSelf::RemoteServerSelf() = default;
RemoteServerSelf::~RemoteServerSelf() = default;

void RemoteServerSelf::OnDestroy() { job_.reset(); }  // aborts a running request and joins its worker

void RemoteServerSelf::Fetch() {
  if (url.empty()) {
    HLog::D(TAG, "No settings address configured (\"url\" in the deployment settings, or --settings-url); "
                 "using the cached settings if there are any, else the built-in defaults");
    TryToLoadFromCache();
    return;
  }
  if (IsValidToFetch()) {
    HLog::D(TAG, "Start fetching from server...");
    StartRoutine(FetchRoutine());
  } else {
    HLog::D(TAG, "Not valid to fetching now!");
    TryToLoadFromCache();
  }
}

bool RemoteServerSelf::IsValidToFetch() const {
  auto& prefs = ModulePlayerPrefManager::Instance();
  if (prefs.GetRemoteConfigData().empty()) return true;
  int64_t due = static_cast<int64_t>(prefs.GetRemoteConfigLastTime()) + static_cast<int64_t>(hoursInterval) * 3600;
  int64_t now = GameUtilitiesHelper::Instance().GetCurrentTimeStamp();
  HLog::D(TAG, "Cache valid in: " + std::to_string(due - now));
  return now >= due;
}

void RemoteServerSelf::TryToLoadFromCache() {
  HLog::D(TAG, "Try to load from cache");
  CallbackFetchDone(ModulePlayerPrefManager::Instance().GetRemoteConfigData());
}

bool RemoteServerSelf::CallbackFetchDone(const std::string& jsonData) {
  if (jsonData.empty()) return false;
  auto text = Decrypt(jsonData);
  auto doc = text.ok() ? ParseSettingsDocument(text.value()) : SettingsResult<nlohmann::json>::Fail(text.error());
  if (!doc.ok()) {
    HLog::E(TAG, "Fetch fail: " + doc.error());
    RaiseFetchDone(false);
    return false;
  }
  data = std::move(doc.value());
  RaiseFetchDone(true);
  return true;
}

SettingsResult<std::string> RemoteServerSelf::Decrypt(const std::string& text) const {
  return settings_cipher::DecodeServedText(text, code, codeiv);
}

Routine RemoteServerSelf::FetchRoutine() {
  SettingsHttpRequest request;
  request.url = url;
  request.form = {{"data", RemoteClientData{}.ToJson()}};
  request.connectTimeoutMs = connectTimeoutMs;
  request.totalTimeoutMs = totalTimeoutMs;
  job_ = std::make_shared<SettingsHttpJob>(std::move(request), Engine::Current().Work());
  std::shared_ptr<SettingsHttpJob> job = job_;
  WaitUntil finished([job] { return job->Done(); });  // named: see the note in engine/Routine.h
  co_await finished;
  SettingsHttpResult result = job->Result();
  job_.reset();

  std::string error;
  if (!result.completed) {
    error = "res is null";
  } else if (!result.error.empty()) {
    error = result.error;
  } else if (result.status == 200) {
    if (result.body.empty()) {
      HLog::E(TAG, "Fetch fail: the server answered with an empty body; keeping the cached settings");
    } else if (CallbackFetchDone(result.body)) {
      ModulePlayerPrefManager::Instance().SaveRemoteConfigData(result.body);
      ModulePlayerPrefManager::Instance().SaveRemoteConfigLastTime();
      co_return;
    } else {
      HLog::E(TAG, "The answer could not be decoded; keeping the last good cache, and the next start asks again");
    }
    TryToLoadFromCache();
    co_return;
  } else {
    error = "Error 500";
  }
  HLog::E(TAG, error);
  TryToLoadFromCache();
}

}  // namespace ws
