// Where the settings server is and how to talk to it: the deployment settings. They come from a
// JSON file (members "url", "hoursInterval", "code", "codeiv", "connectTimeoutMs",
// "totalTimeoutMs", and "promotionUrl", the list of the cross-promotion; all optional) and then from command-line overrides; nothing here is built
// into a release except the defaults below. The key and IV are secrets: never log or print them.
#pragma once

#include <optional>
#include <string>

#include "engine/Result.h"

namespace ws {

class RemoteServerSelf;

struct RemoteDeployment {
  static constexpr const char* kFileName = "remote-settings.json";  // looked for in the data folder
  std::string url;  // empty: no fetch; the game runs on the cache or the defaults
  int hoursInterval = 24;
  std::string code = "wellspring-settings-key-v1-00000";  // 32 characters
  std::string codeiv = "wellspring-iv-v1";                // 16 characters
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 15000;
  // The cross-promotion's list (docs/promotion.md); empty: no promotion, nothing downloaded.
  std::string promotionUrl;
  std::string source = "built-in defaults";  // where the values came from, for the log
};

// Reads `path` over the defaults; an error names the file and the member, or the line and
// column of a syntax error, and never quotes the file's text. Refused as a whole: a "url" that
// is not http:// or https://, a negative "hoursInterval", a time-out that is not positive, a
// "code" that is not 32 characters or a "codeiv" that is not 16, a "promotionUrl" that is not
// http:// or https://.
Result<RemoteDeployment> LoadRemoteDeployment(const std::string& path, RemoteDeployment base = {});
// Why `url` cannot be a settings address ("must be ..."), or nothing; empty means "no fetch".
std::optional<std::string> SettingsUrlError(const std::string& url);
// A key or IV from a file: its bytes, with one trailing line break removed.
Result<std::string> ReadSecretFile(const std::string& path);
// Copies the deployment into the server component.
void ApplyRemoteDeployment(const RemoteDeployment& d, RemoteServerSelf& server);

}  // namespace ws
