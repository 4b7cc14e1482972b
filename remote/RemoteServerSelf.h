// The settings transport for our own settings server.
//
// Fetch() decodes the cached text first, so the last good settings apply from the first frame,
// then posts the app's identity (form field "data") to `url` when it is due (at most once per
// `hoursInterval` hours); a fresh answer that decodes replaces the settings. The response is Base64 of the AES-256-CBC encrypted JSON document (key `code`, IV
// `codeiv`, their ASCII bytes). The request runs on a worker thread; the fetching routine waits
// for it without blocking a frame.
//
// The cache ("remote_cofig_key") and its time stamp ("remote_config_last_time") are written only
// when a status-200 body decoded and its listeners kept it (RefuseToKeep: it yields no record,
// or a record failed). Any other answer (empty, undecodable, too large, nested too deep, of no
// use) keeps the last good cache and leaves the clock alone, so the next start asks again. A
// failed request never touches either. With no `url` the cache (or nothing) is
// decoded and the reason is logged. `code` and `codeiv` are never logged.
//
// Log lines are tagged "REMOTE SELF".
#pragma once

#include <memory>
#include <string>

#include "engine/Routine.h"
#include "remote/RemoteServerBase.h"
#include "engine/Result.h"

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
  // Kept from the design; nothing calls it yet.
  Result<std::string> Decrypt(const std::string& text) const;
  // A status-200 body: decoded and announced, then cached and stamped if it is to be kept.
  void KeepAnswer(const std::string& body);

  void OnDestroy() override;

 private:
  Routine FetchRoutine();
  std::shared_ptr<SettingsHttpJob> job_;
};

}  // namespace ws
