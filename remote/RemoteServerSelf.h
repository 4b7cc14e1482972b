// The settings transport for our own settings server.
//
// Fetch() posts the app's identity (form field "data") to `url` at most once per
// `hoursInterval` hours; otherwise, and whenever the fetch fails, it decodes the cached text
// instead. The response is Base64 of the AES-256-CBC encrypted JSON document (key `code`, IV
// `codeiv`, their ASCII bytes). The request runs on a worker thread; the fetching routine waits
// for it without blocking a frame.
//
// The cache ("remote_cofig_key") and its time stamp ("remote_config_last_time") are written only
// when a status-200 body decoded: an answer that cannot be decoded (or an empty one) keeps the
// last good cache, leaves the clock alone so the next start asks again, and the cache is decoded
// instead. A failed request never touches either. With no `url` the cache (or nothing) is
// decoded and the reason is logged. `code` and `codeiv` are never logged.
//
// Log lines are tagged "REMOTE SELF".
#pragma once

#include <memory>
#include <string>

#include "engine/Routine.h"
#include "remote/RemoteServerBase.h"
#include "remote/SettingsResult.h"

namespace ws {

class SettingsHttpJob;

class RemoteServerSelf : public RemoteServerBase {
 public:
  static constexpr const char* TAG = "REMOTE SELF";

  std::string url;
  int hoursInterval = 24;
  std::string code;    // 32 characters: the AES-256 key
  std::string codeiv;  // 16 characters: the IV
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 15000;

  RemoteServerSelf();
  ~RemoteServerSelf() override;

  void Fetch() override;
  bool IsValidToFetch() const;
  void TryToLoadFromCache();
  // Decodes `jsonData` into Data() and announces the outcome; empty text does nothing at all.
  // Returns whether a document was decoded.
  bool CallbackFetchDone(const std::string& jsonData);
  SettingsResult<std::string> Decrypt(const std::string& text) const;

  void OnDestroy() override;

 private:
  Routine FetchRoutine();
  std::shared_ptr<SettingsHttpJob> job_;
};

}  // namespace ws
