// The operator's side of the settings document, shared by the wellspring-settings tool, the
// game's "settings --show" and the tests:
//   - resolving the key and IV (files, hex options, a deployment file, or the deployment
//     defaults of remote/RemoteDeployment.h), checking their lengths;
//   - encrypting a document into the served text and decrypting it back;
//   - the records in force on this device, as JSON, with the key and IV masked.
// Nothing here prints or logs a key or IV; error texts never quote them either.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "remote/RemoteDeployment.h"
#include "engine/Result.h"

namespace ws {

class PreferenceStore;

namespace settings_tool {

// Where the key and IV come from. Each of key and IV independently: a file (its bytes, one
// trailing line break removed), hex (64 and 32 hex digits), else the deployment's value.
struct SecretSources {
  std::optional<std::string> keyFile = {};
  std::optional<std::string> ivFile = {};
  std::optional<std::string> keyHex = {};
  std::optional<std::string> ivHex = {};
  std::optional<std::string> deploymentFile = {};  // a deployment settings file to take code/codeiv from
};

struct Secrets {
  std::string key = {};  // 32 bytes
  std::string iv = {};   // 16 bytes
  bool usedDefaultKey = false;  // the placeholder key or IV of RemoteDeployment is in use
};

// The bytes of a hex string (upper or lower case, even length), or why not (without the input).
Result<std::string> HexBytes(const std::string& hex);
Result<Secrets> ResolveSecrets(const SecretSources& sources);

// The length of the served text of a document of `documentBytes` bytes.
size_t ServedSize(size_t documentBytes);
// The document (checked to be a JSON object the game accepts: nested at most kMaxSettingsDepth,
// served text at most kMaxServedBytes) as the served text: one line of Base64.
Result<std::string> EncryptDocument(const std::string& document, const Secrets& secrets);
// The served text back to the document text; text beyond kMaxServedBytes is refused, as the
// game refuses it.
Result<std::string> DecryptServedText(const std::string& served, const Secrets& secrets);

// "********" for a non-empty secret, "" for an empty one: what may be shown of a key or IV.
std::string Mask(const std::string& secret);

// The records the game would start with on this device: the cached document (the store's
// "remote_cofig_key") decoded with the deployment's key and IV, each record from it or, when the
// document lacks it or it fails, the record defaults; with where each came from, the cache's
// time stamp and age, and whether the next start fetches. The key and IV are masked. The
// version rule is applied as a load applies it, for `applicationVersion`.
nlohmann::ordered_json SettingsInForce(const PreferenceStore& store, const RemoteDeployment& deployment, int now,
                                       const std::string& applicationVersion = WELLSPRING_VERSION);

}  // namespace settings_tool
}  // namespace ws
