// Audio clips: a sound the Audio service can play. A clip is either a WAV/OGG file under the
// asset folder or samples made in memory (the game synthesises most of its sounds at start-up).
// Clips are immutable and shared; the Audio service converts them to the device's format the
// first time they play and keeps that copy while the clip lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ws {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
 public:
  // A file under the asset folder (an absolute path is taken as is). The bytes are read now and
  // decoded when the clip first plays; a missing file logs one line and gives a clip that
  // plays nothing.
  static AudioClipPtr FromFile(const std::string& relativePath);
  // Interleaved samples in -1..1 (values outside are clipped) at `sampleRate` Hz.
  static AudioClipPtr FromSamples(std::string name, std::vector<float> samples, int sampleRate, int channels = 1);

  const std::string& Name() const { return name_; }
  uint64_t Id() const { return id_; }
  bool IsFile() const { return isFile_; }
  bool Empty() const { return isFile_ ? fileBytes_.empty() : samples_.empty(); }
  // Length in seconds for sample clips; for file clips 0 (the length is known once decoded).
  double LengthSeconds() const;

  // For the Audio service.
  const std::vector<float>& Samples() const { return samples_; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }
  const std::string& FileBytes() const { return fileBytes_; }

 private:
  AudioClip() = default;
  std::string name_;
  uint64_t id_ = 0;
  bool isFile_ = false;
  std::string fileBytes_;
  std::vector<float> samples_;
  int sampleRate_ = 44100;
  int channels_ = 1;
};

}  // namespace ws
