// Counts files with std::filesystem, never throwing.
#include "foundation/IOHelper.h"

#include <filesystem>
#include <system_error>

#include "engine/Log.h"

namespace ws {

int IOHelper::GetFilesNumber(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(path, ec)) {
    Log::Error("IOHelper: '" + path + "' is not a folder; counting 0 files");
    return 0;
  }
  int count = 0;
  fs::directory_iterator it(path, ec), end;
  // A failed open or step sets ec and ends the loop; the check below tells that from a normal end
  // and discards the partial count.
  for (; !ec && it != end; it.increment(ec)) {
    // A separate code, so an entry that cannot be examined is skipped without ending the listing.
    std::error_code fileEc;
    if (it->is_regular_file(fileEc)) ++count;
  }
  if (ec) {
    Log::Error("IOHelper: cannot list '" + path + "' (" + ec.message() + "); counting 0 files");
    return 0;
  }
  return count;
}

}  // namespace ws
