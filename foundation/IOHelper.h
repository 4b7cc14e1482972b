// File-system helpers for designer tools.
#pragma once

#include <string>

namespace ws {

struct IOHelper {
  // The number of files directly in the folder (sub-folders and their contents not counted).
  // A missing or unreadable folder counts 0 and logs why.
  // Kept from the design; nothing calls it yet.
  static int GetFilesNumber(const std::string& path);
};

}  // namespace ws
