// Diagnostic hooks that write nothing. Callers hand them lines and values as they would to a
// logger; nothing is formatted, so a call costs only its arguments.
#pragma once

namespace ws {

struct ZQ_DebugHelper {
  template <typename... Args>
  static void Log(const Args&...) {}
  template <typename... Args>
  static void LogError(const Args&...) {}
  template <typename... Args>
  static void LogWarning(const Args&...) {}
  // `format` uses {0}, {1}, ... placeholders for `args`.
  template <typename... Args>
  static void LogFormat(const char* /*format*/, const Args&...) {}
};

}  // namespace ws
