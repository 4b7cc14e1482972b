// Downloads for the cross-promotion: the list of promoted apps, their icons and their clips.
// Every address in the list is outside input, so each download is fenced:
//
//   - the scheme: https only; plain http as well only when the configured list address is itself
//     http (a loopback test or a developer's server), for the request and every redirect alike.
//     file:, javascript:, ftp: and the rest are never requested;
//   - a connect and a total time-out, and a size cap per kind (list, icon, clip) that aborts the
//     transfer as it passes the cap, so an oversized answer is never held whole;
//   - pictures: the width and height read from the file's header before anything is decoded, and
//     for a clip also the number of frames, so a small file that would decode to gigabytes (a
//     64000 x 64000 PNG, a GIF of a thousand tiny frames) is refused unread.
//
// One worker thread per fetcher takes the requests in order (the list first, then the icons as
// they are asked for), decodes pictures there too, and hands each result to the main thread
// through the engine's work queue. Dropping the fetcher aborts a running transfer within about
// a second and joins the worker; nothing is posted after that.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ws {

class WorkQueue;

// The size and time limits of the downloads. The defaults are generous for what the list holds:
// the sample list is ~1 KB, its icons ~3 KB and its clips ~40 KB.
struct PromotionLimits {
  size_t maxListBytes = 256 * 1024;
  size_t maxIconBytes = 512 * 1024;
  size_t maxClipBytes = 4 * 1024 * 1024;
  int maxImageSide = 1024;                         // pixels, each of width and height
  int maxClipFrames = 300;                         // 10 s at 30 frames a second
  size_t maxClipDecodedBytes = 48u * 1024 * 1024;  // width x height x 4 x frames
  size_t maxEntries = 32;                          // entries of the list kept; the rest dropped
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 15000;
};

// Which schemes a downloaded address may use, decided once from the configured list address.
struct PromotionUrlPolicy {
  bool allowHttp = false;  // true only when the list itself is served over http

  static PromotionUrlPolicy ForListUrl(const std::string& listUrl);
  // "https" or "http" when `url` may be requested under this policy, else empty.
  std::string SchemeOf(const std::string& url) const;
  // Why `url` is not requested ("... is not an https:// address"), or nothing when it may be.
  std::optional<std::string> Refusal(const std::string& url) const;
};

// One picture of a download, as RGBA bytes (rows from the top) with how long it shows.
struct DecodedFrame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  int delayMs = 0;  // clips only: how long this frame stays up
};

enum class MediaKind { Text, Icon, Clip };

struct MediaResult {
  bool ok = false;
  std::string error;                 // why not, in words for a log line
  std::string body;                  // MediaKind::Text
  std::vector<DecodedFrame> frames;  // Icon: one; Clip: every frame in order
};

// Width and height from a PNG, GIF, JPEG or WebP header, or nothing for anything else (or a
// header cut short).
std::optional<std::pair<int, int>> ImageHeaderSize(const std::string& bytes);
// The number of images in a GIF, counted from its block structure without decoding any; nothing
// when the file is not a well-formed GIF. `largestSide` (optional) receives the largest width or
// height any image declares: the decoder makes a picture of each image's own size before placing
// it, so a 10 x 10 GIF may hold a 65535 x 65535 image.
std::optional<int> GifFrameCount(const std::string& bytes, int* largestSide = nullptr);
// Decodes on the calling thread, with the limits' caps; any thread.
MediaResult DecodeIcon(const std::string& bytes, const PromotionLimits& limits);
MediaResult DecodeClip(const std::string& bytes, const PromotionLimits& limits);
// Blocking GET of `url` (any thread) within `maxBytes`, the time-outs and the policy's schemes.
MediaResult FetchBytes(const std::string& url, size_t maxBytes, const PromotionUrlPolicy& policy,
                       const PromotionLimits& limits, const std::atomic<bool>* cancel);

// The answer to one request, delivered by the work-queue step of a later frame: `onDone` (set by
// the requester right after Request; main thread) runs then, and Done() turns true. A callback
// rather than a routine polling Done(): a poll asks for every frame while a slow server takes its
// 15 s, and the work queue's post wakes an idle window by itself.
struct MediaTicket {
  bool done = false;
  MediaResult result;
  std::function<void(const MediaResult&)> onDone;
  bool Done() const { return done; }
  const MediaResult& Result() const { return result; }
};

class MediaFetcher {
 public:
  // `queue` must outlive the fetcher, or the fetcher must be dropped first (both hold for a
  // component that owns it).
  MediaFetcher(PromotionUrlPolicy policy, PromotionLimits limits, WorkQueue& queue);
  ~MediaFetcher();
  MediaFetcher(const MediaFetcher&) = delete;
  MediaFetcher& operator=(const MediaFetcher&) = delete;

  // Main thread. Queues the download (and decoding) of `url`; the ticket turns done in a later
  // frame, also for an address the policy refuses (with its error).
  std::shared_ptr<MediaTicket> Request(const std::string& url, MediaKind kind);
  const PromotionUrlPolicy& Policy() const { return policy_; }
  const PromotionLimits& Limits() const { return limits_; }

 private:
  struct Job {
    std::string url;
    MediaKind kind;
    std::shared_ptr<MediaTicket> ticket;
  };
  void Run();

  PromotionUrlPolicy policy_;
  PromotionLimits limits_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  WorkQueue* queue_ = nullptr;  // null once stopping
  std::atomic<bool> cancel_{false};
  std::thread worker_;  // started on the first request
};

}  // namespace ws
