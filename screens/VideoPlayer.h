// The clip player of the cross-promotion: plays a short animated picture (a GIF, decoded by
// SDL_image's animation loader) from an address onto an image on a screen, and pauses it.
// There is one, persistent, reached through Instance(); a caller always tests that it exists
// (`if (VideoPlayer* v = VideoPlayer::Instance())`), since a run without promotion has none.
//
// Costs: a clip is downloaded and decoded once, on the fetcher's worker, and kept as one sprite
// per frame (the renderer makes each frame's texture the first time it is shown), so a 240 x 135
// clip of 36 frames holds ~4.7 MB of pixels and as much again in textures. Only the clip last
// asked for is kept; playing another address frees the old one.
//
// Frames: while playing, one timed wait per frame of the clip (its own delays, 100 ms for a GIF
// frame of 10 ms or less) changes the screen's sprite and asks for a frame; nothing else asks
// for frames, so between two clip frames the game sleeps, and a paused clip costs nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Tween.h"
#include "engine/ui/Graphics.h"
#include "foundation/Singleton.h"
#include "remote/PromotionFetch.h"

namespace ws {

class VideoPlayer : public SingletonDontDestroyMono<VideoPlayer> {
 public:
  // Which addresses it may download and how much; set when the player is made.
  PromotionUrlPolicy policy;
  PromotionLimits limits;

  // Plays `url` from its first frame, or resumes it where it was paused when it is the clip
  // already loaded. A clip still downloading starts when it arrives, unless paused by then.
  void Play(const std::string& url);
  // Stops at the frame shown; Play of the same address goes on from there.
  void Pause();
  // Where the frames are drawn (the focus panel's video image); the current frame shows at once.
  void SetScreen(Ref<Image> screen);

  bool IsPlaying() const { return playing_; }
  const std::string& Url() const { return url_; }
  bool HasClip() const { return !frames_.empty(); }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  int CurrentFrame() const { return current_; }
  // Clip frames put on the screen since the player was made (for tests and the benchmark).
  long long FramesShown() const { return framesShown_; }
  // How many times Play was called: who paused later can tell whether someone played since.
  long long Plays() const { return plays_; }

  void OnDestroy() override;

 private:
  struct Frame {
    Sprite sprite;
    float seconds = 0.1f;
  };
  void ClipArrived(const std::string& url, const MediaResult& result);
  void ScheduleNext();
  void Show();
  void Stop();

  std::unique_ptr<MediaFetcher> fetcher_;
  std::string url_;
  std::vector<Frame> frames_;
  Ref<Image> screen_;
  TweenPtr tick_;
  int current_ = 0;
  bool playing_ = false;
  long long framesShown_ = 0;
  long long plays_ = 0;
};

}  // namespace ws
