// Where the game's assets are, for a developer build and an installed one alike, without options:
//
//   1. --assets DIR             (a folder; taken as given, so a test can point at a partial tree)
//   2. $WELLSPRING_ASSETS        (the same)
//   3. <bin>/../share/wellspring (installed: the relative path comes from the install layout, so
//                                 a tree installed under any prefix, or unpacked, finds itself)
//   4. the build's source assets (a developer build run from its build folder)
//
// An explicit place (1 or 2) that is not a folder is an error, not a reason to look elsewhere:
// the player asked for that folder. Places 3 and 4 count only when they hold the assets (the
// level and art folders). When nothing holds them, the error names every place looked at.
//
// The shipped defaults of the settings deployment and the advert sandbox lie in the asset
// folder too (share/wellspring/remote-settings.json, ads-sandbox.json); the player's own copies
// in the data folder come first.
#pragma once

#include <optional>
#include <string>

#include "engine/Result.h"

namespace ws {

struct AssetPlaces {
  std::optional<std::string> option;       // --assets
  std::optional<std::string> environment;  // WELLSPRING_ASSETS (unset or empty: none)
  std::optional<std::string> installed;    // beside the executable; none when it cannot be read
  std::string sourceTree;                  // the build's source assets
};

// The places for this process: `option`, the environment, /proc/self/exe and the build's path.
AssetPlaces AssetPlacesOfThisProcess(const std::optional<std::string>& option);
// The folder to read assets from, or why there is none (every place tried, and what to do).
Result<std::string> FindAssetDir(const AssetPlaces& places);
// Whether `dir` holds the game's assets: its Levels and art folders.
bool HoldsAssets(const std::string& dir);
// `name` in the asset folder when it is a regular file there (the shipped default of a file the
// player may also keep in the data folder); nullopt otherwise.
std::optional<std::string> ShippedFile(const std::string& assetDir, const std::string& name);

}  // namespace ws
