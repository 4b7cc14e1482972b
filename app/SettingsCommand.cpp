// wellspring settings --show: the settings records the game would start with on this device,
// as pretty JSON on stdout: the cached document decoded with the deployment's key and IV (or
// the record defaults), where each record came from, the cache's time stamp and the
// deployment with its key and IV masked. Reads only: no fetch; the data folder and its
// preference file are never created, moved or rewritten, even beside a running game.
#include <cstdio>
#include <filesystem>

#include "app/Cli.h"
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
  const bool help = !args.empty() && (args[0] == "--help" || args[0] == "-h");
  if (args.empty() || (args[0] != "--show" && !help)) {
    std::fputs(usage, stderr);
    return 2;
  }
  Options o;
  CLI::App app("", "wellspring settings --show");
  cli::Describe(app);
  app.description("Prints the remote settings records in force (from the cache or the defaults) as JSON, the key and IV masked.");
  AddDataDirOption(app, o);
  AddRemoteSettingsOptions(app, o);
  cli::Outcome parsed = cli::Parse(app, std::vector<std::string>(args.begin() + 1, args.end()));
  if (parsed.help || help) return std::fputs(app.help().c_str(), stdout), 0;
  if (!parsed.ok()) {
    std::fprintf(stderr, "wellspring settings: %s\n", parsed.error.c_str());
    return 2;
  }
  if (!parsed.unknown.empty()) {
    std::fprintf(stderr, "wellspring settings: unknown option %s\n%s", parsed.unknown.front().c_str(), usage);
    return 2;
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
