// The audio service over SDL_mixer, its silent stand-in, and the device opened on a worker.
#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/Log.h"

namespace ws {

class Audio::Backend {
 public:
  virtual ~Backend() = default;
  virtual bool Silent() const = 0;
  virtual Voice Play(const AudioClipPtr& clip, float volume, bool loop) = 0;
  virtual bool IsPlaying(Voice v) const = 0;
  virtual void Stop(Voice v) = 0;
  virtual void SetVolume(Voice v, float volume) = 0;
  virtual void StopAll() = 0;
  virtual void SetPaused(bool paused) = 0;
  virtual void SetMaster(float volume) = 0;
  virtual double Length(const AudioClipPtr& clip) = 0;
};

namespace {

Audio* gCurrent = nullptr;
// Mix_Quit is not counted: only the last open backend may call it. A backend may be made on
// a worker thread.
std::atomic<int> gMixerUsers{0};
// The channel of a loop asked for while the device opened: valid, and beyond any mixer channel.
constexpr int kLateChannel = INT_MAX;

float Unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// Every call works and nothing is heard.
class SilentBackend : public Audio::Backend {
 public:
  bool Silent() const override { return true; }
  Voice Play(const AudioClipPtr&, float, bool) override { return {}; }
  bool IsPlaying(Voice) const override { return false; }
  void Stop(Voice) override {}
  void SetVolume(Voice, float) override {}
  void StopAll() override {}
  void SetPaused(bool) override {}
  void SetMaster(float) override {}
  double Length(const AudioClipPtr& clip) override { return clip ? clip->LengthSeconds() : 0; }
};

class MixerBackend : public Audio::Backend {
 public:
  // Opens the device; on failure Ok() is false and everything opened is closed again.
  explicit MixerBackend(const AudioOptions& o) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error_ = SDL_GetError();
      return;
    }
    sdlAudio_ = true;
    gMixerUsers++;
    Mix_Init(MIX_INIT_OGG);  // only needed for OGG files; WAV and samples work without it
    if (Mix_OpenAudio(o.frequency, MIX_DEFAULT_FORMAT, std::clamp(o.channels, 1, 2), std::max(256, o.bufferSamples)) != 0) {
      error_ = Mix_GetError();
      return;
    }
    open_ = true;
    int voices = Mix_AllocateChannels(std::max(1, o.voices));
    owners_.assign(static_cast<size_t>(voices), 0);
    volumes_.assign(static_cast<size_t>(voices), 1.0f);
    Mix_QuerySpec(&freq_, &format_, &channels_);
  }

  ~MixerBackend() override {
    if (open_) {
      Mix_HaltChannel(-1);
      for (auto& [id, e] : chunks_)
        if (e.chunk) Mix_FreeChunk(e.chunk);
      chunks_.clear();
      Mix_CloseAudio();
    }
    if (sdlAudio_) {
      if (--gMixerUsers == 0) Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }

  bool Ok() const { return open_; }
  const std::string& Error() const { return error_; }
  bool Silent() const override { return false; }

  Voice Play(const AudioClipPtr& clip, float volume, bool loop) override {
    if (!clip) return {};
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return {};
    int loops = loop ? -1 : 0;
    int ch = Mix_PlayChannel(-1, chunk, loops);
    if (ch < 0) {  // every voice busy: take the oldest
      int oldest = Mix_GroupOldest(-1);
      if (oldest >= 0) {
        Mix_HaltChannel(oldest);
        ch = Mix_PlayChannel(oldest, chunk, loops);
      }
    }
    if (ch < 0 || ch >= static_cast<int>(owners_.size())) return {};
    Voice v{ch, ++serial_};
    owners_[ch] = v.serial;
    volumes_[ch] = Unit(volume);
    ApplyVolume(ch);
    if (paused_) Mix_Pause(ch);
    if (++plays_ % 64 == 0) Sweep();
    return v;
  }

  bool Owns(Voice v) const {
    return v.channel >= 0 && v.channel < static_cast<int>(owners_.size()) && owners_[v.channel] == v.serial;
  }
  bool IsPlaying(Voice v) const override { return Owns(v) && Mix_Playing(v.channel); }
  void Stop(Voice v) override {
    if (Owns(v)) Mix_HaltChannel(v.channel);
  }
  void SetVolume(Voice v, float volume) override {
    if (!Owns(v)) return;
    volumes_[v.channel] = Unit(volume);
    ApplyVolume(v.channel);
  }
  void StopAll() override { Mix_HaltChannel(-1); }
  void SetPaused(bool paused) override {
    paused_ = paused;
    if (paused) Mix_Pause(-1);
    else Mix_Resume(-1);
  }
  void SetMaster(float volume) override {
    master_ = Unit(volume);
    for (int ch = 0; ch < static_cast<int>(owners_.size()); ++ch) ApplyVolume(ch);
  }
  double Length(const AudioClipPtr& clip) override {
    Mix_Chunk* chunk = clip ? ChunkFor(clip) : nullptr;
    if (!chunk) return clip ? clip->LengthSeconds() : 0;
    int frameBytes = SDL_AUDIO_BITSIZE(format_) / 8 * channels_;
    return frameBytes > 0 && freq_ > 0 ? static_cast<double>(chunk->alen) / frameBytes / freq_ : 0;
  }

 private:
  struct Entry {
    std::weak_ptr<const AudioClip> clip;
    Mix_Chunk* chunk = nullptr;
    std::vector<Uint8> pcm;  // owned samples behind a chunk made from memory
  };

  void ApplyVolume(int ch) { Mix_Volume(ch, static_cast<int>(std::lround(volumes_[ch] * master_ * MIX_MAX_VOLUME))); }

  Mix_Chunk* ChunkFor(const AudioClipPtr& clip) {
    auto it = chunks_.find(clip->Id());
    if (it != chunks_.end()) return it->second.chunk;
    Entry& e = chunks_[clip->Id()];
    e.clip = clip;
    if (clip->Empty()) return nullptr;
    if (clip->IsFile()) {
      const std::string& bytes = clip->FileBytes();
      e.chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
      if (!e.chunk) Log::Error("audio clip " + clip->Name() + ": cannot decode (" + Mix_GetError() + "); it will play silence");
      return e.chunk;
    }
    e.chunk = FromSamples(*clip, e.pcm);
    if (!e.chunk) Log::Error("audio clip " + clip->Name() + ": cannot convert its samples (" + SDL_GetError() + ")");
    return e.chunk;
  }

  // Converts float samples to the device's format, rate and channel count.
  Mix_Chunk* FromSamples(const AudioClip& clip, std::vector<Uint8>& pcm) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(clip.Channels()), clip.SampleRate(), format_,
                          static_cast<Uint8>(channels_), freq_) < 0)
      return nullptr;
    size_t bytes = clip.Samples().size() * sizeof(float);
    pcm.resize(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(pcm.data(), clip.Samples().data(), bytes);
    cvt.buf = pcm.data();
    cvt.len = static_cast<int>(bytes);
    size_t outBytes = bytes;
    if (cvt.needed) {
      if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
      outBytes = static_cast<size_t>(cvt.len_cvt);
    }
    pcm.resize(outBytes);
    return Mix_QuickLoad_RAW(pcm.data(), static_cast<Uint32>(outBytes));
  }

  // Frees converted copies of clips nobody holds any more, once no voice still plays them.
  void Sweep() {
    for (auto it = chunks_.begin(); it != chunks_.end();) {
      Entry& e = it->second;
      bool inUse = false;
      for (int ch = 0; ch < static_cast<int>(owners_.size()) && e.chunk; ++ch)
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == e.chunk) inUse = true;
      if (e.clip.expired() && !inUse) {
        if (e.chunk) Mix_FreeChunk(e.chunk);
        it = chunks_.erase(it);
      } else {
        ++it;
      }
    }
  }

  bool sdlAudio_ = false, open_ = false, paused_ = false;
  std::string error_;
  int freq_ = 44100, channels_ = 2;
  Uint16 format_ = AUDIO_S16SYS;
  float master_ = 1;
  uint64_t serial_ = 0;
  long long plays_ = 0;
  std::vector<uint64_t> owners_;  // serial of the voice each channel plays
  std::vector<float> volumes_;
  std::unordered_map<uint64_t, Entry> chunks_;
};

}  // namespace

Audio::Audio(AudioOptions options) : options_(options) {
  previous_ = gCurrent;
  gCurrent = this;
  if (options_.openLater) {
    opening_ = true;
    backend_ = std::make_unique<SilentBackend>();  // answers while the device opens
    return;
  }
  auto mixer = std::make_unique<MixerBackend>(options_);
  if (mixer->Ok()) {
    backend_ = std::move(mixer);
  } else {
    Log::Warning("audio: cannot open the sound device (" + mixer->Error() + "); continuing without sound");
    mixer.reset();
    backend_ = std::make_unique<SilentBackend>();
  }
}

Audio::~Audio() {
  // A worker still waiting on SDL holds the exit for at most that wait (~100 ms without a device).
  JoinWorker();
  result_.reset();
  if (gCurrent == this) gCurrent = previous_;
}

void Audio::StartOpening(std::function<void()> opened) {
  if (!opening_ || worker_ || opened_) return;
  onOpened_ = std::move(opened);
  worker_ = SDL_CreateThread(&Audio::OpenOnWorker, "audio-open", this);
  if (!worker_) {  // no thread: open here rather than never
    Log::Warning(std::string("audio: no thread to open the sound device on (") + SDL_GetError() + "); opening it now");
    OpenOnWorker(this);
    Adopt();
  }
}

int Audio::OpenOnWorker(void* self) {
  auto* audio = static_cast<Audio*>(self);
  auto mixer = std::make_unique<MixerBackend>(audio->options_);
  if (mixer->Ok()) {
    audio->result_ = std::move(mixer);
  } else {
    audio->error_ = mixer->Error();
    mixer.reset();  // closes what it opened, still on this thread
  }
  audio->opened_.store(true, std::memory_order_release);
  if (audio->onOpened_) audio->onOpened_();
  return 0;
}

void Audio::JoinWorker() {
  if (!worker_) return;
  SDL_WaitThread(worker_, nullptr);
  worker_ = nullptr;
}

void Audio::Update() {
  if (opening_ && opened_.load(std::memory_order_acquire)) Adopt();
}

void Audio::FinishOpening() {
  if (!opening_ || !worker_) return;
  JoinWorker();
  Adopt();
}

// The worker is done: its device (or silence) replaces the stand-in, and what was asked for
// meanwhile is carried over.
void Audio::Adopt() {
  JoinWorker();
  opening_ = false;
  if (!result_) {
    Log::Warning("audio: cannot open the sound device (" + error_ + "); continuing without sound");
    lateLoops_.clear();
    return;
  }
  backend_ = std::move(result_);
  backend_->SetMaster(master_);
  backend_->SetPaused(paused_);
  for (const LateLoop& loop : lateLoops_) {
    Voice v = backend_->Play(loop.clip, loop.volume, true);
    if (v.Valid()) lateVoices_[loop.id] = v;
  }
  lateLoops_.clear();
}

// A late loop's handle -> the voice it became (invalid while still waiting, or if it never started).
Voice Audio::Resolve(Voice v) const {
  if (v.channel != kLateChannel) return v;
  auto it = lateVoices_.find(v.serial);
  return it == lateVoices_.end() ? Voice{} : it->second;
}

Audio* Audio::Current() { return gCurrent; }

bool Audio::IsSilent() const { return !opening_ && backend_->Silent(); }

Voice Audio::Play(const AudioClipPtr& clip, float volume, bool loop) {
  Update();
  if (!opening_) return backend_->Play(clip, volume, loop);
  if (!loop || !clip || clip->Empty()) return {};
  lateLoops_.push_back({++lateIds_, clip, Unit(volume)});
  return {kLateChannel, lateIds_};
}

bool Audio::IsPlaying(Voice v) const {
  if (opening_ && v.channel == kLateChannel)
    return std::any_of(lateLoops_.begin(), lateLoops_.end(), [&](const LateLoop& l) { return l.id == v.serial; });
  return backend_->IsPlaying(Resolve(v));
}

void Audio::Stop(Voice v) {
  Update();
  if (v.channel == kLateChannel) {
    std::erase_if(lateLoops_, [&](const LateLoop& l) { return l.id == v.serial; });
    backend_->Stop(Resolve(v));
    lateVoices_.erase(v.serial);
    return;
  }
  backend_->Stop(v);
}

void Audio::SetVolume(Voice v, float volume) {
  Update();
  for (LateLoop& l : lateLoops_)
    if (v.channel == kLateChannel && l.id == v.serial) l.volume = Unit(volume);
  backend_->SetVolume(Resolve(v), volume);
}

void Audio::StopAll() {
  Update();
  lateLoops_.clear();
  lateVoices_.clear();
  backend_->StopAll();
}

void Audio::PauseAll() {
  Update();
  paused_ = true;
  backend_->SetPaused(true);
}

void Audio::ResumeAll() {
  Update();
  paused_ = false;
  backend_->SetPaused(false);
}

bool Audio::Paused() const { return paused_; }

void Audio::SetMasterVolume(float volume) {
  Update();
  master_ = Unit(volume);
  backend_->SetMaster(master_);
}

float Audio::MasterVolume() const { return master_; }

double Audio::LengthSeconds(const AudioClipPtr& clip) {
  Update();
  return backend_->Length(clip);
}

}  // namespace ws
