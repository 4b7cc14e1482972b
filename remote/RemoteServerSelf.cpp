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

// Turns settings text, whether cached or just downloaded, into the document listeners read, and
// decides whether a download becomes the new cache. Both kinds pass through CallbackFetchDone,
// which decodes into `data` and then raises OnFetchDone. Listeners run inside that call, so a
// refusal they leave in `keepRefusal` is there when KeepAnswer looks at it straight afterwards.
// Fetch replays the cache first and starts FetchRoutine only when an address is set and the
// interval has run out.
std::string RemoteServerBase::GetData(const std::string& key) const { return SettingsMemberText(data, key); }

// Clearing first keeps a refusal of an earlier document from counting against this one. A handler
// added during the loop is first called at the next announcement.
void RemoteServerBase::RaiseFetchDone(bool isSuccess) {
  keepRefusal.clear();
  auto handlers = OnFetchDone;  // a handler may add another
  for (auto& h : handlers)
    if (h) h(isSuccess);
}

// ordered_json writes members in the order they are assigned, so "appid" comes before "version" in
// the posted text.
std::string RemoteClientData::ToJson() const {
  nlohmann::ordered_json j;
  j["appid"] = appid;
  j["version"] = version;
  return j.dump();
}

RemoteServerSelf::RemoteServerSelf() = default;
RemoteServerSelf::~RemoteServerSelf() = default;

void RemoteServerSelf::OnDestroy() { job_.reset(); }  // aborts a running request and joins its worker

// Listeners can hear two announcements from one call: the cached document before Fetch returns,
// and the server's answer frames later.
void RemoteServerSelf::Fetch() {
  if (url.empty()) {
    HLog::D(TAG, "No settings address configured (\"url\" in the deployment settings, or --settings-url); "
                 "using the cached settings if there are any, else the built-in defaults");
    TryToLoadFromCache();
    return;
  }
  if (!IsValidToFetch()) {
    HLog::D(TAG, "Not valid to fetching now!");
    TryToLoadFromCache();
    return;
  }
  // The answer takes up to the total time-out; until it arrives the last good settings apply,
  // not the defaults. A fresh answer replaces them.
  TryToLoadFromCache();
  HLog::D(TAG, "Start fetching from server...");
  StartRoutine(FetchRoutine());
}

bool RemoteServerSelf::IsValidToFetch() const {
  auto& prefs = ModulePlayerPrefManager::Instance();
  if (prefs.GetRemoteConfigData().empty()) return true;
  // Widening before the multiplication keeps a large interval from overflowing int. A stamp of
  // 1000000 with 24 hours gives 1000000 + 86400 = 1086400; an interval of 0 makes the stamp itself
  // the due time.
  int64_t due = static_cast<int64_t>(prefs.GetRemoteConfigLastTime()) + static_cast<int64_t>(hoursInterval) * 3600;
  int64_t now = GameUtilitiesHelper::Instance().GetCurrentTimeStamp();
  HLog::D(TAG, "Cache valid in: " + std::to_string(due - now));
  return now >= due;
}

void RemoteServerSelf::TryToLoadFromCache() {
  HLog::D(TAG, "Try to load from cache");
  CallbackFetchDone(ModulePlayerPrefManager::Instance().GetRemoteConfigData());
}

// A failed decode leaves the previous document in `data`. The result speaks of decoding only: it
// is true even when a listener refused the document.
bool RemoteServerSelf::CallbackFetchDone(const std::string& jsonData) {
  if (jsonData.empty()) return false;
  auto doc = DecodeSettingsDocument(jsonData, code, codeiv);
  if (!doc.ok()) {
    HLog::E(TAG, "Fetch fail: " + doc.error());
    RaiseFetchDone(false);
    return false;
  }
  // Assigned before the announcement because listeners read the records through Data() while it
  // runs.
  data = std::move(doc.value());
  RaiseFetchDone(true);
  return true;
}

// Each early return comes before the two saves, so an answer that is not kept changes neither
// cache nor stamp. `keepRefusal` means something only after CallbackFetchDone returned true.
void RemoteServerSelf::KeepAnswer(const std::string& body) {
  const bool hasCache = !ModulePlayerPrefManager::Instance().GetRemoteConfigData().empty();
  const std::string kept = hasCache ? "keeping the last good cache and its time stamp (in force since the start)"
                                    : "nothing is cached";
  if (body.empty()) {
    HLog::E(TAG, "Fetch fail: the server answered with an empty body; " + kept + ", and the next start asks again");
    return;
  }
  if (!CallbackFetchDone(body)) {
    HLog::E(TAG, "The answer could not be decoded; " + kept + ", and the next start asks again");
    return;
  }
  if (!keepRefusal.empty()) {
    HLog::E(TAG, "The answer is not cached: " + keepRefusal + "; " + kept + ", and the next start asks again");
    return;
  }
  // Stored as served, still encrypted, since TryToLoadFromCache sends the cached text through the
  // same decoding.
  ModulePlayerPrefManager::Instance().SaveRemoteConfigData(body);
  ModulePlayerPrefManager::Instance().SaveRemoteConfigLastTime();
}

Result<std::string> RemoteServerSelf::Decrypt(const std::string& text) const {
  return settings_cipher::DecodeServedText(text, code, codeiv);
}

Routine RemoteServerSelf::FetchRoutine() {
  SettingsHttpRequest request;
  request.url = url;
  request.form = {{"data", RemoteClientData{}.ToJson()}};
  request.connectTimeoutMs = connectTimeoutMs;
  request.totalTimeoutMs = totalTimeoutMs;
  request.maxBodyBytes = kMaxServedBytes;
  job_ = std::make_shared<SettingsHttpJob>(std::move(request), Engine::Current().Work());
  // This second owner keeps the job alive for the wait condition and the reading of its result,
  // whatever happens to `job_` meanwhile.
  std::shared_ptr<SettingsHttpJob> job = job_;
  WaitUntil finished([job] { return job->Done(); });  // named: see the note in engine/Routine.h
  co_await finished;
  SettingsHttpResult result = job->Result();
  job_.reset();

  std::string error;
  // Checked from the outside in: a request that never completed, then a transport error, then the
  // status. Only 200 reaches KeepAnswer; the other statuses share one fixed text.
  if (!result.completed) {
    error = "res is null";
  } else if (!result.ok()) {
    error = result.error();
  } else if (result.status == 200) {
    KeepAnswer(result.value());
    co_return;
  } else {
    error = "Error 500";
  }
  // The cache, if any, was decoded before the request went out and is still in force.
  HLog::E(TAG, error);
  HLog::D(TAG, ModulePlayerPrefManager::Instance().GetRemoteConfigData().empty()
                   ? "No cached settings; the configured settings stay in force"
                   : "The cached settings stay in force");
}

}  // namespace ws
