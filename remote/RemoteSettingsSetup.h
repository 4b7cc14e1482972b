// Start-up of the remote settings: the deployment settings from the data folder's
// remote-settings.json (or a named file) and command-line overrides, then the persistent
// RemoteSettingsManager with its RemoteServerSelf. Logs where the settings come from and, with
// no address, that the game runs on the cache or the defaults. Never logs the key or IV.
#pragma once

#include <optional>
#include <string>

#include "remote/RemoteDeployment.h"

namespace ws {

class Engine;

struct RemoteSettingsOverrides {
  std::optional<std::string> configFile;  // --settings-config
  std::optional<std::string> url;         // --settings-url
  std::optional<int> hoursInterval;       // --settings-hours
};

// The deployment start-up uses: the named file, else the data folder's remote-settings.json
// when present, else the one in the asset folder (shipped with an installed game), else the
// defaults; then the overrides. A bad file is logged and ignored.
RemoteDeployment ResolveRemoteDeployment(const std::optional<std::string>& dataDir, const RemoteSettingsOverrides& overrides);

// Creates the manager in the engine's current scene (it moves itself to the persistent scene).
// Returns the deployment it used, for what else it configures (the promotion list's address).
RemoteDeployment InstallRemoteSettings(Engine& engine, const std::optional<std::string>& dataDir,
                           const RemoteSettingsOverrides& overrides);

}  // namespace ws
