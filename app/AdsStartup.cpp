// Start-up of the sandbox ad networks.
#include "app/AdsStartup.h"

#include <filesystem>

#include "ads/AdOverlays.h"
#include "app/AssetPaths.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "platform/ads/SandboxBridges.h"

namespace ws {
namespace {

// Picks one behaviour file, reads it into a config that starts out as the defaults, and builds the
// sandbox from it. A refused file costs only its settings, so start-up still ends with a sandbox,
// which the caller owns.
constexpr const char* kSandboxFileName = "ads-sandbox.json";

}  // namespace

std::unique_ptr<AdSandbox> StartAdSandbox(const std::optional<std::string>& adsFile,
                                          const std::optional<std::string>& dataDir, uint64_t seed, bool autoplay) {
  SandboxConfig config;
  std::optional<std::string> path = adsFile;
  // A path given in adsFile is kept unchecked: it is never swapped for another file.
  if (!path && dataDir) {
    std::error_code ec;
    std::string candidate = (std::filesystem::path(*dataDir) / kSandboxFileName).string();
    // With ec a failed lookup returns false instead of throwing, so the shipped copy is tried
    // next.
    if (std::filesystem::exists(candidate, ec)) path = candidate;
  }
  // Else the copy shipped in the asset folder (installed games: share/wellspring).
  if (!path) path = ShippedFile(Services::Current().AssetDir(), kSandboxFileName);
  if (path) {
    SandboxConfigResult r = LoadSandboxConfigFile(*path);
    if (r.ok()) {
      config = std::move(r.value());
      Log::Info("ads sandbox: behaviour from " + *path);
    } else {
      Log::Error("ads sandbox: " + r.error() + "; using the default behaviour");
    }
  }
  auto sandbox = std::make_unique<AdSandbox>(std::move(config), std::make_unique<ThreadScheduler>(), seed);
  InstallSandboxBridges(sandbox->CoreShare());
  AdOverlays::SetAutoplay(autoplay);
  return sandbox;
}

}  // namespace ws
