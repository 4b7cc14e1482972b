// The cross-promotion's downloads and picture decoding (remote/PromotionFetch.h). libcurl and
// SDL_image are opened at run time: a run without a promotion address loads neither for this.
#include "remote/PromotionFetch.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/WorkQueue.h"
#include "engine/render/DrawingLibraries.h"
#include "remote/CurlLibrary.h"

namespace ws {
namespace {

// Turns an address into list text or decoded RGBA pictures on one worker thread. Run takes a job
// from the queue, has FetchBytes download it under the byte cap of its kind, and passes an icon or
// clip to its decoder. The decoders read the declared size from the raw bytes before decoding.
// Failures travel the same way as results, as a MediaResult with ok false and a reason. The mutex
// guards the job list and the queue pointer, whose null value tells the worker to stop.
MediaResult Failed(std::string why) {
  MediaResult r;
  r.error = std::move(why);
  return r;
}

// ---- picture headers ----

uint32_t Be16(const std::string& b, size_t i) {
  // The cast to uint8_t keeps bytes of 0x80 and above from sign-extending: 0x01 0x90 gives 400.
  // None of these readers checks the length, so callers must.
  return (static_cast<uint8_t>(b[i]) << 8) | static_cast<uint8_t>(b[i + 1]);
}
uint32_t Be32(const std::string& b, size_t i) { return (Be16(b, i) << 16) | Be16(b, i + 2); }
uint32_t Le16(const std::string& b, size_t i) {
  return static_cast<uint8_t>(b[i]) | (static_cast<uint8_t>(b[i + 1]) << 8);
}
uint32_t Le24(const std::string& b, size_t i) { return Le16(b, i) | (static_cast<uint8_t>(b[i + 2]) << 16); }

std::optional<std::pair<int, int>> JpegSize(const std::string& b) {
  size_t i = 2;
  while (i + 4 <= b.size()) {
    if (static_cast<uint8_t>(b[i]) != 0xFF) return std::nullopt;
    const uint8_t marker = static_cast<uint8_t>(b[i + 1]);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    // The length counts its own two bytes but not the marker, so a segment at 2 with length 16
    // puts the next marker at 2 + 2 + 16 = 20.
    const uint32_t length = Be16(b, i + 2);
    // C0 to CF are frame headers, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // conditioning), which hold no picture size.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Marker 2, length 2, precision 1, height 2 and width 2 bytes make 9. Height is stored
      // before width, hence the swapped offsets in the pair.
      if (i + 9 > b.size()) return std::nullopt;
      return std::pair<int, int>(static_cast<int>(Be16(b, i + 7)), static_cast<int>(Be16(b, i + 5)));
    }
    if (length < 2) return std::nullopt;
    i += 2 + length;
  }
  return std::nullopt;
}

std::optional<std::pair<int, int>> WebpSize(const std::string& b) {
  // 30 bytes cover the furthest read of all three layouts below, which ends at index 29.
  if (b.size() < 30) return std::nullopt;
  const std::string chunk = b.substr(12, 4);
  // The extended header stores each side less one in 24 bits: 3F 01 00 is 319, so the side is 320.
  if (chunk == "VP8X") return std::pair<int, int>(static_cast<int>(Le24(b, 24)) + 1, static_cast<int>(Le24(b, 27)) + 1);
  if (chunk == "VP8L") {
    if (static_cast<uint8_t>(b[20]) != 0x2F) return std::nullopt;
    const uint32_t bits = static_cast<uint8_t>(b[21]) | (static_cast<uint8_t>(b[22]) << 8) |
                          (static_cast<uint8_t>(b[23]) << 16) |
                          (static_cast<uint32_t>(static_cast<uint8_t>(b[24])) << 24);
    // Two 14-bit fields, each stored less one, are packed from the low bit up, so a side is at
    // most 16384.
    return std::pair<int, int>(static_cast<int>(bits & 0x3FFF) + 1, static_cast<int>((bits >> 14) & 0x3FFF) + 1);
  }
  if (chunk == "VP8 ") {
    if (static_cast<uint8_t>(b[23]) != 0x9D || static_cast<uint8_t>(b[24]) != 0x01 ||
        static_cast<uint8_t>(b[25]) != 0x2A)
      return std::nullopt;
    // Only the low 14 bits are the size; the top two are a scaling hint and would inflate the
    // number if kept.
    return std::pair<int, int>(static_cast<int>(Le16(b, 26) & 0x3FFF), static_cast<int>(Le16(b, 28) & 0x3FFF));
  }
  return std::nullopt;
}

// Checks the header's size against the cap; the error names the size.
std::optional<std::string> SizeRefusal(const std::string& bytes, int maxSide, std::pair<int, int>* size) {
  auto header = ImageHeaderSize(bytes);
  if (!header) return "the picture is not a PNG, GIF, JPEG or WebP file";
  const auto [w, h] = *header;
  if (w <= 0 || h <= 0) return "the picture has no size";
  if (w > maxSide || h > maxSide)
    return "the picture is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
           std::to_string(maxSide) + " on a side; not decoded";
  int largestImage = 0;
  if (bytes.compare(0, 3, "GIF") == 0 && GifFrameCount(bytes, &largestImage) && largestImage > maxSide)
    return "the picture holds an image " + std::to_string(largestImage) + " pixels on a side, more than " +
           std::to_string(maxSide) + "; not decoded";
  *size = *header;
  return std::nullopt;
}

// The surface as RGBA bytes, rows from the top; false when SDL cannot convert it.
bool CopyRgba(SDL_Surface* surface, DecodedFrame& out) {
  // RGBA32 means the byte order R, G, B, A in memory whatever the machine's endianness.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return false;
  out.width = rgba->w;
  out.height = rgba->h;
  out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  // Rows are copied one by one because SDL may pad them: pitch can exceed width x 4, while the
  // output is tightly packed.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(out.rgba.data() + static_cast<size_t>(y) * rgba->w * 4,
                static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return true;
}

}  // namespace

// ---- addresses ----

PromotionUrlPolicy PromotionUrlPolicy::ForListUrl(const std::string& listUrl) {
  PromotionUrlPolicy p;
  p.allowHttp = StartsWithNoCase(listUrl, "http://");
  return p;
}

std::string PromotionUrlPolicy::SchemeOf(const std::string& url) const {
  // Reading as unsigned char lets bytes of 0x80 and above through; as signed values they would
  // fall below 0x20 and be refused.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F || c == ' ') return {};  // no control characters or spaces in an address
  if (StartsWithNoCase(url, "https://") && url.size() > 8) return "https";
  if (allowHttp && StartsWithNoCase(url, "http://") && url.size() > 7) return "http";
  return {};
}

std::optional<std::string> PromotionUrlPolicy::Refusal(const std::string& url) const {
  // Defined through SchemeOf so the two cannot disagree; FetchBytes relies on a reason being
  // present whenever the scheme is empty.
  if (!SchemeOf(url).empty()) return std::nullopt;
  return allowHttp ? "is not an http:// or https:// address" : "is not an https:// address";
}

// ---- pictures ----

std::optional<std::pair<int, int>> ImageHeaderSize(const std::string& b) {
  if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && b.compare(12, 4, "IHDR") == 0) {
    const uint32_t w = Be32(b, 16), h = Be32(b, 20);
    // Values past the int range would turn negative in the cast, so they are clamped to the
    // largest int, which still exceeds a sane pixel cap.
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::pair<int, int>(0x7FFFFFFF, 0x7FFFFFFF);
    return std::pair<int, int>(static_cast<int>(w), static_cast<int>(h));
  }
  if (b.size() >= 10 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0))
    return std::pair<int, int>(static_cast<int>(Le16(b, 6)), static_cast<int>(Le16(b, 8)));
  if (b.size() >= 4 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8) return JpegSize(b);
  if (b.size() >= 16 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0) return WebpSize(b);
  return std::nullopt;
}

// Walks the blocks after the 13-byte header and screen descriptor. A file that ends without a
// trailer still returns a count; a bad signature or an unknown block byte returns nothing. With a
// bad signature largestSide is left unwritten.
std::optional<int> GifFrameCount(const std::string& b, int* largestSide) {
  if (b.size() < 13 || (b.compare(0, 6, "GIF87a") != 0 && b.compare(0, 6, "GIF89a") != 0)) return std::nullopt;
  // Colour table bytes: the top bit says a table follows, the low three give its size. 0xF7 gives
  // 3 x 256 = 768, and a clear top bit gives 0.
  auto table = [](uint8_t packed) -> size_t { return (packed & 0x80) ? 3u * (1u << ((packed & 7) + 1)) : 0; };
  size_t i = 13 + table(static_cast<uint8_t>(b[10]));
  // Skips a run of sub-blocks (a size byte, that many bytes; a size of 0 ends it).
  auto skipBlocks = [&b](size_t& at) {
    // A block whose size runs past the end leaves `at` beyond the data; the loop then stops and
    // false tells the caller the file was cut short.
    while (at < b.size()) {
      const uint8_t n = static_cast<uint8_t>(b[at]);
      at += 1 + n;
      if (n == 0) return true;
    }
    return false;
  };
  int frames = 0, largest = 0;
  auto done = [&](std::optional<int> result) {
    if (largestSide) *largestSide = largest;
    return result;
  };
  while (i < b.size()) {
    const uint8_t kind = static_cast<uint8_t>(b[i]);
    if (kind == 0x3B) return done(frames);  // trailer
    if (kind == 0x21) {                     // extension: its label, then sub-blocks
      i += 2;
      if (!skipBlocks(i)) return done(frames);  // cut short: what was complete counts
    } else if (kind == 0x2C) {                  // image: descriptor, optional colour table, code size, data
      // The descriptor takes 10 bytes and its last one holds the colour table flags, so all must
      // be present before the reads below.
      if (i + 10 > b.size()) return done(frames);
      largest = std::max({largest, static_cast<int>(Le16(b, i + 5)), static_cast<int>(Le16(b, i + 7))});
      i += 10 + table(static_cast<uint8_t>(b[i + 9]));
      i += 1;  // the LZW minimum code size
      // An image whose data runs out is still counted, hence the + 1.
      if (!skipBlocks(i)) return done(frames + 1);
      ++frames;
    } else {
      return done(std::nullopt);
    }
  }
  return done(frames);
}

MediaResult DecodeIcon(const std::string& bytes, const PromotionLimits& limits) {
  std::pair<int, int> size;
  if (auto why = SizeRefusal(bytes, limits.maxImageSide, &size)) return Failed(*why);
  // SDL reads straight from `bytes` without copying, so the string must stay alive and unchanged
  // until loading ends.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 hands the stream to the loader, which closes it on success and failure alike; closing it
  // here too would free it twice.
  SDL_Surface* surface = rw ? Img().loadRw(rw, 1) : nullptr;
  if (!surface) return Failed(std::string("the picture could not be decoded: ") + SDL_GetError());
  MediaResult r;
  DecodedFrame frame;
  // The decoder's own size must agree with the header that was checked.
  if (surface->w > limits.maxImageSide || surface->h > limits.maxImageSide || !CopyRgba(surface, frame)) {
    SDL_FreeSurface(surface);
    return Failed("the picture could not be converted to RGBA");
  }
  SDL_FreeSurface(surface);
  r.frames.push_back(std::move(frame));
  r.ok = true;
  return r;
}

MediaResult DecodeClip(const std::string& bytes, const PromotionLimits& limits) {
  std::pair<int, int> size;
  if (auto why = SizeRefusal(bytes, limits.maxImageSide, &size)) return Failed(*why);
  int frames = 1;
  if (bytes.compare(0, 3, "GIF") == 0) {
    auto counted = GifFrameCount(bytes);
    if (!counted || *counted == 0) return Failed("the clip is not a well-formed GIF");
    frames = *counted;
  }
  // Both sides already passed the cap, so the product stays small. With the default limits a 1024
  // x 1024 frame takes 4 MiB: 12 frames reach exactly 48 MiB and pass, 13 are refused.
  const size_t decoded = static_cast<size_t>(size.first) * size.second * 4 * frames;
  if (frames > limits.maxClipFrames || decoded > limits.maxClipDecodedBytes)
    return Failed("the clip has " + std::to_string(frames) + " frames of " + std::to_string(size.first) + " x " +
                  std::to_string(size.second) + " (" + std::to_string(decoded / 1024) + " KiB decoded), more than " +
                  std::to_string(limits.maxClipFrames) + " frames or " +
                  std::to_string(limits.maxClipDecodedBytes / 1024) + " KiB; not decoded");
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  IMG_Animation* anim = rw ? Img().loadAnimationRw(rw, 1) : nullptr;
  if (!anim) return Failed(std::string("the clip could not be decoded: ") + SDL_GetError());
  MediaResult r;
  // The decoder's own count is held to the cap again, as it need not equal the count made from the
  // blocks.
  r.ok = anim->count > 0 && anim->count <= limits.maxClipFrames;
  for (int i = 0; r.ok && i < anim->count; ++i) {
    DecodedFrame f;
    if (!anim->frames[i] || anim->frames[i]->w > limits.maxImageSide || anim->frames[i]->h > limits.maxImageSide ||
        !CopyRgba(anim->frames[i], f)) {
      r.ok = false;
      break;
    }
    // A delay of 10 ms or less is "as fast as possible" in GIF practice; players show it at 100 ms.
    f.delayMs = anim->delays && anim->delays[i] > 10 ? anim->delays[i] : 100;
    r.frames.push_back(std::move(f));
  }
  // CopyRgba has copied the pixels, so the animation can go; a failed frame also breaks out to
  // here, so it is freed on both paths.
  Img().freeAnimation(anim);
  if (!r.ok) return Failed("the clip's frames could not be converted to RGBA");
  return r;
}

// ---- transfers ----

MediaResult FetchBytes(const std::string& url, size_t maxBytes, const PromotionUrlPolicy& policy,
                       const PromotionLimits& limits, const std::atomic<bool>* cancel) {
  // Checked before Curl(), so a refused address does not cause libcurl to be loaded.
  const std::string scheme = policy.SchemeOf(url);
  if (scheme.empty()) return Failed("the address " + *policy.Refusal(url) + "; not downloaded");
  const CurlApi& api = Curl();
  if (!api.error.empty()) return Failed(api.error + "; not downloaded");
  CURL* curl = api.easyInit();
  if (!curl) return Failed("libcurl could not start a transfer; not downloaded");
  CurlBody body;
  body.limit = maxBytes;
  char errorText[CURL_ERROR_SIZE] = {0};
  api.setopt(curl, CURLOPT_URL, url.c_str());
  // The one scheme of this address also binds its redirects, so an https download cannot be sent
  // on to http, nor an http one to https.
  api.setopt(curl, CURLOPT_PROTOCOLS_STR, scheme.c_str());
  api.setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
  api.setopt(curl, CURLOPT_HTTPGET, 1L);
  // Stops early when the server announces a larger length; CurlAppendBody enforces the cap when it
  // announces none.
  api.setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  api.setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  api.setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  api.setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  api.setopt(curl, CURLOPT_MAXREDIRS, 3L);
  api.setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  api.setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  // Transfers run on a worker thread, where libcurl's signal-based time-outs would be unsafe.
  api.setopt(curl, CURLOPT_NOSIGNAL, 1L);
  api.setopt(curl, CURLOPT_WRITEFUNCTION, &CurlAppendBody);
  api.setopt(curl, CURLOPT_WRITEDATA, &body);
  // Progress reporting is off by default, and without it libcurl would not call CurlCancelled.
  api.setopt(curl, CURLOPT_NOPROGRESS, 0L);
  api.setopt(curl, CURLOPT_XFERINFOFUNCTION, &CurlCancelled);
  api.setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
  api.setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  const CURLcode code = api.perform(curl);
  long status = 0;
  api.getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  api.cleanup(curl);
  // Tested before the general error, because the cap's abort arrives as a plain write error that
  // would not mention the size.
  if (body.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
    return Failed("the download is larger than " + std::to_string(maxBytes) + " bytes; transfer aborted");
  if (code != CURLE_OK) return Failed(errorText[0] ? errorText : api.strerror(code));
  // libcurl reports CURLE_OK for an HTTP error page too, so without this check a 404 page would
  // pass as the body.
  if (status >= 400) return Failed("HTTP error " + std::to_string(status));
  MediaResult r;
  r.ok = true;
  r.body = std::move(body.text);
  return r;
}

// ---- the worker ----

MediaFetcher::MediaFetcher(PromotionUrlPolicy policy, PromotionLimits limits, WorkQueue& queue)
    : policy_(policy), limits_(limits), queue_(&queue) {}

// Clearing the queue under the lock means the worker has either posted already or will see null
// and post nothing. The flag then aborts a running transfer, and the join comes last so the worker
// cannot outlive the members it uses.
MediaFetcher::~MediaFetcher() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_ = nullptr;
    // Tickets of jobs still waiting are dropped with them: they do not turn done and their
    // callbacks do not run.
    jobs_.clear();
  }
  cancel_ = true;
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::shared_ptr<MediaTicket> MediaFetcher::Request(const std::string& url, MediaKind kind) {
  auto ticket = std::make_shared<MediaTicket>();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back({url, kind, ticket});
  }
  // worker_ is touched without the lock, so requests must come from one thread. The job is queued
  // first, so a worker that starts late finds it without needing the notification.
  if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  wake_.notify_one();
  return ticket;
}

void MediaFetcher::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return !jobs_.empty() || !queue_; });
      // Stopping is tested before taking a job, so it wins over any work left.
      if (!queue_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    const size_t cap = job.kind == MediaKind::Text   ? limits_.maxListBytes
                       : job.kind == MediaKind::Icon ? limits_.maxIconBytes
                                                     : limits_.maxClipBytes;
    // Runs without the lock, so a slow server does not block Request on the main thread.
    MediaResult result = FetchBytes(job.url, cap, policy_, limits_, &cancel_);
    if (result.ok && job.kind != MediaKind::Text) {
      result = job.kind == MediaKind::Icon ? DecodeIcon(result.body, limits_) : DecodeClip(result.body, limits_);
    }
    // Held across Post, so the destructor cannot clear the queue between the check and its use.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!queue_) return;
    // The step owns the ticket and result and does not refer to the fetcher, so it can still run
    // after the fetcher is gone.
    queue_->Post([ticket = job.ticket, result = std::move(result)]() mutable {
      ticket->result = std::move(result);
      // Set before the callback so Done() is already true inside it. It is set for failures as
      // well, so callers must look at ok.
      ticket->done = true;
      if (auto done = std::move(ticket->onDone)) done(ticket->result);
    });
  }
}

}  // namespace ws
