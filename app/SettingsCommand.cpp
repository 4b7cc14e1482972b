// wellspring settings --show: the settings records the game would start with on this device,
// as pretty JSON on stdout: the cached document decoded with the deployment's key and IV (or
// the record defaults), where each record came from, the cache's time stamp and the
// deployment with its key and IV masked. Reads only: no fetch; the data folder and its
// preference file are never created, moved or rewritten, even beside a running game.
#include <cstdio>
#include <filesystem>

#include "app/CommandLine.h"
#include "app/DataDir.h"
#include "app/Subcommands.h"
#include "foundation/GameUtilitiesHelper.h"
#include "platform/PreferenceStore.h"
#include "remote/RemoteDeployment.h"
#include "remote/RemoteSettingsSetup.h"
#include "remote/SettingsTool.h"

namespace ws {

int RunSettings(const std::vector<std::string>& args) {
  const char* usage =
      "usage: wellspring settings --show [--data-dir DIR] [--settings-config FILE] [--settings-url URL] "
      "[--settings-hours N]\n";
  if (args.empty() || args[0] != "--show") {
    std::fputs(usage, stderr);
    return 2;
  }
  Options o;
  for (size_t i = 1; i < args.size(); i += 2) {
    const std::string& name = args[i];
    if (name != "--data-dir" && name != "--settings-config" && name != "--settings-url" && name != "--settings-hours") {
      std::fprintf(stderr, "wellspring settings: unknown option %s\n%s", name.c_str(), usage);
      return 2;
    }
    std::vector<std::string> pair{name};
    if (i + 1 < args.size()) pair.push_back(args[i + 1]);
    ParseResult one = ParseCommandLine(pair);
    if (!one.ok()) {
      std::fprintf(stderr, "wellspring settings: %s\n", one.error.c_str());
      return 2;
    }
    if (one.options.dataDir) o.dataDir = one.options.dataDir;
    if (one.options.settingsConfig) o.settingsConfig = one.options.settingsConfig;
    if (one.options.settingsUrl) o.settingsUrl = one.options.settingsUrl;
    if (one.options.settingsHours) o.settingsHours = one.options.settingsHours;
  }

  std::optional<std::string> dataDir = ResolveDataDir(o.dataDir);  // never created here
  RemoteDeployment d = ResolveRemoteDeployment(dataDir, {o.settingsConfig, o.settingsUrl, o.settingsHours});
  std::error_code ec;
  const bool hasFile = dataDir && std::filesystem::exists(std::filesystem::path(*dataDir) / PreferenceStore::kFileName, ec);
  // Read-only: works beside a running game and never creates, moves or rewrites the player's files.
  std::unique_ptr<PreferenceStore> store = hasFile ? PreferenceStore::OpenReadOnly(*dataDir) : PreferenceStore::InMemory();
  nlohmann::ordered_json shown =
      settings_tool::SettingsInForce(*store, d, GameUtilitiesHelper::Instance().GetCurrentTimeStamp());
  shown["cache"]["dataDir"] = dataDir ? *dataDir : std::string("none");
  if (!hasFile) shown["cache"]["store"] = "no preference file in the data folder";
  std::string text = shown.dump(2) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace ws
