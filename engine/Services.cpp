// The services registry: the installed set, its slots and the log sinks it owns.
#include "engine/Services.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "engine/Log.h"

namespace ws {
namespace {

std::atomic<Services*> gInstalled{nullptr};

std::string DefaultAssetDir() {
  if (const char* env = std::getenv("WELLSPRING_ASSETS"); env && *env) return env;
  return WELLSPRING_DEFAULT_ASSET_DIR;
}

}  // namespace

Services::Services() : assetDir_(DefaultAssetDir()) {}

Services::~Services() {
  // Installed while it closes, as the engine is while it destroys its objects: a closing
  // service that asks for Current() gets its own set, not whatever was installed before.
  Services* saved = gInstalled.exchange(this, std::memory_order_acq_rel);
  // Newest first, one at a time outside the lock: a value's destructor may reach Current().
  for (;;) {
    std::shared_ptr<void> last;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (slots_.empty()) break;
      last = std::move(slots_.back().value);
      slots_.pop_back();
    }
    last.reset();
  }
  gInstalled.store(saved == this ? nullptr : saved, std::memory_order_release);
  for (auto it = sinks_.rbegin(); it != sinks_.rend(); ++it) Log::RemoveSink(*it);
}

Services& Services::Current() {
  if (Services* installed = gInstalled.load(std::memory_order_acquire)) return *installed;
  // Tools and benchmarks that install nothing share this one for the whole process. Never
  // destroyed: a static that logs or counts an event while the process exits still finds it.
  static Services* fallback = new Services();
  return *fallback;
}

Services::Scope::Scope(Services& services)
    : previous_(gInstalled.exchange(&services, std::memory_order_acq_rel)), mine_(&services) {}

Services::Scope::~Scope() {
  // Only the set still installed is put back: a scope that ends out of order leaves the newer
  // one in place instead of installing a set that may be gone.
  Services* expected = mine_;
  gInstalled.compare_exchange_strong(expected, previous_, std::memory_order_acq_rel);
}

LogSink* Services::AddLogSink(std::unique_ptr<LogSink> sink) {
  LogSink* added = Log::AddSink(std::move(sink));
  if (added) {
    std::lock_guard<std::mutex> lock(mutex_);
    sinks_.push_back(added);
  }
  return added;
}

void Services::RemoveLogSink(LogSink* sink) {
  if (!sink) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find(sinks_.begin(), sinks_.end(), sink);
    if (it == sinks_.end()) return;
    sinks_.erase(it);
  }
  Log::RemoveSink(sink);
}

void Services::SetUtcClock(std::function<int64_t()> utcNow) {
  std::lock_guard<std::mutex> lock(mutex_);
  utcNow_ = std::move(utcNow);
}

std::function<int64_t()> Services::UtcClock() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return utcNow_;
}

void* Services::FindLocked(std::type_index type) const {
  for (const Entry& entry : slots_)
    if (entry.type == type) return entry.value.get();
  return nullptr;
}

}  // namespace ws
