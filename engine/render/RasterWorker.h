// A background thread that rasterises SVG files, so the window never stalls on a big one: a
// full-screen background takes ~20 ms at 540 x 960. While a crisp raster is being made the
// renderer shows a stand-in (an older raster of the same file, or a quick quarter-area one),
// and the finished raster arrives a frame or two later. Headless drawing stays synchronous,
// so pictures are exact on the first try.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;

namespace ws {

class RasterWorker {
 public:
  struct Job {
    std::string key;   // the cache key the result belongs to
    std::string path;  // jobs for the same file replace each other while queued
    std::shared_ptr<const std::string> svg;
    int w = 0, h = 0;
  };
  struct Result {
    std::string key;
    SDL_Surface* surface = nullptr;  // the receiver owns it; nullptr when rasterising failed
  };

  // `finished` runs on the worker thread after each job (the renderer wakes the loop with it).
  explicit RasterWorker(std::function<void()> finished);
  ~RasterWorker();  // waits for the job in progress; frees the results nobody took
  RasterWorker(const RasterWorker&) = delete;
  RasterWorker& operator=(const RasterWorker&) = delete;

  void Submit(Job job);
  bool InFlight(const std::string& key) const;
  std::vector<Result> TakeResults();

 private:
  void Run();
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::string running_;  // key of the job being rasterised
  std::vector<Result> results_;
  bool stop_ = false;
  std::function<void()> finished_;
  std::thread thread_;  // last: it starts after everything above exists
};

// Rasterises SVG text at w x h (keeping its aspect); nullptr on failure. Safe on any thread.
SDL_Surface* RasteriseSvg(const std::string& svg, int w, int h);

}  // namespace ws
