// Finding the asset folder: the command line, the environment, the install beside the
// executable, the source tree.
#include "app/AssetPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace ws {

// Gathers the candidate folders first and judges them afterwards, so FindAssetDir depends only on
// the AssetPlaces it is handed and on the disk. An explicit place settles the search either way,
// while the later ones must pass HoldsAssets. The disk checks take an error_code, so a path that
// cannot be examined counts as absent instead of throwing.
bool HoldsAssets(const std::string& dir) {
  std::error_code ec;
  return fs::is_directory(fs::path(dir) / "Levels", ec) && fs::is_directory(fs::path(dir) / "art", ec);
}

AssetPlaces AssetPlacesOfThisProcess(const std::optional<std::string>& option) {
  AssetPlaces places;
  places.option = option;
  if (const char* env = std::getenv("WELLSPRING_ASSETS"); env && *env) places.environment = env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Normalising drops the step up from the path: /usr/bin/../share/wellspring becomes
  // /usr/share/wellspring. If the link could not be read, installed stays empty and FindAssetDir
  // skips it.
  if (!ec && exe.has_parent_path())
    places.installed = (exe.parent_path() / WELLSPRING_INSTALLED_ASSETS).lexically_normal().string();
  places.sourceTree = WELLSPRING_DEFAULT_ASSET_DIR;
  return places;
}

Result<std::string> FindAssetDir(const AssetPlaces& places) {
  std::error_code ec;
  if (places.option) {
    if (fs::is_directory(*places.option, ec)) return Result<std::string>::Ok(*places.option);
    return Result<std::string>::Fail("--assets " + *places.option +
                                     ": no such folder; name the folder that holds Levels/ and art/");
  }
  if (places.environment) {
    if (fs::is_directory(*places.environment, ec)) return Result<std::string>::Ok(*places.environment);
    return Result<std::string>::Fail(
        "WELLSPRING_ASSETS=" + *places.environment +
        ": no such folder; unset it or point it at the folder that holds Levels/ and art/");
  }
  std::string tried;
  if (places.installed) {
    if (HoldsAssets(*places.installed)) return Result<std::string>::Ok(*places.installed);
    tried = *places.installed + " (installed beside the program), ";
  }
  // An empty path must be ruled out first, because HoldsAssets would then look for Levels and art
  // in the working directory.
  if (!places.sourceTree.empty() && HoldsAssets(places.sourceTree)) return Result<std::string>::Ok(places.sourceTree);
  tried += places.sourceTree + " (the source tree it was built from)";
  return Result<std::string>::Fail("no game assets (Levels/ and art/) in " + tried +
                                   ", and neither --assets nor WELLSPRING_ASSETS is given; reinstall the game or pass "
                                   "--assets DIR");
}

std::optional<std::string> ShippedFile(const std::string& assetDir, const std::string& name) {
  std::error_code ec;
  fs::path path = fs::path(assetDir) / name;
  // The empty check matters for the same reason: the bare name would be looked up in the working
  // directory.
  if (assetDir.empty() || !fs::is_regular_file(path, ec)) return std::nullopt;
  return path.string();
}

}  // namespace ws
