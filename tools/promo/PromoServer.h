// The development server of the cross-promotion: serves a folder (the list, icons and clips)
// over plain http on the loopback address, for the demo and the tests. In every .json file it
// serves, "{{base}}" becomes its own address (http://HOST:PORT), so a list can name the icons
// and clips beside it whatever port the server got. Only files under the folder are served: a
// path with a ".." part, a hidden name or one that leads out through a link is answered 404.
// `slowMs` holds every answer back, to try the game's time-outs.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace ws::promo_tool {

struct PromoServeOptions {
  std::string folder;
  int slowMs = 0;  // 0: answer at once
};

class PromoServer {
 public:
  using LogFn = std::function<void(const std::string&)>;
  PromoServer(PromoServeOptions options, LogFn log);
  ~PromoServer();
  PromoServer(const PromoServer&) = delete;
  PromoServer& operator=(const PromoServer&) = delete;

  // Binds to host:port (0: any free port); the bound port, or -1 with BindError(). A port
  // another server listens on is refused, never shared.
  int Bind(const std::string& host, int port);
  const std::string& BindError() const { return bindError_; }
  // "http://HOST:PORT" once bound.
  const std::string& Base() const { return base_; }
  bool Listen();  // blocking, until Stop()
  bool IsRunning() const;
  void Stop();  // from any thread; a held-back answer ends early
  int Requests() const { return requests_; }

 private:
  void Answer(const std::string& path, int& status, std::string& body, std::string& type);
  PromoServeOptions options_;
  LogFn log_;
  std::unique_ptr<httplib::Server> http_;
  std::string base_;
  std::string bindError_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
};

}  // namespace ws::promo_tool
