// Event lines, the data-folder file, the memory buffer and test captures, under one mutex.
#include "platform/AnalyticsService.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Services.h"

namespace ws {

namespace {

// One per services. Shared, so a thread that is logging an event keeps it alive while the main
// thread installs other services.
struct ServiceState {
  std::mutex mutex;
  std::string filePath;                   // empty: memory-only
  std::vector<std::string> pendingLines;  // kept while memory-only
  bool failureReported = false;
  std::vector<AnalyticsCapture*> captures;
};

std::shared_ptr<ServiceState> Service() { return Services::Current().Share<ServiceState>(); }

}  // namespace

struct AnalyticsCapture::State {
  mutable std::mutex mutex;
  std::vector<AnalyticsEvent> events;
  std::shared_ptr<ServiceState> service;  // the one it listens to, so it leaves that one
};

namespace {

std::string UtcTimestamp() {
  std::time_t t = static_cast<std::time_t>(Clock::NowUtcSeconds());
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string ToJsonLine(const AnalyticsEvent& event) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& [key, value] : event.params) {
    nlohmann::ordered_json& slot = params[key];
    std::visit([&slot](const auto& v) { slot = v; }, value.Get());
  }
  nlohmann::ordered_json line;
  line["name"] = event.name;
  line["params"] = std::move(params);
  line["time"] = event.time;
  // Invalid UTF-8 in a name or value is replaced rather than thrown.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Appends lines to the file; on failure reports once and drops them. Caller holds the mutex.
void AppendLocked(ServiceState& s, const std::vector<std::string>& lines) {
  std::ofstream out(s.filePath, std::ios::app);
  for (const auto& line : lines) out << line << '\n';
  out.flush();
  if (out.good()) {
    s.failureReported = false;
    return;
  }
  if (!s.failureReported) {
    s.failureReported = true;
    Log::Error("analytics: cannot write '" + s.filePath + "'; events are dropped until it becomes writable");
  }
}

}  // namespace

void AnalyticsService::SetDataDir(const std::string& path) {
  std::shared_ptr<ServiceState> state = Service();
  ServiceState& s = *state;
  std::lock_guard<std::mutex> lock(s.mutex);
  if (path.empty()) {
    s.filePath.clear();
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(path, ec);  // a failure shows up as a failed write
  s.filePath = (std::filesystem::path(path) / kFileName).string();
  s.failureReported = false;
  if (s.pendingLines.empty()) return;
  std::vector<std::string> lines = std::move(s.pendingLines);
  s.pendingLines.clear();
  AppendLocked(s, lines);
}

std::string AnalyticsService::LogFilePath() {
  std::shared_ptr<ServiceState> state = Service();
  ServiceState& s = *state;
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.filePath;
}

void AnalyticsService::LogEvent(const std::string& name) { LogEvent(name, {}); }

void AnalyticsService::LogEvent(const std::string& name, const AnalyticsParams& params) {
  AnalyticsEvent event{name, params, UtcTimestamp()};
  std::string line = ToJsonLine(event);
  std::shared_ptr<ServiceState> state = Service();
  ServiceState& s = *state;
  std::lock_guard<std::mutex> lock(s.mutex);
  for (AnalyticsCapture* capture : s.captures) capture->Record(event);
  if (s.filePath.empty())
    s.pendingLines.push_back(std::move(line));
  else
    AppendLocked(s, {line});
}


// ---------------------------------------------------------------------------------------------
// AnalyticsCapture

AnalyticsCapture::AnalyticsCapture() : state_(std::make_unique<State>()) {
  state_->service = Service();
  ServiceState& s = *state_->service;
  std::lock_guard<std::mutex> lock(s.mutex);
  s.captures.push_back(this);
}

AnalyticsCapture::~AnalyticsCapture() {
  ServiceState& s = *state_->service;
  std::lock_guard<std::mutex> lock(s.mutex);
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void AnalyticsCapture::Record(const AnalyticsEvent& event) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->events.push_back(event);
}

std::vector<AnalyticsEvent> AnalyticsCapture::Events() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->events;
}

std::optional<AnalyticsEvent> AnalyticsCapture::Find(const std::string& name) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  for (const auto& e : state_->events)
    if (e.name == name) return e;
  return std::nullopt;
}

}  // namespace ws
