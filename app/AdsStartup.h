// Start-up of the sandbox ad networks for a run of the game.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/AdSandbox.h"

namespace ws {

// The sandbox on a background thread, its behaviour read from `adsFile`, else from
// ads-sandbox.json in the data folder when there is one, else the one shipped in the asset
// folder, else the defaults (a refused file is logged and the defaults are used). Installs the
// host and native-ad bridges.
std::unique_ptr<AdSandbox> StartAdSandbox(const std::optional<std::string>& adsFile,
                                          const std::optional<std::string>& dataDir, uint64_t seed, bool autoplay);

}  // namespace ws
