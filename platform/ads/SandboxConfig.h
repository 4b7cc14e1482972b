// How the sandbox ad networks behave: per network and format, how often a load fills, how long
// it takes, the message of a failed load, whether a show fails, whether the viewer closes a
// full-screen advert early, and how long it plays. Read from `ads-sandbox.json` (the data
// directory) or `--ads FILE`; everything left out keeps its default, and most loads fill.
//
//   {
//     "defaults": { "loadSeconds": 0.5 },
//     "networks": {
//       "AdMob":     { "rewarded": { "fill": 0, "failMessage": "No fill" } },
//       "Unity Ads": { "rewarded": { "closesEarly": true } },
//       "ironSource": { "interstitial": { "showFails": true } }
//     }
//   }
//
// Network names: "AdMob", "ironSource", "Unity Ads", "Facebook" (native only). Formats:
// "banner", "interstitial", "rewarded", "native". The file is outside input: it is parsed
// strictly (unknown names, wrong types and out-of-range numbers are refused with a message
// naming the member) and a refused file leaves the defaults in force.
#pragma once

#include "engine/Result.h"

#include <array>
#include <map>
#include <optional>
#include <string>

namespace ws {

enum class AdFormat { Banner, Interstitial, Rewarded, Native };
inline constexpr std::array<const char*, 4> kAdFormatNames = {"banner", "interstitial", "rewarded", "native"};

inline constexpr const char* kSandboxAdMob = "AdMob";
inline constexpr const char* kSandboxIronSource = "ironSource";
inline constexpr const char* kSandboxUnity = "Unity Ads";
inline constexpr const char* kSandboxFacebook = "Facebook";

struct FormatBehaviour {
  double fill = 0.9;             // chance that a load fills, 0..1
  double loadSeconds = 1.0;      // delay before the load callback, 0..60
  std::string failMessage = "No fill";
  bool showFails = false;        // a show reports failure instead of opening
  std::string showFailMessage = "Advert could not be shown";
  bool closesEarly = false;      // the viewer closes the advert before it ends (autoplay runs)
  bool repeatsReward = false;    // the SDK reports the reward twice (a misbehaving SDK)
  double playSeconds = 6;        // length of a full-screen advert, 0.5..120
  double closableAfter = 3;      // when its close button appears, 0..playSeconds
};

struct SandboxConfig {
  // Missing entries take the defaults of their format.
  std::map<std::string, std::map<AdFormat, FormatBehaviour>> networks;
  FormatBehaviour For(const std::string& network, AdFormat format) const;
  void Set(const std::string& network, AdFormat format, FormatBehaviour behaviour);
  // The built-in defaults of a format, before the file's "defaults".
  static FormatBehaviour DefaultFor(AdFormat format);
  std::map<AdFormat, FormatBehaviour> defaults;  // the file's "defaults", per format
};

using SandboxConfigResult = Result<SandboxConfig>;

SandboxConfigResult ParseSandboxConfig(const std::string& text);
// Reads and parses a file; a missing file is an error too (the caller decides if that matters).
SandboxConfigResult LoadSandboxConfigFile(const std::string& path);

}  // namespace ws
