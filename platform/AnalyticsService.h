// Our analytics service: named custom events with a few values, appended as JSON lines
//   {"name":"play_level","params":{"level":5},"time":"2024-03-01T12:00:00Z"}
// to analytics.jsonl in the player's data folder. Until the program sets that folder, events
// are kept in memory and written out when it is set. The folder, the kept events and the
// captures belong to the current services (engine/Services.h), so each test starts memory-only. A failed write is logged once (again only
// after a later write succeeded) and the event is dropped from the file; nothing here throws.
// Thread-safe: any thread may log events.
#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ws {

// One event value: text, integer, floating-point number or flag.
class AnalyticsValue {
 public:
  using Variant = std::variant<std::string, int64_t, double, bool>;

  AnalyticsValue(const char* text) : value_(std::string(text ? text : "")) {}  // NOLINT: implicit
  AnalyticsValue(std::string text) : value_(std::move(text)) {}               // NOLINT
  AnalyticsValue(bool flag) : value_(flag) {}                                 // NOLINT
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  AnalyticsValue(I number) : value_(static_cast<int64_t>(number)) {}  // NOLINT
  template <std::floating_point F>
  AnalyticsValue(F number) : value_(static_cast<double>(number)) {}  // NOLINT

  const Variant& Get() const { return value_; }
  bool operator==(const AnalyticsValue&) const = default;

 private:
  Variant value_;
};

using AnalyticsParams = std::map<std::string, AnalyticsValue>;

struct AnalyticsEvent {
  std::string name;
  AnalyticsParams params;
  std::string time;  // ISO-8601 UTC, whole seconds
};

class AnalyticsService {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  // The folder that receives analytics.jsonl (created if missing); events kept in memory so far
  // are written at once. An empty path returns to memory-only.
  static void SetDataDir(const std::string& path);
  // The file events go to, or empty while memory-only.
  static std::string LogFilePath();

  static void LogEvent(const std::string& name);
  static void LogEvent(const std::string& name, const AnalyticsParams& params);
};

// Records every event logged while it exists (through the services current when it was made);
// for tests. Safe while other threads log.
class AnalyticsCapture {
 public:
  AnalyticsCapture();
  ~AnalyticsCapture();
  AnalyticsCapture(const AnalyticsCapture&) = delete;
  AnalyticsCapture& operator=(const AnalyticsCapture&) = delete;

  std::vector<AnalyticsEvent> Events() const;
  // The first recorded event with this name, if any.
  std::optional<AnalyticsEvent> Find(const std::string& name) const;

 private:
  friend class AnalyticsService;
  void Record(const AnalyticsEvent& event);
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ws
