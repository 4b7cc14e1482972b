// libcurl form POST for the settings fetch. libcurl is loaded (dlopen) when the first request
// is made, not with the program: with the TLS, Kerberos, LDAP and SSH libraries it brings it is
// ~40 libraries the game would map at every start, and most starts have no settings address.
#include "remote/SettingsHttp.h"

#include <cctype>

#include "engine/WorkQueue.h"
#include "remote/CurlLibrary.h"

namespace ws {
namespace {

// application/x-www-form-urlencoded: unreserved characters as they are, every other byte as %XX.
std::string FormEscape(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string FormBody(const SettingsHttpRequest& request) {
  std::string body;
  for (const auto& [name, value] : request.form) {
    if (!body.empty()) body += '&';
    body += FormEscape(name) + "=" + FormEscape(value);
  }
  return body;
}

}  // namespace

std::string SettingsUrlScheme(const std::string& url) {
  if (StartsWithNoCase(url, "https://")) return "https";
  if (StartsWithNoCase(url, "http://")) return "http";
  return {};
}

SettingsHttpResult PerformSettingsPost(const SettingsHttpRequest& request, const std::atomic<bool>* cancel) {
  const CurlApi& api = Curl();
  SettingsHttpResult result;
  const std::string scheme = SettingsUrlScheme(request.url);
  if (scheme.empty()) {
    result.completed = true;
    result.Refuse("the settings address is not an http:// or https:// address; not fetching");
    return result;
  }
  if (!api.error.empty()) {
    result.Refuse(api.error + "; not fetching");  // not completed: as a transfer that could not be set up
    return result;
  }
  CURL* curl = api.easyInit();
  if (!curl) {
    result.Refuse("libcurl could not start a transfer; not fetching");
    return result;
  }
  std::string body = FormBody(request);
  CurlBody answer;
  answer.limit = request.maxBodyBytes;
  char errorText[CURL_ERROR_SIZE] = {0};
  api.setopt(curl, CURLOPT_URL, request.url.c_str());
  api.setopt(curl, CURLOPT_PROTOCOLS_STR, scheme.c_str());
  api.setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
  api.setopt(curl, CURLOPT_POST, 1L);
  api.setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  api.setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  // A declared length past the limit is refused before the body starts; the write callback
  // catches the rest (chunked answers, or a length that lies).
  api.setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
  api.setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  api.setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  api.setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  api.setopt(curl, CURLOPT_MAXREDIRS, SettingsHttpRequest::kMaxRedirects);
  api.setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
  api.setopt(curl, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
  api.setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: we are on a worker
  api.setopt(curl, CURLOPT_WRITEFUNCTION, &CurlAppendBody);
  api.setopt(curl, CURLOPT_WRITEDATA, &answer);
  api.setopt(curl, CURLOPT_NOPROGRESS, 0L);
  api.setopt(curl, CURLOPT_XFERINFOFUNCTION, &CurlCancelled);
  api.setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
  api.setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  CURLcode code = api.perform(curl);
  result.completed = true;
  api.getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  if (answer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    result.Refuse("the answer is larger than " + std::to_string(request.maxBodyBytes) + " bytes; transfer aborted");
  } else if (code != CURLE_OK) {
    result.Refuse(errorText[0] ? errorText : api.strerror(code));
  } else if (result.status >= 400) {
    result.Refuse("HTTP error " + std::to_string(result.status));
  } else {
    result.Succeed(std::move(answer.text));
  }
  api.cleanup(curl);
  return result;
}

SettingsHttpJob::SettingsHttpJob(SettingsHttpRequest request, WorkQueue& queue) : state_(std::make_shared<State>()) {
  Curl();  // loaded here, on the caller's thread, before the worker starts
  state_->queue = &queue;
  worker_ = std::thread([state = state_, request = std::move(request)] {
    SettingsHttpResult result = PerformSettingsPost(request, &state->cancel);
    std::lock_guard<std::mutex> lock(state->mutex);
    if (!state->queue) return;
    state->queue->Post([state, result = std::move(result)]() mutable {
      state->result = std::move(result);
      state->done = true;
    });
  });
}

void SettingsHttpJob::Cancel() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->queue = nullptr;
  }
  state_->cancel = true;
  if (worker_.joinable()) worker_.join();
}

SettingsHttpJob::~SettingsHttpJob() { Cancel(); }

}  // namespace ws
