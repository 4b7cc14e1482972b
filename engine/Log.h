// Logging: plain, warning and error lines fanned out to sinks (stderr, a log file, a capture
// for tests). Thread-safe, because HTTP workers and simulated SDKs log from their own threads.
// Lines never carry secrets; callers are responsible for what they pass in.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ws {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogLine& line) = 0;
};

class Log {
 public:
  static void Info(const std::string& text) { Write(LogLevel::Info, text); }
  static void Warning(const std::string& text) { Write(LogLevel::Warning, text); }
  static void Error(const std::string& text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, const std::string& text);

  // Sinks are identified by the pointer returned from AddSink; RemoveSink takes it back.
  static LogSink* AddSink(std::unique_ptr<LogSink> sink);
  static void RemoveSink(LogSink* sink);
  // Standard sinks. The stderr sink is installed by the program, not by default, so tests stay quiet.
  static std::unique_ptr<LogSink> MakeStderrSink(LogLevel minimum = LogLevel::Info);
  // Appends to `path`; returns nullptr (and reports on stderr) when the file cannot be opened.
  static std::unique_ptr<LogSink> MakeFileSink(const std::string& path);
};

// Collects every line while it exists; for tests. Safe to read from the main thread while
// other threads log.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  bool Contains(const std::string& fragment) const;
  int Count(const std::string& fragment) const;
  void Clear();

 private:
  struct Sink;
  std::shared_ptr<std::mutex> mutex_;
  std::shared_ptr<std::vector<LogLine>> lines_;
  LogSink* sink_ = nullptr;
};

}  // namespace ws
