// The settings server on cpp-httplib.
#include "tools/settings/SettingsServer.h"

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

namespace ws::settings_tool {

// Changes only the failure fields of the options it is given and returns them. "slow" keeps the
// delay already in `o`, while "slow=1500" sets it to 1500 ms. A failure returns a message and no
// options, so the caller's own copy stays as it was.
Result<ServeOptions> ParseFailMode(const std::string& text, ServeOptions o) {
  using R = Result<ServeOptions>;
  if (text == "500") {
    o.fail = FailMode::Status500;
  } else if (text == "empty") {
    o.fail = FailMode::Empty;
  } else if (text == "garbage") {
    o.fail = FailMode::Garbage;
  } else if (text == "slow") {
    o.fail = FailMode::Slow;
  } else if (text.rfind("slow=", 0) == 0) {
    const std::string ms = text.substr(5);
    // Seven digits at most keep the value within an int, so the stoi below cannot throw.
    if (ms.empty() || ms.size() > 7 || ms.find_first_not_of("0123456789") != std::string::npos)
      return R::Fail("--fail slow=MS wants a whole number of milliseconds up to 9999999");
    o.fail = FailMode::Slow;
    o.slowMs = std::stoi(ms);
  } else {
    return R::Fail("--fail takes 500, empty, garbage, slow or slow=MS");
  }
  return R::Ok(std::move(o));
}

// The handler captures `this`, so the object has to stay in place while the server runs; the
// deleted copy operations help to keep it so. Nothing is bound here: Bind comes next, then Listen.
SettingsServer::SettingsServer(ServeOptions options, LogFn log)
    : options_(std::move(options)), log_(std::move(log)), http_(std::make_unique<httplib::Server>()) {
  http_->set_tcp_nodelay(true);  // else a reused client connection stalls ~40 ms per answer
  // cpp-httplib's default sets SO_REUSEPORT, with which a second server binds the same port and
  // the kernel splits the game's requests between the two. SO_REUSEADDR alone still allows a
  // restart while old connections linger, and refuses a port another server listens on.
  http_->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  http_->Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    int status = 200;
    std::string body;
    // A missing "data" field is passed on as an empty string, so Answer treats a missing and an
    // empty field alike.
    Answer(req.path, req.has_param("data") ? req.get_param_value("data") : std::string(), status, body);
    res.status = status;
    res.set_content(body, "text/plain");
  });
}

SettingsServer::~SettingsServer() { Stop(); }

// errno is cleared first so that an old value is not reported as the reason for this failure. If
// it is still 0 after a failed bind, no system call left a reason, and the last, general message
// is used.
int SettingsServer::Bind(const std::string& host, int port) {
  errno = 0;
  int bound = port == 0 ? http_->bind_to_any_port(host.c_str()) : (http_->bind_to_port(host.c_str(), port) ? port : -1);
  if (bound < 0) {
    const int err = errno;
    bindError_ = err == EADDRINUSE ? "the port is in use (another server listens on it)"
                 : err != 0        ? std::strerror(err)
                                   : "the address could not be resolved or bound";
  }
  return bound;
}

bool SettingsServer::Listen() { return http_->listen_after_bind(); }
bool SettingsServer::IsRunning() const { return http_->is_running(); }

// The flag is set before the server is stopped, so a handler in its slow wait leaves the loop and
// does not hold up the shutdown for the rest of the delay. Nothing sets the flag back.
void SettingsServer::Stop() {
  stopping_ = true;
  if (http_->is_running()) http_->stop();
}

// Runs on the http library's worker threads, possibly several at once, which is why the counter is
// atomic and its new value is kept in `n` for the log line. `status` arrives as 200 and `body`
// empty, so a branch sets only what differs.
void SettingsServer::Answer(const std::string& path, const std::string& data, int& status, std::string& body) {
  const int n = ++requests_;
  std::string who = "no \"data\" field";
  if (!data.empty()) {
    try {
      nlohmann::json j = nlohmann::json::parse(data);
      // A field that is missing or not a string shows as "?": {"appid":"a","version":3} is logged
      // as "appid a, version ?". The is_object test comes first, so valid JSON such as a list or a
      // number is also logged with "?".
      auto field = [&](const char* name) {
        return j.is_object() && j.contains(name) && j[name].is_string() ? j[name].get<std::string>() : std::string("?");
      };
      who = "appid " + field("appid") + ", version " + field("version");
    } catch (const std::exception&) {
      who = "a \"data\" field that is not JSON";
    }
  }
  log_("request " + std::to_string(n) + ": POST " + path + ": " + who);

  // The first three modes answer without touching the document. Slow and None leave the switch and
  // go on to the normal answer.
  switch (options_.fail) {
    case FailMode::Status500:
      status = 500;
      body = "settings server told to fail";
      log_("answered 500");
      return;
    case FailMode::Empty:
      log_("answered 200 with an empty body");
      return;
    case FailMode::Garbage:
      body = "<html>not the settings</html>";
      log_("answered 200 with a body that is not Base64");
      return;
    case FailMode::Slow: {
      log_("waiting " + std::to_string(options_.slowMs) + " ms before answering");
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.slowMs);
      // Sleeps in steps of 10 ms, so Stop is noticed within about one step. The steady clock keeps
      // the delay right when the system time is changed.
      while (!stopping_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      break;
    }
    case FailMode::None:
      break;
  }
  std::ifstream in(options_.documentPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Tests the file stream, not `text`: an empty file marks only `text` as failed, so it passes
  // here and EncryptDocument decides about it.
  if (!in) {
    status = 500;
    log_("cannot read the document " + options_.documentPath + "; answered 500");
    return;
  }
  auto served = EncryptDocument(text.str(), options_.secrets);
  if (!served.ok()) {
    status = 500;
    log_(served.error() + "; answered 500");
    return;
  }
  body = served.value();
  log_("answered 200 with the document (" + std::to_string(text.str().size()) + " bytes, " +
       std::to_string(body.size()) + " served)");
}

}  // namespace ws::settings_tool
