// Reading the deployment settings of the settings fetch.
#include "remote/RemoteDeployment.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "remote/RemoteServerSelf.h"
#include "remote/SettingsCipher.h"
#include "remote/SettingsHttp.h"
#include "remote/SettingsJson.h"

namespace ws {

namespace {

// "line L, column C" (both from 1) of byte `offset` of `text`.
std::string LineAndColumn(const std::string& text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The members over `d`; throws on a wrong type (messages name the member, never its value).
void ReadMembers(const nlohmann::json& j, RemoteDeployment& d) {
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
  settings_json::ReadText(j, "promotionUrl", d.promotionUrl);
}

// Why the values cannot be used, or empty.
std::string Refusal(const RemoteDeployment& d) {
  if (auto why = SettingsUrlError(d.url)) return "\"url\" " + *why;
  if (auto why = SettingsUrlError(d.promotionUrl)) return "\"promotionUrl\" " + *why;
  if (d.hoursInterval < 0) return "\"hoursInterval\" must be 0 or more hours";
  // 0 would be no time-out at all: a server that never answers would hold the fetch forever.
  if (d.connectTimeoutMs <= 0) return "\"connectTimeoutMs\" must be a positive number of milliseconds";
  if (d.totalTimeoutMs <= 0) return "\"totalTimeoutMs\" must be a positive number of milliseconds";
  if (d.code.size() != settings_cipher::kKeyBytes) return "\"code\" must be 32 characters";
  if (d.codeiv.size() != settings_cipher::kIvBytes) return "\"codeiv\" must be 16 characters";
  return {};
}

}  // namespace

std::optional<std::string> SettingsUrlError(const std::string& url) {
  if (url.empty() || !SettingsUrlScheme(url).empty()) return std::nullopt;
  return "must be an http:// or https:// address; other schemes (file://, ftp://, ...) and addresses without a "
         "scheme are refused";
}

Result<RemoteDeployment> LoadRemoteDeployment(const std::string& path, RemoteDeployment d) {
  using R = Result<RemoteDeployment>;
  std::ifstream in(path, std::ios::binary);
  if (!in) return R::Fail("cannot read the deployment settings " + path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  // The file holds the key and IV. A parse error's own text quotes the input around the fault
  // (a line break inside "code" quotes the key), so only the position is reported.
  try {
    ReadMembers(nlohmann::json::parse(text), d);
  } catch (const nlohmann::json::parse_error& e) {
    return R::Fail(path + ": not valid JSON at " + LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0));
  } catch (const std::exception& e) {
    return R::Fail(path + ": " + e.what());
  }
  if (std::string why = Refusal(d); !why.empty()) return R::Fail(path + ": " + why);
  d.source = path;
  return R::Ok(std::move(d));
}

Result<std::string> ReadSecretFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result<std::string>::Fail("cannot read " + path);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return Result<std::string>::Ok(std::move(text));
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
