// libcurl form POST for the settings fetch.
#include "remote/SettingsHttp.h"

#include <curl/curl.h>

#include "engine/WorkQueue.h"

namespace ws {
namespace {

size_t Append(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

int Progress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* flag = static_cast<const std::atomic<bool>*>(cancel);
  return flag && flag->load() ? 1 : 0;  // non-zero aborts the transfer
}

std::string FormBody(CURL* curl, const SettingsHttpRequest& request) {
  std::string body;
  for (const auto& [name, value] : request.form) {
    if (!body.empty()) body += '&';
    char* n = curl_easy_escape(curl, name.c_str(), static_cast<int>(name.size()));
    char* v = curl_easy_escape(curl, value.c_str(), static_cast<int>(value.size()));
    body += std::string(n ? n : "") + "=" + (v ? v : "");
    curl_free(n);
    curl_free(v);
  }
  return body;
}

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

SettingsHttpResult PerformSettingsPost(const SettingsHttpRequest& request, const std::atomic<bool>* cancel) {
  GlobalInitOnce();
  SettingsHttpResult result;
  CURL* curl = curl_easy_init();
  if (!curl) return result;
  std::string body = FormBody(curl, request);
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, SettingsHttpRequest::kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: we are on a worker
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  CURLcode code = curl_easy_perform(curl);
  result.completed = true;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  if (code != CURLE_OK) {
    result.error = errorText[0] ? errorText : curl_easy_strerror(code);
    result.body.clear();
  } else if (result.status >= 400) {
    result.error = "HTTP error " + std::to_string(result.status);
  }
  curl_easy_cleanup(curl);
  return result;
}

SettingsHttpJob::SettingsHttpJob(SettingsHttpRequest request, WorkQueue& queue) : state_(std::make_shared<State>()) {
  GlobalInitOnce();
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
