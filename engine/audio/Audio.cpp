// The audio service over SDL_mixer, its silent stand-in, and the device opened on a worker.
// SDL_mixer itself is opened (dlopen) with the device, not with the program: with its decoders,
// synthesisers and sound-server clients it is ~30 libraries, ~3.5 ms before `main` that the
// first frame, drawn before the device opens, does not need.
#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "engine/RuntimeLibrary.h"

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

// The SDL_mixer calls the backend makes. Mix_GetError is SDL_GetError under another name.
struct MixerApi {
  decltype(&Mix_Init) init = nullptr;
  decltype(&Mix_Quit) quit = nullptr;
  decltype(&Mix_OpenAudio) openAudio = nullptr;
  decltype(&Mix_CloseAudio) closeAudio = nullptr;
  decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
  decltype(&Mix_QuerySpec) querySpec = nullptr;
  decltype(&Mix_LoadWAV_RW) loadWav = nullptr;
  decltype(&Mix_QuickLoad_RAW) quickLoadRaw = nullptr;
  decltype(&Mix_FreeChunk) freeChunk = nullptr;
  decltype(&Mix_PlayChannel) playChannel = nullptr;
  decltype(&Mix_GroupOldest) groupOldest = nullptr;
  decltype(&Mix_HaltChannel) haltChannel = nullptr;
  decltype(&Mix_Pause) pause = nullptr;
  decltype(&Mix_Resume) resume = nullptr;
  decltype(&Mix_Playing) playing = nullptr;
  decltype(&Mix_Volume) volume = nullptr;
  decltype(&Mix_GetChunk) getChunk = nullptr;
};

struct LoadedMixer {
  MixerApi api;
  std::string error;  // why there is no mixer; empty when loaded
};

LoadedMixer LoadMixer() {
  LoadedMixer loaded;
  RuntimeLibrary lib = RuntimeLibrary::Open("libSDL2_mixer-2.0.so.0", "SDL_mixer");
  MixerApi& a = loaded.api;
  if (!lib.Resolve("Mix_Init", &a.init) || !lib.Resolve("Mix_Quit", &a.quit) ||
      !lib.Resolve("Mix_OpenAudio", &a.openAudio) || !lib.Resolve("Mix_CloseAudio", &a.closeAudio) ||
      !lib.Resolve("Mix_AllocateChannels", &a.allocateChannels) || !lib.Resolve("Mix_QuerySpec", &a.querySpec) ||
      !lib.Resolve("Mix_LoadWAV_RW", &a.loadWav) || !lib.Resolve("Mix_QuickLoad_RAW", &a.quickLoadRaw) ||
      !lib.Resolve("Mix_FreeChunk", &a.freeChunk) || !lib.Resolve("Mix_PlayChannel", &a.playChannel) ||
      !lib.Resolve("Mix_GroupOldest", &a.groupOldest) || !lib.Resolve("Mix_HaltChannel", &a.haltChannel) ||
      !lib.Resolve("Mix_Pause", &a.pause) || !lib.Resolve("Mix_Resume", &a.resume) ||
      !lib.Resolve("Mix_Playing", &a.playing) || !lib.Resolve("Mix_Volume", &a.volume) ||
      !lib.Resolve("Mix_GetChunk", &a.getChunk))
    loaded.error = lib.Error();
  return loaded;
}

// Loaded by the first device opened (on the audio worker in a window run), then kept.
const LoadedMixer& Mixer() {
  static const LoadedMixer loaded = LoadMixer();
  return loaded;
}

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
  explicit MixerBackend(const AudioOptions& o) : mix_(Mixer().api) {
    if (!Mixer().error.empty()) {
      error_ = Mixer().error;
      return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error_ = SDL_GetError();
      return;
    }
    sdlAudio_ = true;
    gMixerUsers++;
    mix_.init(MIX_INIT_OGG);  // only needed for OGG files; WAV and samples work without it
    if (mix_.openAudio(o.frequency, MIX_DEFAULT_FORMAT, std::clamp(o.channels, 1, 2), std::max(256, o.bufferSamples)) != 0) {
      error_ = SDL_GetError();
      return;
    }
    open_ = true;
    int voices = mix_.allocateChannels(std::max(1, o.voices));
    owners_.assign(static_cast<size_t>(voices), 0);
    volumes_.assign(static_cast<size_t>(voices), 1.0f);
    mix_.querySpec(&freq_, &format_, &channels_);
  }

  ~MixerBackend() override {
    if (open_) {
      mix_.haltChannel(-1);
      for (auto& [id, e] : chunks_)
        if (e.chunk) mix_.freeChunk(e.chunk);
      chunks_.clear();
      mix_.closeAudio();
    }
    if (sdlAudio_) {
      if (--gMixerUsers == 0) mix_.quit();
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
    int ch = mix_.playChannel(-1, chunk, loops);
    if (ch < 0) {  // every voice busy: take the oldest
      int oldest = mix_.groupOldest(-1);
      if (oldest >= 0) {
        mix_.haltChannel(oldest);
        ch = mix_.playChannel(oldest, chunk, loops);
      }
    }
    if (ch < 0 || ch >= static_cast<int>(owners_.size())) return {};
    Voice v{ch, ++serial_};
    owners_[ch] = v.serial;
    volumes_[ch] = Unit(volume);
    ApplyVolume(ch);
    if (paused_) mix_.pause(ch);
    if (++plays_ % 64 == 0) Sweep();
    return v;
  }

  bool Owns(Voice v) const {
    return v.channel >= 0 && v.channel < static_cast<int>(owners_.size()) && owners_[v.channel] == v.serial;
  }
  bool IsPlaying(Voice v) const override { return Owns(v) && mix_.playing(v.channel); }
  void Stop(Voice v) override {
    if (Owns(v)) mix_.haltChannel(v.channel);
  }
  void SetVolume(Voice v, float volume) override {
    if (!Owns(v)) return;
    volumes_[v.channel] = Unit(volume);
    ApplyVolume(v.channel);
  }
  void StopAll() override { mix_.haltChannel(-1); }
  void SetPaused(bool paused) override {
    paused_ = paused;
    if (paused) mix_.pause(-1);
    else mix_.resume(-1);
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

  void ApplyVolume(int ch) { mix_.volume(ch, static_cast<int>(std::lround(volumes_[ch] * master_ * MIX_MAX_VOLUME))); }

  Mix_Chunk* ChunkFor(const AudioClipPtr& clip) {
    auto it = chunks_.find(clip->Id());
    if (it != chunks_.end()) return it->second.chunk;
    Entry& e = chunks_[clip->Id()];
    e.clip = clip;
    if (clip->Empty()) return nullptr;
    if (clip->IsFile()) {
      const std::string& bytes = clip->FileBytes();
      e.chunk = mix_.loadWav(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
      if (!e.chunk) Log::Error("audio clip " + clip->Name() + ": cannot decode (" + SDL_GetError() + "); it will play silence");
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
    return mix_.quickLoadRaw(pcm.data(), static_cast<Uint32>(outBytes));
  }

  // Frees converted copies of clips nobody holds any more, once no voice still plays them.
  void Sweep() {
    for (auto it = chunks_.begin(); it != chunks_.end();) {
      Entry& e = it->second;
      bool inUse = false;
      for (int ch = 0; ch < static_cast<int>(owners_.size()) && e.chunk; ++ch)
        if (mix_.playing(ch) && mix_.getChunk(ch) == e.chunk) inUse = true;
      if (e.clip.expired() && !inUse) {
        if (e.chunk) mix_.freeChunk(e.chunk);
        it = chunks_.erase(it);
      } else {
        ++it;
      }
    }
  }

  const MixerApi& mix_;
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
