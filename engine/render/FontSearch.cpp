// Finding font files in the asset folder and the system font folders.
#include "engine/render/FontSearch.h"

#include <filesystem>
#include <system_error>

namespace ws {

std::vector<std::string> FontFolders(const std::string& assetDir) {
  return {
      assetDir + "/fonts",
      "/usr/share/fonts/truetype/dejavu",    // Debian and Ubuntu (fonts-dejavu-core)
      "/usr/share/fonts/dejavu-sans-fonts",  // Fedora
      "/usr/share/fonts/TTF",                // Arch
      "/usr/share/fonts/dejavu",             // openSUSE
      "/usr/local/share/fonts",              // installed by hand
  };
}

std::optional<std::string> FindFontFile(const std::string& file, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    std::error_code ec;
    std::filesystem::path candidate = std::filesystem::path(folder) / file;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
  }
  return std::nullopt;
}

std::string JoinFolders(const std::vector<std::string>& folders) {
  std::string text;
  for (size_t i = 0; i < folders.size(); ++i) {
    if (i > 0) text += i + 1 == folders.size() ? " and " : ", ";
    text += folders[i];
  }
  return text;
}

}  // namespace ws
