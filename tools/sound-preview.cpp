// sound-preview: writes every sound the game synthesises as a WAV file, so a person can listen
// to them, and prints how long each took to make.
//
//   build/sound-preview [--out DIR]     (default DIR: sounds)
//
// Writes DIR/<name>.wav for the ten effects (sfx_button.wav, Sfx_Complete.wav, ...), the music
// as music_default.wav, and music_default_twice.wav: two turns back to back, to hear the loop
// point in the middle. 16-bit mono PCM at the sounds' own rates.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "foundation/SoundBank.h"

namespace {

// Writes a 44-byte header and then the samples. The numbers go out in the machine's own byte
// order, which matches WAV on a little-endian machine.
bool WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int rate) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  // Two bytes per sample: 1000 samples make 2000 data bytes.
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out << "RIFF";
  // The RIFF size leaves out its own first 8 bytes, so it is the other 36 header bytes plus the
  // data; 2000 data bytes give 2036.
  u32(36 + dataBytes);
  out << "WAVEfmt ";
  // The length of the format block: the six fields that follow add up to 16 bytes.
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  // Bytes per second, which for one channel of two-byte samples is twice the rate. The next two
  // values are the bytes per sample frame and the bits per sample; all three must change together
  // with the sample format.
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  out << "data";
  u32(dataBytes);
  for (float s : samples) {
    // Without the clamp a sample beyond 1 would wrap round in 16 bits and be heard as a loud
    // click. 1.5 becomes 32767, -1 becomes -32767 and 0.5 becomes 16384.
    const float clipped = std::fmax(-1.0f, std::fmin(1.0f, s));
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(clipped * 32767.0f))));
  }
  // Stream errors stick, so this one test covers a failed open as well as a failed write above.
  return static_cast<bool>(out);
}

// Works on the samples before WriteWav clamps them, so a printed peak above 1.00 means that the
// file is clipped. No samples give 0.
float Peak(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::fmax(p, std::fabs(v));
  return p;
}

}  // namespace

// Exit code 2 is a bad command line, 1 a folder or file that could not be written, and 0 success.
int main(int argc, char** argv) {
  std::filesystem::path dir = "sounds";
  CLI::App app("", "sound-preview");
  ws::cli::Describe(app);
  app.description("Writes every sound the game synthesises as a WAV file.");
  ws::cli::AddText(app, "--out", "DIR", "the folder the WAV files go to (default sounds)", [&dir](const std::string& v) { dir = v; });
  ws::cli::Outcome parsed = ws::cli::Parse(app, std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.help) return std::fputs(app.help().c_str(), stdout), 0;
  if (!parsed.ok() || !parsed.unknown.empty()) {
    std::fprintf(stderr, "sound-preview: %s\nusage: sound-preview [--out DIR]\n",
                 parsed.ok() ? ("unknown option '" + parsed.unknown.front() + "'").c_str() : parsed.error.c_str());
    return 2;
  }
  std::error_code ec;
  // A folder that already exists is not an error, so the tool can be run again over its earlier
  // output.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "sound-preview: cannot create %s (%s)\n", dir.c_str(), ec.message().c_str());
    return 1;
  }

  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); };
  double effectsTotal = 0;
  bool ok = true;
  // Relies on the sound types being numbered from 0 without gaps up to kSoundTypeCount.
  for (int i = 0; i < ws::kSoundTypeCount; ++i) {
    const auto type = static_cast<ws::SoundType>(i);
    const auto start = Clock::now();
    const std::vector<float> s = ws::SoundBank::SynthesizeEffect(type);
    // Taken before the file is written, so the printed time is synthesis alone, without the disk.
    const double took = ms(start);
    effectsTotal += took;
    const std::string name = ws::SoundBank::Name(type);
    // WriteWav stands to the left of && so that it still runs after an earlier failure; the other
    // way round, one failed file would skip all later ones.
    ok = WriteWav(dir / (name + ".wav"), s, ws::SoundBank::kEffectRate) && ok;
    std::printf("%-22s %5.2f s  peak %.2f  %6.2f ms\n", name.c_str(), static_cast<double>(s.size()) / ws::SoundBank::kEffectRate,
                static_cast<double>(Peak(s)), took);
  }
  std::printf("%-22s %21.2f ms\n", "effects in all", effectsTotal);

  const auto start = Clock::now();
  std::vector<float> music = ws::SoundBank::SynthesizeMusic();
  const double took = ms(start);
  std::printf("%-22s %5.2f s  peak %.2f  %6.2f ms (made on a worker thread in the game)\n", "music_default",
              static_cast<double>(music.size()) / ws::SoundBank::kMusicRate, static_cast<double>(Peak(music)), took);
  ok = WriteWav(dir / "music_default.wav", music, ws::SoundBank::kMusicRate) && ok;
  // The second turn is copied from `music`, not from `twice`, because inserting a vector's own
  // range into itself is not allowed. The loop point lies at music.size() samples.
  std::vector<float> twice = music;
  twice.insert(twice.end(), music.begin(), music.end());
  ok = WriteWav(dir / "music_default_twice.wav", twice, ws::SoundBank::kMusicRate) && ok;

  if (!ok) {
    std::fprintf(stderr, "sound-preview: could not write every file to %s\n", dir.c_str());
    return 1;
  }
  // The 2 stands for the two music files, the single turn and the doubled one.
  std::printf("wrote %d files to %s\n", ws::kSoundTypeCount + 2, dir.c_str());
  return 0;
}
