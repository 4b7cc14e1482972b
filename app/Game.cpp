// Start-up of the game.
#include "app/Game.h"

#include <chrono>
#include <optional>
#include <cstdio>
#include <random>

#include "app/AdsStartup.h"
#include "app/CommandLine.h"
#include "app/DataDir.h"
#include "content/AdOverlays.h"
#include "content/AdsContent.h"
#include "content/SaveNotice.h"
#include "app/Subcommands.h"
#include "content/Content.h"
#include "content/PlayScene.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "engine/host/HeadlessHost.h"
#include "engine/host/WindowHost.h"
#include "engine/ui/Sprite.h"
#include "platform/AnalyticsService.h"
#include "platform/HostBridge.h"
#include "platform/PreferenceStore.h"
#include "platform/UrlOpener.h"
#include "remote/RemoteSettingsSetup.h"
#include "screens/PopupSettings.h"

namespace ws {
namespace {

constexpr long kDefaultHeadlessFrames = 60;  // one second of game time
constexpr int kExitDataDirInUse = 3;          // another copy of the game holds the data folder

uint64_t ChooseSeed(const Options& o) {
  if (o.seed) return *o.seed;
  return (static_cast<uint64_t>(std::random_device{}()) << 32) ^ static_cast<uint64_t>(std::random_device{}());
}

int RunHeadless(Engine& engine, const Options& o) {
  HeadlessOptions ho;
  ho.width = o.windowWidth;
  ho.height = o.windowHeight;
  HeadlessHost host(engine, ho);
  // Counted in 64 bits: the host's RunFrames takes an int, and a count past 2^31 must not wrap.
  const long long frames = o.frames.value_or(kDefaultHeadlessFrames);
  for (long long frame = 0; frame < frames; ++frame) host.Step();
  if (o.screenshot) {
    if (!host.Screenshot(*o.screenshot)) {
      Log::Error("screenshot: could not write " + *o.screenshot);
      return 1;
    }
    Log::Info("screenshot: wrote " + *o.screenshot);
  }
  return 0;
}

int RunWindow(Engine& engine, const Options& o, const std::optional<std::string>& dataDir) {
  // Links (the store page) open in the desktop's own opener; headless runs only log them.
  UrlOpener::SetLauncher(UrlOpener::SystemLauncher());
  WindowOptions wo;
  wo.width = o.windowWidth;
  wo.height = o.windowHeight;
  wo.fullscreen = PopupSettings::StoredFullscreen();  // as the player left it in the settings
  wo.maxFrames = o.frames.value_or(0);
  if (o.screenshot) wo.screenshotPath = *o.screenshot;
  if (dataDir) wo.screenshotFolder = *dataDir + "/screenshots";
  WindowHost host(engine, wo);
  if (!host.Ok()) {
    Log::Error("window: could not open a window; try --headless");
    return 1;
  }
  return host.Run();
}

}  // namespace

int RunGame(const std::vector<std::string>& args) {
  if (std::optional<int> code = RunSubcommand(args)) return *code;
  ParseResult parsed = ParseCommandLine(args);
  if (!parsed.ok()) {
    std::fprintf(stderr, "wellspring: %s\n", parsed.error.c_str());
    return 2;
  }
  const Options& o = parsed.options;
  if (o.help) {
    std::fputs(UsageText().c_str(), stdout);
    std::fputs(("\n" + SubcommandUsage()).c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("%s\n", VersionText().c_str());
    return 0;
  }

  LogSink* console = Log::AddSink(Log::MakeStderrSink());
  LogSink* file = o.logFile ? Log::AddSink(Log::MakeFileSink(*o.logFile)) : nullptr;
  if (o.assetDir) Sprites::SetAssetDir(*o.assetDir);
  std::optional<std::string> dataDir = PrepareDataDir(o.dataDir);
  // One running game per data folder: a second copy would overwrite the first one's progress
  // with its own stale copy. Headless runs (scripts, tests) stop; a window runs on a read-only
  // view of the progress and says so on screen for the whole run.
  std::optional<DataDirLock> lock;
  if (dataDir) lock.emplace(DataDirLock::Acquire(*dataDir));
  const bool secondCopy = lock && lock->GetState() == DataDirLock::State::HeldElsewhere;
  if (secondCopy) {
    const std::string holder = lock->Holder().empty() ? "" : " (process " + lock->Holder() + ")";
    if (o.headless) {
      std::fprintf(stderr,
                   "wellspring: the data folder %s is in use by another copy of the game%s; close it or pass another "
                   "--data-dir\n",
                   dataDir->c_str(), holder.c_str());
      if (file) Log::RemoveSink(file);
      Log::RemoveSink(console);
      return kExitDataDirInUse;
    }
    Log::Warning("data folder: " + *dataDir + " is in use by another copy of the game" + holder +
                 "; this copy reads the progress and saves nothing");
    PreferenceStore::SetCurrent(PreferenceStore::OpenReadOnly(*dataDir, "the game is already running"));
  } else {
    if (dataDir) AnalyticsService::SetDataDir(*dataDir);
    PreferenceStore::OpenCurrent(dataDir);  // memory-only, with a warning, without a folder
    if (dataDir) HostBridge::SetDataDir(*dataDir);
  }

  int code = 0;
  {
    // Sound for windowed play (silent, with one logged line, without a device); headless runs
    // never open a device.
    std::optional<Audio> audio;
    if (!o.headless) audio.emplace();
    Engine engine;
    uint64_t seed = ChooseSeed(o);
    engine.Rng().Seed(seed);
    Log::Info("wellspring " + std::string(WELLSPRING_VERSION) + " starting (seed " + std::to_string(seed) + ")");
    RegisterContent(engine);
    InstallRemoteSettings(engine, dataDir, {o.settingsConfig, o.settingsUrl, o.settingsHours});
    // After the engine, so the sandbox's thread stops before the engine goes.
    std::unique_ptr<AdSandbox> ads = StartAdSandbox(o.adsFile, dataDir, seed, o.adsAutoplay);
    if (o.adsDemo) {
      engine.LoadScene(kAdsDemoSceneName);
    } else {
      // --level N: the first scene (its advert managers) hands over to the level at once.
      SetPlayStartLevel(o.level ? *o.level - 1 : -1);
      engine.LoadScene(FirstSceneName());
    }
    InstallAdOverlays();
    InstallSaveNotice();  // "Progress can't be saved: ..." when the store reports trouble
    code = o.headless ? RunHeadless(engine, o) : RunWindow(engine, o, secondCopy ? std::nullopt : dataDir);
  }
  PreferenceStore::SetCurrent(nullptr);  // closes the file and folds its write-ahead log back in
  if (file) Log::RemoveSink(file);
  Log::RemoveSink(console);
  return code;
}

}  // namespace ws
