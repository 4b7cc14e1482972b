// The cross-promotion's clip player (screens/VideoPlayer.h).
#include "screens/VideoPlayer.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace ws {

void VideoPlayer::Play(const std::string& url) {
  if (url.empty()) return;
  ++plays_;
  playing_ = true;
  if (url == url_) {
    if (!frames_.empty() && !tick_) {
      Show();
      ScheduleNext();
    }
    return;  // loaded: resumed; or still downloading: starts when it arrives
  }
  Stop();
  frames_.clear();  // the old clip's sprites go; the renderer drops their textures
  current_ = 0;
  url_ = url;
  if (!fetcher_) fetcher_ = std::make_unique<MediaFetcher>(policy, limits, Engine::Current().Work());
  auto ticket = fetcher_->Request(url, MediaKind::Clip);
  Ref<VideoPlayer> self(this);
  ticket->onDone = [self, url](const MediaResult& result) {
    if (self) self->ClipArrived(url, result);
  };
}

void VideoPlayer::ClipArrived(const std::string& url, const MediaResult& result) {
  if (url != url_) return;  // another clip was asked for meanwhile
  if (!result.ok) {
    Log::Warning("promotion: the clip " + url + " could not be played: " + result.error + "; no video");
    return;
  }
  frames_.clear();
  for (const DecodedFrame& f : result.frames) {
    Sprite sprite = Sprites::FromPixels(f.width, f.height, f.rgba);
    if (sprite) frames_.push_back({std::move(sprite), std::max(10, f.delayMs) / 1000.0f});
  }
  current_ = 0;
  if (frames_.empty()) return;
  Show();
  if (playing_) ScheduleNext();
}

void VideoPlayer::Pause() {
  playing_ = false;
  Stop();
}

void VideoPlayer::SetScreen(Ref<Image> screen) {
  screen_ = screen;
  if (!frames_.empty()) Show();
}

void VideoPlayer::OnDestroy() {
  Stop();
  fetcher_.reset();  // aborts a running download and joins its worker
  SingletonDontDestroyMono::OnDestroy();
}

void VideoPlayer::ScheduleNext() {
  Stop();
  if (frames_.size() < 2) return;  // a still: nothing to advance
  Ref<VideoPlayer> self(this);
  // Real time: the clip keeps its pace while the game's time scale is changed or paused.
  tick_ = Tweens::Delay(
      frames_[current_].seconds,
      [self] {
        if (!self) return;
        self->tick_.reset();
        if (!self->playing_ || self->frames_.empty()) return;
        self->current_ = (self->current_ + 1) % static_cast<int>(self->frames_.size());
        self->Show();
        self->ScheduleNext();
      },
      Liveness());
  tick_->SetUpdate(true);
}

void VideoPlayer::Show() {
  if (!screen_ || frames_.empty()) return;
  Image& image = *screen_;
  if (image.sprite == frames_[current_].sprite) return;
  image.sprite = frames_[current_].sprite;
  image.SetColor(Color::White());  // the screen's placeholder tint goes with the first frame
  ++framesShown_;
  Engine::Current().MarkDirty();
}

void VideoPlayer::Stop() {
  if (tick_) tick_->Kill();
  tick_.reset();
}

}  // namespace ws
