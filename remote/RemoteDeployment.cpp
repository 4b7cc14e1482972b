// Reading the deployment settings of the settings fetch.
#include "remote/RemoteDeployment.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "remote/RemoteServerSelf.h"
#include "remote/SettingsCipher.h"
#include "remote/SettingsJson.h"

namespace ws {

SettingsResult<RemoteDeployment> LoadRemoteDeployment(const std::string& path, RemoteDeployment d) {
  using R = SettingsResult<RemoteDeployment>;
  std::ifstream in(path);
  if (!in) return R::Fail("cannot read the deployment settings " + path);
  try {
    nlohmann::json j = nlohmann::json::parse(in);
    settings_json::RequireObject(j, "the deployment settings");
    settings_json::ReadText(j, "url", d.url);
    settings_json::ReadInt(j, "deployment", "hoursInterval", d.hoursInterval);
    settings_json::ReadText(j, "code", d.code);
    settings_json::ReadText(j, "codeiv", d.codeiv);
    int connect = static_cast<int>(d.connectTimeoutMs), total = static_cast<int>(d.totalTimeoutMs);
    settings_json::ReadInt(j, "deployment", "connectTimeoutMs", connect);
    settings_json::ReadInt(j, "deployment", "totalTimeoutMs", total);
    d.connectTimeoutMs = connect;
    d.totalTimeoutMs = total;
  } catch (const std::exception& e) {
    return R::Fail(path + ": " + e.what());
  }
  if (d.code.size() != settings_cipher::kKeyBytes) return R::Fail(path + ": \"code\" must be 32 characters");
  if (d.codeiv.size() != settings_cipher::kIvBytes) return R::Fail(path + ": \"codeiv\" must be 16 characters");
  d.source = path;
  return R::Ok(std::move(d));
}

SettingsResult<std::string> ReadSecretFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return SettingsResult<std::string>::Fail("cannot read " + path);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return SettingsResult<std::string>::Ok(std::move(text));
}

void ApplyRemoteDeployment(const RemoteDeployment& d, RemoteServerSelf& server) {
  server.url = d.url;
  server.hoursInterval = d.hoursInterval;
  server.code = d.code;
  server.codeiv = d.codeiv;
  server.connectTimeoutMs = d.connectTimeoutMs;
  server.totalTimeoutMs = d.totalTimeoutMs;
}

}  // namespace ws
