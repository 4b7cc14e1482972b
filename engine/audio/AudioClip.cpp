// Audio clips: file bytes or synthesised samples, ready for the Audio service.
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/ui/Sprite.h"

namespace ws {
namespace {
// Builds shared, read-only clips from file bytes or float samples. Each clip takes the next id
// from this counter, and the mixer backend keys its converted copies by that id. Input that cannot
// be used as given is logged or corrected here, so callers get a clip rather than null.
std::atomic<uint64_t> gNextClipId{1};
}

AudioClipPtr AudioClip::FromFile(const std::string& relativePath) {
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->id_ = gNextClipId++;
  clip->name_ = relativePath;
  clip->isFile_ = true;
  std::string path = !relativePath.empty() && relativePath.front() == '/' ? relativePath : Sprites::AssetDir() + "/" + relativePath;
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::ostringstream buf;
    buf << in.rdbuf();
    clip->fileBytes_ = buf.str();
  }
  if (clip->fileBytes_.empty())
    Log::Error("audio clip " + relativePath + ": missing or empty at " + path + "; it will play silence");
  return clip;
}

AudioClipPtr AudioClip::FromSamples(std::string name, std::vector<float> samples, int sampleRate, int channels) {
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->id_ = gNextClipId++;
  clip->name_ = std::move(name);
  clip->sampleRate_ = sampleRate > 0 ? sampleRate : 44100;
  clip->channels_ = std::clamp(channels, 1, 8);
  for (float& s : samples) s = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
  // Drops a trailing partial frame: 7 samples in stereo become 6. The clamp above keeps the
  // divisor at 1 or more.
  samples.resize(samples.size() - samples.size() % static_cast<size_t>(clip->channels_));
  clip->samples_ = std::move(samples);
  return clip;
}

double AudioClip::LengthSeconds() const {
  if (isFile_) return 0;
  // Samples are interleaved: 88200 in stereo at 44100 Hz are 44100 frames, so 1 second.
  return static_cast<double>(samples_.size()) / channels_ / sampleRate_;
}

}  // namespace ws
