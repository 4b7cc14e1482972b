// The promotion folder's server on cpp-httplib (tools/promo/PromoServer.h).
#include "tools/promo/PromoServer.h"

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace ws::promo_tool {
namespace {

namespace fs = std::filesystem;

std::string TypeOf(const fs::path& p) {
  const std::string ext = p.extension().string();
  if (ext == ".json") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".gif") return "image/gif";
  if (ext == ".webp") return "image/webp";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  return "application/octet-stream";
}

// The file under `folder` that `path` names, or empty when it names none or leads outside.
fs::path Resolve(const std::string& folder, const std::string& path) {
  // relative_path() drops the leading slash. This matters for the join below, as an absolute
  // right-hand path would replace root instead of extending it.
  fs::path relative;
  for (const auto& part : fs::path(path).relative_path()) {
    const std::string s = part.string();
    if (s.empty() || s == ".") continue;
    // Refuses hidden files and folders as well as "..", at any depth.
    if (s == ".." || s[0] == '.') return {};
    relative /= part;
  }
  if (relative.empty()) return {};
  std::error_code ec;
  // Both paths are made canonical, with links resolved, so that the prefix comparison below sees
  // real locations. A missing file fails here through ec rather than by throwing.
  const fs::path root = fs::canonical(folder, ec);
  if (ec) return {};
  const fs::path file = fs::canonical(root / relative, ec);
  if (ec || !fs::is_regular_file(file, ec)) return {};
  // The closing slash keeps out siblings that share the prefix: with root /srv/promo, the file
  // /srv/promo-old/a.png would otherwise match.
  const std::string r = root.string() + "/";
  if (file.string().compare(0, r.size(), r) != 0) return {};  // a link out of the folder
  return file;
}

}  // namespace

PromoServer::PromoServer(PromoServeOptions options, LogFn log)
    : options_(std::move(options)), log_(std::move(log)), http_(std::make_unique<httplib::Server>()) {
  http_->set_tcp_nodelay(true);
  // SO_REUSEADDR only: cpp-httplib's default SO_REUSEPORT would let two servers share a port.
  http_->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  // cpp-httplib calls this from its worker threads, so several Answer calls can overlap. The
  // text/plain type set here stands for a 404, because Answer changes it only when a file is
  // found.
  http_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    int status = 200;
    std::string body, type = "text/plain";
    Answer(req.path, status, body, type);
    res.status = status;
    res.set_content(body, type.c_str());
  });
}

PromoServer::~PromoServer() { Stop(); }

// Call before Listen. Port 0 takes any free port, and the bound port is returned, or -1 with
// bindError_ set. errno is cleared first so that a stale value isn't reported as the reason.
int PromoServer::Bind(const std::string& host, int port) {
  errno = 0;
  int bound = port == 0 ? http_->bind_to_any_port(host.c_str()) : (http_->bind_to_port(host.c_str(), port) ? port : -1);
  if (bound < 0) {
    const int err = errno;
    bindError_ = err == EADDRINUSE ? "the port is in use (another server listens on it)"
                 : err != 0        ? std::strerror(err)
                                   : "the address could not be resolved or bound";
    return -1;
  }
  base_ = "http://" + host + ":" + std::to_string(bound);
  return bound;
}

bool PromoServer::Listen() { return http_->listen_after_bind(); }
bool PromoServer::IsRunning() const { return http_->is_running(); }

// The flag is set first so that requests still in their slow wait end early and don't hold up the
// shutdown.
void PromoServer::Stop() {
  stopping_ = true;
  if (http_->is_running()) http_->stop();
}

void PromoServer::Answer(const std::string& path, int& status, std::string& body, std::string& type) {
  const int n = ++requests_;
  if (options_.slowMs > 0) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.slowMs);
    // Sleeps in 5 ms slices rather than once, so a long delay notices stopping_ soon after it is
    // set. The request is still answered then.
    while (!stopping_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const fs::path file = Resolve(options_.folder, path);
  if (file.empty()) {
    status = 404;
    body = "not found";
    log_("request " + std::to_string(n) + ": GET " + path + ": 404");
    return;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  body = text.str();
  type = TypeOf(file);
  if (file.extension() == ".json") {
    // The search resumes after the inserted address, so replaced text isn't scanned again: a
    // placeholder at 10 replaced by a 21-character base continues at 31. The 8 is the
    // placeholder's length.
    for (size_t at = body.find("{{base}}"); at != std::string::npos; at = body.find("{{base}}", at + base_.size()))
      body.replace(at, 8, base_);
  }
  log_("request " + std::to_string(n) + ": GET " + path + ": 200, " + std::to_string(body.size()) + " bytes");
}

}  // namespace ws::promo_tool
