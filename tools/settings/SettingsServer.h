// The settings server of wellspring-settings: answers the game's settings POST (on any path)
// with the served text of a document, read from its file at every request so an edited
// document is served without a restart. It logs each request's appid and version (never the
// key or IV) and can be told to fail, for trying the game's failure paths by hand:
//   500      status 500
//   empty    status 200 with an empty body
//   garbage  status 200 with a body that is not Base64
//   slow     the normal answer after `slowMs` milliseconds (default longer than the game's
//            15 s total time-out, so the game gives up)
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Result.h"
#include "remote/SettingsTool.h"

namespace httplib {
class Server;
}

namespace ws::settings_tool {

enum class FailMode { None, Status500, Empty, Garbage, Slow };

struct ServeOptions {
  std::string documentPath;
  Secrets secrets;
  FailMode fail = FailMode::None;
  int slowMs = 20000;
};

// "500", "empty", "garbage", "slow" or "slow=MS" as the mode and delay.
Result<ServeOptions> ParseFailMode(const std::string& text, ServeOptions options);

class SettingsServer {
 public:
  using LogFn = std::function<void(const std::string&)>;
  SettingsServer(ServeOptions options, LogFn log);
  ~SettingsServer();
  SettingsServer(const SettingsServer&) = delete;
  SettingsServer& operator=(const SettingsServer&) = delete;

  // Binds to host:port (0: any free port) and listens; the bound port, or -1 with BindError().
  // A port another server listens on is refused, never shared.
  int Bind(const std::string& host, int port);
  const std::string& BindError() const { return bindError_; }
  // Serves until Stop(); blocking. Call after Bind.
  bool Listen();
  bool IsRunning() const;
  // From any thread: a slow answer in progress ends early; returns once handlers finished.
  void Stop();
  int Requests() const { return requests_; }

 private:
  void Answer(const std::string& path, const std::string& data, int& status, std::string& body);
  ServeOptions options_;
  LogFn log_;
  std::unique_ptr<httplib::Server> http_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  std::string bindError_;
};

}  // namespace ws::settings_tool
