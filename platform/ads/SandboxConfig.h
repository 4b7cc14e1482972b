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
// The AdMob native loader serves one of three built-in adverts (by unit id) unless the file
// names its own under "nativeContent":
//
//   "nativeContent": { "headline": "Harbour Lights", "body": "...", "callToAction": "Play",
//                      "icon": "tidepool-icon.svg", "images": ["tidepool-reef.svg"],
//                      "adChoices": "adchoices.svg" }
//
// Pictures are SVG or PNG files of the sandbox picture folder (assets/ads-sandbox/), named by
// plain relative names: an absolute name, a ".." part, a backslash or a control character is
// refused with the file, and the loader refuses a name that leads out of the folder through a
// link. Pictures left out, or missing files, are adverts without that picture.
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
#include <vector>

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

// One native advert the sandbox serves: texts and picture names in the sandbox picture folder.
struct NativeContent {
  std::string headline, body, callToAction;
  std::string icon, adChoices;     // empty: none
  std::vector<std::string> images;  // in order
  bool operator==(const NativeContent&) const = default;
};

inline constexpr const char* kSandboxPictureFolder = "ads-sandbox";  // under the asset folder

// Whether `name` may name a picture of the sandbox folder: a plain relative name of at most 120
// bytes, of path parts other than "." and "..", ending in .svg or .png. Empty: fine; else why not.
std::string SandboxPictureNameError(const std::string& name);

struct SandboxConfig {
  // Missing entries take the defaults of their format.
  std::map<std::string, std::map<AdFormat, FormatBehaviour>> networks;
  FormatBehaviour For(const std::string& network, AdFormat format) const;
  void Set(const std::string& network, AdFormat format, FormatBehaviour behaviour);
  // The built-in defaults of a format, before the file's "defaults".
  static FormatBehaviour DefaultFor(AdFormat format);
  std::map<AdFormat, FormatBehaviour> defaults;  // the file's "defaults", per format
  std::optional<NativeContent> nativeContent;     // the file's "nativeContent"; empty: built in
};

using SandboxConfigResult = Result<SandboxConfig>;

SandboxConfigResult ParseSandboxConfig(const std::string& text);
// Reads and parses a file; a missing file is an error too (the caller decides if that matters).
SandboxConfigResult LoadSandboxConfigFile(const std::string& path);

}  // namespace ws
