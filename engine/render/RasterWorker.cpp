// The SVG rasterising thread.
#include "engine/render/RasterWorker.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "engine/render/DrawingLibraries.h"

namespace ws {

// Turns queued SVG text into surfaces on one background thread. Submit queues a job, Run takes
// jobs oldest first and rasterises with the mutex released, and TakeResults hands over whatever
// has finished. The queue, running key, results and stop flag are shared under that mutex.
SDL_Surface* RasteriseSvg(const std::string& svg, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = Img().loadSizedSvg(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

RasterWorker::RasterWorker(std::function<void()> finished)
    : finished_(std::move(finished)), thread_([this] { Run(); }) {}

RasterWorker::~RasterWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  thread_.join();
  // No lock is needed here: the join has ended the only thread that adds results.
  for (Result& r : results_) SDL_FreeSurface(r.surface);
}

void RasterWorker::Submit(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the newest size of a file matters (a window being dragged wants its final size).
    jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.path == job.path; }), jobs_.end());
    // A job for the same path that is already running has left the queue, so its result still
    // arrives too.
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

bool RasterWorker::InFlight(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_ == key) return true;
  return std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.key == key; });
}

std::vector<RasterWorker::Result> RasterWorker::TakeResults() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(results_, {});
}

void RasterWorker::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      // Set under the same lock as the pop, so InFlight sees no gap between queued and running.
      running_ = job.key;
    }
    SDL_Surface* s = job.svg ? RasteriseSvg(*job.svg, job.w, job.h) : nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_.clear();
      results_.push_back({job.key, s});
    }
    // Called with the mutex released, so the callback can call Submit or TakeResults without
    // deadlocking.
    if (finished_) finished_();
  }
}

}  // namespace ws
