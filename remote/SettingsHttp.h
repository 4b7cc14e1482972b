// The settings request: one form POST made with libcurl on a worker thread, its result handed
// to the main thread through the engine's work queue. The game never waits on the network; a
// routine polls Done(), which turns true in the frame whose work-queue step delivered the
// result.
//
// The request verifies TLS certificates and host names, follows at most kMaxRedirects
// redirects, and gives up after the connect and total time-outs. It speaks only the scheme of
// its address, http or https, for the request and for every redirect: an https address is
// never sent on to plain http, file:// or any other scheme libcurl knows. A body longer than
// maxBodyBytes aborts the transfer as it arrives, so an oversized answer is never held whole. Dropping the job (or calling
// Cancel) aborts a running transfer within about a second and joins the worker, so no thread
// outlives its job and nothing is posted to a queue that has gone.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Result.h"

namespace ws {

class WorkQueue;

struct SettingsHttpRequest {
  static constexpr long kMaxRedirects = 3;
  std::string url;
  std::vector<std::pair<std::string, std::string>> form;  // sent form-encoded, in this order
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 15000;
  size_t maxBodyBytes = size_t{1} << 20;
};

// The answer's body, or why there is none: a network failure, a time-out, a refused address, an
// oversized body or an HTTP error (status >= 400). The status is kept either way, since a caller
// tells an HTTP error apart from a transfer that never reached the server by it.
struct SettingsHttpResult : Result<std::string> {
  bool completed = false;  // false: the transfer could not even be set up
  long status = 0;         // 0 when no answer came
};

// "https" or "http" for an address of that scheme (any case), else empty: the only schemes a
// settings address may have.
std::string SettingsUrlScheme(const std::string& url);

// Blocking; call it on a worker. `cancel` (may be null) aborts the transfer when set.
SettingsHttpResult PerformSettingsPost(const SettingsHttpRequest& request, const std::atomic<bool>* cancel);

class SettingsHttpJob {
 public:
  // Starts the worker. Call on the main thread; `queue` must outlive the job or the job must be
  // dropped first (both hold for a component that owns its job).
  SettingsHttpJob(SettingsHttpRequest request, WorkQueue& queue);
  ~SettingsHttpJob();
  SettingsHttpJob(const SettingsHttpJob&) = delete;
  SettingsHttpJob& operator=(const SettingsHttpJob&) = delete;

  // Main thread.
  bool Done() const { return state_->done; }
  const SettingsHttpResult& Result() const { return state_->result; }
  void Cancel();

 private:
  struct State {
    std::mutex mutex;
    WorkQueue* queue = nullptr;  // null once cancelled
    std::atomic<bool> cancel{false};
    bool done = false;           // main thread only
    SettingsHttpResult result;   // main thread only, once done
  };
  std::shared_ptr<State> state_;
  std::thread worker_;
};

}  // namespace ws
