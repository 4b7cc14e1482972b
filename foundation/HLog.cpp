// Tagged log lines through the engine's log.
#include "foundation/HLog.h"

#include "engine/Log.h"

namespace ws {
namespace {
std::string Tagged(const std::string& tag, const std::string& message) { return "[" + tag + "] " + message; }
}  // namespace

void HLog::D(const std::string& tag, const std::string& message, bool isEditorOnly) {
  if (!isEditorOnly) Log::Info(Tagged(tag, message));
}

void HLog::E(const std::string& tag, const std::string& message, bool isEditorOnly) {
  if (!isEditorOnly) Log::Error(Tagged(tag, message));
}

}  // namespace ws
