// Resolving the player's data folder.
#include "app/DataDir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"

namespace ws {

std::optional<std::string> PrepareDataDir(const std::optional<std::string>& override) {
  std::filesystem::path dir;
  if (override) {
    dir = *override;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    dir = std::filesystem::path(xdg) / "wellspring";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    dir = std::filesystem::path(home) / ".local" / "share" / "wellspring";
  } else {
    Log::Error("data folder: neither XDG_DATA_HOME nor HOME is set; pass --data-dir; nothing will be stored");
    return std::nullopt;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    Log::Error("data folder " + dir.string() + " cannot be created (" + ec.message() + "); nothing will be stored");
    return std::nullopt;
  }
  return dir.string();
}

}  // namespace ws
