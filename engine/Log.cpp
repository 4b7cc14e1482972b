// Log fan-out and the standard sinks.
#include "engine/Log.h"

#include <cstdio>

namespace ws {
namespace {

// Each line is handed, under one process-wide mutex, to every registered sink in the order they
// were added. The list owns its sinks; the raw pointer from AddSink is the key that RemoveSink
// looks up. That mutex is not recursive and stays held while sinks write, so a sink's Write must
// not call back into Log. LogCapture registers its own sink and shares a buffer with it, guarded
// by a second mutex.
std::mutex& SinksMutex() {
  static std::mutex m;
  return m;
}
// Callers hold SinksMutex() for as long as they use the returned reference.
std::vector<std::unique_ptr<LogSink>>& Sinks() {
  static std::vector<std::unique_ptr<LogSink>> sinks;
  return sinks;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    default: return "";
  }
}

class StderrSink : public LogSink {
 public:
  explicit StderrSink(LogLevel minimum) : minimum_(minimum) {}
  void Write(const LogLine& line) override {
    // Relies on the enum's order: a minimum of Warning drops Info and passes Warning and Error.
    if (line.level < minimum_) return;
    std::fprintf(stderr, "%s%s\n", Prefix(line.level), line.text.c_str());
  }

 private:
  LogLevel minimum_;
};

class FileSink : public LogSink {
 public:
  explicit FileSink(FILE* f) : file_(f) {}
  ~FileSink() override { std::fclose(file_); }
  void Write(const LogLine& line) override {
    std::fprintf(file_, "%s%s\n", Prefix(line.level), line.text.c_str());
    // Flushed per line, so lines already written survive a crash of the process.
    std::fflush(file_);
  }

 private:
  FILE* file_;
};

}  // namespace

void Log::Write(LogLevel level, const std::string& text) {
  std::lock_guard<std::mutex> lock(SinksMutex());
  LogLine line{level, text};
  for (auto& sink : Sinks()) sink->Write(line);
}

LogSink* Log::AddSink(std::unique_ptr<LogSink> sink) {
  if (!sink) return nullptr;
  std::lock_guard<std::mutex> lock(SinksMutex());
  Sinks().push_back(std::move(sink));
  // Stays valid as the vector grows, since only the owning pointers move.
  return Sinks().back().get();
}

void Log::RemoveSink(LogSink* sink) {
  std::lock_guard<std::mutex> lock(SinksMutex());
  auto& sinks = Sinks();
  for (auto it = sinks.begin(); it != sinks.end(); ++it) {
    if (it->get() == sink) {
      // Destroys the sink, so the caller's pointer dangles afterwards; an unknown pointer changes
      // nothing.
      sinks.erase(it);
      return;
    }
  }
}

std::unique_ptr<LogSink> Log::MakeStderrSink(LogLevel minimum) { return std::make_unique<StderrSink>(minimum); }

std::unique_ptr<LogSink> Log::MakeFileSink(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "a");
  if (!f) {
    std::fprintf(stderr, "error: cannot open log file %s; logging to stderr only\n", path.c_str());
    return nullptr;
  }
  return std::make_unique<FileSink>(f);
}

struct LogCapture::Sink : LogSink {
  std::shared_ptr<std::mutex> mutex;
  std::shared_ptr<std::vector<LogLine>> lines;
  void Write(const LogLine& line) override {
    std::lock_guard<std::mutex> lock(*mutex);
    lines->push_back(line);
  }
};

LogCapture::LogCapture()
    : mutex_(std::make_shared<std::mutex>()), lines_(std::make_shared<std::vector<LogLine>>()) {
  auto sink = std::make_unique<Sink>();
  sink->mutex = mutex_;
  sink->lines = lines_;
  // Registered last, because another thread may write to the sink as soon as it is listed.
  sink_ = Log::AddSink(std::move(sink));
}

LogCapture::~LogCapture() { Log::RemoveSink(sink_); }

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  return *lines_;
}

bool LogCapture::Contains(const std::string& fragment) const { return Count(fragment) > 0; }

// Counts matching lines, not occurrences; an empty fragment matches every line.
int LogCapture::Count(const std::string& fragment) const {
  std::lock_guard<std::mutex> lock(*mutex_);
  int n = 0;
  for (auto& l : *lines_)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(*mutex_);
  lines_->clear();
}

}  // namespace ws
