// Building the remote settings at start-up.
#include "remote/RemoteSettingsSetup.h"

#include <filesystem>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "remote/RemoteDeployment.h"
#include "remote/RemoteServerSelf.h"
#include "remote/RemoteSettingsManager.h"

namespace ws {

// Settles which deployment values apply and builds the object that uses them. At most one file is
// read, the first found in the order named file, data folder, asset folder; its values go over the
// defaults and the command-line overrides go over both. InstallRemoteSettings then copies the
// outcome into the server component and hands that to the manager.
RemoteDeployment ResolveRemoteDeployment(const std::optional<std::string>& dataDir, const RemoteSettingsOverrides& o) {
  RemoteDeployment d;
  std::optional<std::string> path = o.configFile;
  if (!path && dataDir) {
    std::string candidate = (std::filesystem::path(*dataDir) / RemoteDeployment::kFileName).string();
    if (std::filesystem::exists(candidate)) path = candidate;
  }
  // Else the copy shipped in the asset folder (installed games: share/wellspring), which names
  // no address and no key: an operator's file in the data folder or --settings-config does.
  if (!path) {
    std::error_code ec;
    std::filesystem::path shipped = std::filesystem::path(Services::Current().AssetDir()) / RemoteDeployment::kFileName;
    // An empty asset folder would leave a path relative to the working directory, hence the first
    // test. Passing `ec` makes a file system error count as "no file" instead of throwing.
    if (!Services::Current().AssetDir().empty() && std::filesystem::is_regular_file(shipped, ec))
      path = shipped.string();
  }
  if (path) {
    // `d` is assigned only on success, so a refused file contributes none of its values.
    auto loaded = LoadRemoteDeployment(*path, d);
    if (loaded.ok()) {
      d = loaded.value();
    } else {
      Log::Error("remote settings: " + loaded.error() + "; using the built-in deployment defaults");
    }
  }
  if (o.url) {
    if (auto why = SettingsUrlError(*o.url))
      Log::Error("remote settings: --settings-url " + *why + "; keeping the deployment's address");
    else
      d.url = *o.url;
  }
  if (o.hoursInterval) {
    // 0 is allowed and makes a fetch due at once; a negative override keeps the value already
    // settled.
    if (*o.hoursInterval < 0)
      Log::Error("remote settings: --settings-hours must be 0 or more; keeping " + std::to_string(d.hoursInterval));
    else
      d.hoursInterval = *o.hoursInterval;
  }
  return d;
}

RemoteDeployment InstallRemoteSettings(Engine& engine, const std::optional<std::string>& dataDir,
                           const RemoteSettingsOverrides& overrides) {
  RemoteDeployment d = ResolveRemoteDeployment(dataDir, overrides);
  Log::Info("remote settings: deployment from " + d.source + (d.url.empty() ? ", no address" : ", address " + d.url) +
            ", every " + std::to_string(d.hoursInterval) + " h");
  // Built detached so that the address, key and server reference are all set before Attach brings
  // the object into the scene; the manager's Awake needs them, as it calls Fetch right away.
  auto obj = engine.CreateDetached("RemoteSettingsManager");
  auto* server = obj->AddComponent<RemoteServerSelf>();
  ApplyRemoteDeployment(d, *server);
  auto* manager = obj->AddComponent<RemoteSettingsManager>();
  manager->remoteServer = Ref<RemoteServerBase>(server);
  engine.Attach(std::move(obj));
  return d;
}

}  // namespace ws
