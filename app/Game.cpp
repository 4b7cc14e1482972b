// Start-up of the game.
#include "app/Game.h"

#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <random>
#include <tuple>
#include <vector>

#include "ads/AdOverlays.h"
#include "app/AdsStartup.h"
#include "app/AssetPaths.h"
#include "app/CommandLine.h"
#include "app/DailyLevel.h"
#include "app/DataDir.h"
#include "app/Replay.h"
#include "app/Subcommands.h"
#include "content/AdsContent.h"
#include "content/Content.h"
#include "content/EditorScene.h"
#include "content/PlayScene.h"
#include "content/SaveNotice.h"
#include "economy/ShopCatalogue.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "engine/audio/Audio.h"
#include "engine/host/HeadlessHost.h"
#include "engine/host/WindowHost.h"
#include "engine/render/DrawingLibraries.h"
#include "engine/render/Viewport.h"
#include "engine/ui/Sprite.h"
#include "foundation/SoundBank.h"
#include "platform/AnalyticsService.h"
#include "platform/HostBridge.h"
#include "platform/NotificationBridge.h"
#include "platform/PreferenceStore.h"
#include "platform/UrlOpener.h"
#include "remote/RemoteDeployment.h"
#include "remote/RemoteSettingsSetup.h"
#include "screens/PopupSettings.h"
#include "screens/PromotionSystem.h"

namespace ws {
namespace {

constexpr long kDefaultHeadlessFrames = 60;  // one second of game time
constexpr int kExitDataDirInUse = 3;          // another copy of the game holds the data folder

uint64_t ChooseSeed(const Options& o) {
  if (o.seed) return *o.seed;
  return (static_cast<uint64_t>(std::random_device{}()) << 32) ^ static_cast<uint64_t>(std::random_device{}());
}

// The replay's player, on a persistent object made before the first frame.
ReplayPlayer* AddReplayPlayer(Engine& engine, ReplayScript script) {
  auto* player = engine.CreateObject("Replay")->AddComponent<ReplayPlayer>();
  player->script = std::move(script);
  return player;
}

// The editor's start: the file to open (--file, or shipped level N for --level N), the new
// board's size, and where designs go (--out, else designs/ in the data folder: never the
// shipped levels unless --out names them).
EditorStart EditorStartFor(const Options& o, const std::optional<std::string>& dataDir) {
  EditorStart start;
  start.levelsDir = Sprites::AssetDir() + "/Levels";
  if (o.editorFile) start.file = *o.editorFile;
  else if (o.level) start.file = start.levelsDir + "/" + std::to_string(*o.level) + ".txt";
  if (o.editorGrid) std::tie(start.rows, start.columns) = *o.editorGrid;
  if (o.editorOut) start.outDir = *o.editorOut;
  else if (dataDir) start.outDir = *dataDir + "/designs";
  return start;
}

int RunHeadless(Engine& engine, const Options& o, ReplayPlayer* replay) {
  // The same logical screen and picture as a window of that size: a wide one keeps 540 x 960
  // between bars, so a headless run shows what a player sees.
  HeadlessOptions ho;
  const Vec2 logical = LogicalSizeForWindow(static_cast<float>(o.windowWidth), static_cast<float>(o.windowHeight));
  ho.width = static_cast<int>(std::lround(logical.x));
  ho.height = static_cast<int>(std::lround(logical.y));
  ho.outputWidth = o.windowWidth;
  ho.outputHeight = o.windowHeight;
  HeadlessHost host(engine, ho);
  if (replay) {
    // The music is made on a worker and handed over on the first frame it is ready, which would
    // make the run depend on the machine's speed: a replay waits for it (about 40 ms) instead.
    SoundBank::WaitForMusic();
    // A replay runs to its end (or its quit, or a failed step); --frames, if given, caps it.
    replay->savePng = [&host](const std::string& path) { return host.Renderer().SavePng(path); };
    const long long cap = o.frames.value_or(kMaxFrames);
    // The game's own quit ("Leave Wellspring?" answered yes) ends it as it closes a window.
    for (long long frame = 0; frame < cap && !replay->Finished() && !engine.QuitRequested(); ++frame) host.Step();
    // Two runs of one file and seed end with the same line, or something is not deterministic.
    Log::Info("state hash: " + StateHasher::Hex(engine.StateHash()));
    if (replay->ExitCode() != 0) return replay->ExitCode();
  } else {
    // Counted in 64 bits: the host's RunFrames takes an int, and a count past 2^31 must not wrap.
    const long long frames = o.frames.value_or(kDefaultHeadlessFrames);
    for (long long frame = 0; frame < frames; ++frame) host.Step();
  }
  if (o.screenshot) {
    if (!host.Screenshot(*o.screenshot)) {
      Log::Error("screenshot: could not write " + *o.screenshot);
      return 1;
    }
    Log::Info("screenshot: wrote " + *o.screenshot);
  }
  return 0;
}

// The window's options: its size, the fullscreen choice the player left in the settings, the
// screenshot places.
WindowOptions WindowOptionsFor(const Options& o, const std::optional<std::string>& dataDir, bool fullscreen) {
  // Links (the store page) open in the desktop's own opener; headless runs only log them.
  UrlOpener::SetLauncher(UrlOpener::SystemLauncher());
  WindowOptions wo;
  wo.width = o.windowWidth;
  wo.height = o.windowHeight;
  wo.fullscreen = fullscreen;
  wo.maxFrames = o.frames.value_or(0);
  if (o.screenshot) wo.screenshotPath = *o.screenshot;
  if (dataDir) wo.screenshotFolder = *dataDir + "/screenshots";
  return wo;
}

// Whether the data folder holds a preference file already (its fullscreen choice must be read
// before the window is made).
bool StoreFileExists(const std::string& dataDir) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(dataDir) / PreferenceStore::kFileName, ec) || ec;
}

int RunWindow(WindowHost& host, ReplayPlayer* replay, std::FILE* record, uint64_t seed, const Options& o) {
  if (replay) {
    replay->savePng = [&host](const std::string& path) { return host.Renderer().SavePng(path); };
    replay->hostKey = [&host](HostKey key) {
      if (key == HostKey::Fullscreen) host.ToggleFullscreen();
      else if (key == HostKey::Screenshot) host.SaveScreenshot();
    };
  }
  std::optional<ReplayRecorder> recorder;
  if (record) {
    std::fprintf(record, "# wellspring %s, recorded with --seed %llu --size %dx%d; replay with the same options\n",
                 WELLSPRING_VERSION, static_cast<unsigned long long>(seed), o.windowWidth, o.windowHeight);
    std::fflush(record);
    // Each line is flushed as it is made, so a crash keeps the session up to that point.
    recorder.emplace([record](const std::string& line) {
      std::fprintf(record, "%s\n", line.c_str());
      std::fflush(record);
    });
    host.SetInputObserver([&recorder](const HostInput& input) { recorder->Add(input); });
  }
  int code = host.Run();
  host.SetInputObserver(nullptr);
  if (replay && replay->ExitCode() != 0) return replay->ExitCode();
  return code;
}

}  // namespace

int RunGame(const std::vector<std::string>& args) {
  // The run's services: the store, the log sinks, the folders and the hooks live here and go
  // with the run (the sinks come off the log on every way out).
  Services services;
  Services::Scope installed(services);
  // The subcommands read the folder found without options; the game's --assets comes below.
  if (Result<std::string> found = FindAssetDir(AssetPlacesOfThisProcess(std::nullopt)); found.ok())
    services.SetAssetDir(found.value());
  if (std::optional<int> code = RunSubcommand(args)) return *code;
  Result<Options> parsed = ParseCommandLine(args);
  if (!parsed.ok()) {
    std::fprintf(stderr, "wellspring: %s\n", parsed.error().c_str());
    return 2;
  }
  const Options& o = parsed.value();
  if (o.help) {
    std::fputs(UsageText().c_str(), stdout);
    std::fputs(("\n" + SubcommandUsage()).c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("%s\n", VersionText().c_str());
    return 0;
  }
  // A replay is read whole before anything starts: a malformed one runs nothing.
  std::optional<ReplayScript> replayScript;
  if (o.replay) {
    ReplayParseResult loaded = LoadReplayFile(*o.replay);
    if (!loaded.ok()) {
      std::fprintf(stderr, "wellspring: %s\n", loaded.error().c_str());
      return kExitReplayMalformed;
    }
    replayScript = std::move(loaded.value());
  }
  // A recording never replaces a file that is already there ("x": create only).
  std::FILE* record = nullptr;
  if (o.record) {
    record = std::fopen(o.record->c_str(), "wx");
    if (!record) {
      std::fprintf(stderr, "wellspring: --record %s: cannot create it (%s); pick a new file name\n", o.record->c_str(),
                   std::strerror(errno));
      return 2;
    }
  }

  // --daily: today's date by the run's clock; a day to come is refused before anything starts.
  std::optional<DailyDate> dailyStart;
  if (o.daily) {
    dailyStart = *o.daily == "today" ? DailyToday() : *ParseDailyDate(*o.daily);
    if (std::string refused = DailyRefusal(*dailyStart, DailyToday()); !refused.empty()) {
      std::fprintf(stderr, "wellspring: --daily %s: %s\n", o.daily->c_str(), refused.c_str());
      return 2;
    }
  }
  services.AddLogSink(Log::MakeStderrSink());
  if (o.logFile) services.AddLogSink(Log::MakeFileSink(*o.logFile));
  Result<std::string> assets = FindAssetDir(AssetPlacesOfThisProcess(o.assetDir));
  if (!assets.ok()) {
    Log::Error("assets: " + assets.error() + "; the game cannot start");
    return 1;
  }
  services.SetAssetDir(assets.value());
  Log::Info("assets: " + assets.value());
  // The shop's catalogues are authored data: a broken one stops the start (errors logged above).
  if (!LoadedShopCatalogues().errors.empty()) {
    std::fprintf(stderr, "wellspring: the shop catalogue has errors (listed above); `wellspring catalogue check` lists them\n");
    return 1;
  }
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
      return kExitDataDirInUse;
    }
    Log::Warning("data folder: " + *dataDir + " is in use by another copy of the game" + holder +
                 "; this copy reads the progress and saves nothing");
  } else if (dataDir) {
    AnalyticsService::SetDataDir(*dataDir);
  }
  // A window run opens the store (~2.5 ms: SQLite, the log check; a new file's seven syncs
  // take 5-100 ms more on a busy disk) and loads the picture and font libraries and the
  // default fonts (~2.5 ms) on workers while SDL's video starts (~5 ms) on this thread, before
  // the game's other threads. The lock above is held first, so a second copy never writes.
  auto openStore = [secondCopy, dataDir] {
    return secondCopy ? PreferenceStore::OpenReadOnly(*dataDir, "the game is already running")
                      : PreferenceStore::Open(dataDir);  // memory-only, with a warning, without a folder
  };
  std::unique_ptr<PreferenceStore> store;
  std::optional<EarlyVideo> video;
  // Installed once its worker is done; nothing reads the store before (a read would find none
  // and make one in memory).
  auto installStore = [&store, &video] {
    if (video) video->JoinAfter();
    if (store) PreferenceStore::SetCurrent(std::move(store));
  };
  // A first run's store is created with seven syncs (5-100 ms on a busy disk), and a window's
  // first frame needs nothing of it: a file that is not there yet holds no fullscreen choice.
  // Then the store is created on a worker while the window and its first frame are made. An
  // existing file opens without a sync (~1-2 ms, within video's start) and is read first, as
  // are the runs whose first frame must be the game's own (headless, --frames).
  const bool storeFirst = o.headless || o.frames || !dataDir || secondCopy || StoreFileExists(*dataDir);
  auto storeTask = [&store, &openStore] { store = openStore(); };
  // The game's interactive window starts on the splash (below), whose pictures are drawn ahead.
  const bool splash = !o.headless && !o.frames && !o.editor && !o.adsDemo;
  std::vector<std::function<void()>> alongside{PreloadDrawingLibraries};
  if (splash) alongside.push_back(PrepareSplashPictures);
  if (storeFirst) alongside.push_back(storeTask);
  if (o.headless) store = openStore();
  else video.emplace(alongside, storeFirst ? nullptr : std::function<void()>(storeTask));
  if (storeFirst) installStore();

  int code = 0;
  {
    // Sound for windowed play (silent, with one logged line, without a device); headless runs
    // never open a device. The window host opens it on a worker after its first frame.
    std::optional<Audio> audio;
    if (!o.headless) audio.emplace(AudioOptions{.openLater = true});
    Engine engine;
    uint64_t seed = ChooseSeed(o);
    engine.Rng().Seed(seed);
    Log::Info("wellspring " + std::string(WELLSPRING_VERSION) + " starting (seed " + std::to_string(seed) + ")");
    RegisterContent(engine);
    // The window and its first frame come before the rest of the start. An interactive game
    // run shows the loading screen's backdrop and drop first (the splash scene), then builds
    // the loading screen itself over it; fixed-length runs (--frames: tools, screenshots)
    // and the editor and the advert demo start on their own scene as before.
    std::optional<WindowHost> host;
    if (!o.headless) {
      // A store not read yet is a first run's: nothing chosen.
      host.emplace(engine, WindowOptionsFor(o, secondCopy ? std::nullopt : dataDir,
                                            storeFirst && PopupSettings::StoredFullscreen()));
      if (host->Ok() && splash) {
        engine.LoadScene(kSplashSceneName);
        host->StepFirstFrame();
      }
    }
    installStore();
    if (!secondCopy && dataDir) HostBridge::SetDataDir(*dataDir);
    // The notification bridge keeps its pending reward in the store just opened; a reward given
    // on the command line waits there for the home screen's first showing.
    InstallNotificationBridge();
    if (o.notificationReward) NotificationBridge::SetPendingReward(*o.notificationReward);
    if (host && !host->Ok()) {
      Log::Error("window: could not open a window; try --headless");
      code = 1;
    } else {
      InstallDailyLevels();
      const RemoteDeployment deployment =
          InstallRemoteSettings(engine, dataDir, {o.settingsConfig, o.settingsUrl, o.settingsHours});
      InstallPromotion(engine, deployment.promotionUrl);  // the deployment file's "promotionUrl"; none by default
      // After the engine, so the sandbox's thread stops before the engine goes.
      std::unique_ptr<AdSandbox> ads = StartAdSandbox(o.adsFile, dataDir, seed, o.adsAutoplay);
      if (o.adsDemo) {
        engine.LoadScene(kAdsDemoSceneName);
      } else if (o.editor) {
        SetEditorStart(EditorStartFor(o, dataDir));
        engine.LoadScene(kEditorSceneName);
      } else {
        // --level N: the first scene (its advert managers) hands over to the level at once.
        SetPlayStartLevel(o.level ? *o.level - 1 : -1);
        SetPlayStartDaily(dailyStart);
        engine.LoadScene(FirstSceneName());
      }
      InstallAdOverlays();
      InstallSaveNotice();  // "Progress can't be saved: ..." when the store reports trouble
      ReplayPlayer* replay = replayScript ? AddReplayPlayer(engine, std::move(*replayScript)) : nullptr;
      code = host ? RunWindow(*host, replay, record, seed, o) : RunHeadless(engine, o, replay);
    }
  }
  if (record) std::fclose(record);
  // Closed while the data folder is still locked: it folds its write-ahead log back in first.
  PreferenceStore::SetCurrent(nullptr);
  return code;
}

}  // namespace ws
