// Tagged log lines: "[" + tag + "] " + message.
#pragma once

#include <string>

namespace ws {

struct HLog {
  // A plain line, unless isEditorOnly.
  static void D(const std::string& tag, const std::string& message, bool isEditorOnly = false);
  // An error line, unless isEditorOnly.
  static void E(const std::string& tag, const std::string& message, bool isEditorOnly = false);
};

}  // namespace ws
