// Where a typeface file is found: the asset folder's fonts/ first (a build may ship its own
// faces), then the system font folders of the common Linux layouts, in a fixed order.
//
// Why a search list and not fontconfig: the game asks for one known face (DejaVu Sans), which
// the Debian package depends on (fonts-dejavu-core puts it in the first system folder below);
// opening fontconfig and reading its caches costs the start several milliseconds for an answer
// the list gives with a few stat calls. The other folders are where other distributions' DejaVu
// packages put the same files, for a build from source there.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ws {

// The folders searched for a font file, in order: `assetDir`/fonts, then the system folders.
std::vector<std::string> FontFolders(const std::string& assetDir);
// The first `folder/file` that is a regular file; nullopt when none is.
std::optional<std::string> FindFontFile(const std::string& file, const std::vector<std::string>& folders);
// "a, b and c": the folders for a message that says where a face was looked for.
std::string JoinFolders(const std::vector<std::string>& folders);

}  // namespace ws
