// Sound synthesis for the game's effects and music, the process-wide cache, the music worker
// and its hand-over to sound managers.
//
// The building blocks are few: tones made of partials (each with its own decay) under one
// envelope, pitch glides, filtered noise bursts, and an echo. Every effect ends in Finish(),
// which fades the first 1.5 ms in from 0 and the tail out to exactly 0 and sets the peak level,
// so no effect can click however its parts are tuned. Fixed-pitch partials run on rotating
// phasors (no sin() per sample), several partials side by side so the CPU overlaps them.
#include "foundation/SoundBank.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <span>
#include <thread>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace ws {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// ---------------------------------------------------------------------------------------------
// Building blocks

// xorshift32: fixed seeds give the same sounds every run.
struct Rng {
  uint32_t state;
  explicit Rng(uint32_t seed) : state(seed ? seed : 1) {}
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
  float Noise() { return 2 * Unit() - 1; }                                            // [-1, 1)
  float Range(float a, float b) { return a + (b - a) * Unit(); }
};

size_t SampleCount(double seconds, int rate) { return static_cast<size_t>(std::max(0.0, seconds) * rate + 0.5); }

// A mono buffer being built. With `wrap` (the music), sound written past the end continues at
// the start, so the buffer is one turn of a loop.
struct Track {
  int rate;
  std::vector<float> s;
  bool wrap = false;
  Track(double seconds, int sampleRate, bool loops = false)
      : rate(sampleRate), s(SampleCount(seconds, sampleRate)), wrap(loops) {}
  // Index of sample `i` counted from `begin`, or npos when it falls off a non-wrapping end.
  size_t At(size_t begin, size_t i) const {
    size_t at = begin + i;
    if (wrap) return at % s.size();
    return at < s.size() ? at : std::string::npos;
  }
  size_t Start(double seconds) const {
    double at = seconds * rate;
    if (wrap) {
      double n = static_cast<double>(s.size());
      at = std::fmod(std::fmod(at, n) + n, n);
    }
    return static_cast<size_t>(std::max(0.0, at) + 0.5);
  }
};

// One partial of a tone: frequency ratio to the fundamental, level, and the time (seconds) in
// which it falls to 1/e; 0 holds it.
struct Partial {
  double ratio;
  float amp;
  double decay = 0;
};

// A tone of fixed pitch: its partials under a raised-cosine attack and release.
struct Tone {
  double start = 0;  // seconds
  double freq = 440;
  float gain = 1;
  double length = 1;  // seconds, the release included
  double attack = 0.004;
  double release = 0.02;
};

// sin^2 rise over `rise` samples and fall over the last `fall`, computed by phasor recurrence.
std::vector<float> Envelope(size_t n, size_t rise, size_t fall) {
  std::vector<float> e(n, 1.0f);
  auto shape = [&](size_t len, auto put) {
    double c = 1, s = 0, cw = std::cos(kPi / static_cast<double>(len)), sw = std::sin(kPi / static_cast<double>(len));
    for (size_t i = 0; i < len; ++i) {
      put(i, static_cast<float>(0.5 - 0.5 * c));
      double nc = c * cw - s * sw;
      s = s * cw + c * sw;
      c = nc;
    }
  };
  rise = std::min(std::max<size_t>(rise, 1), n);
  fall = std::min(std::max<size_t>(fall, 1), n);
  shape(rise, [&](size_t i, float v) { e[i] = v; });
  shape(fall, [&](size_t i, float v) { e[n - 1 - i] *= v; });
  return e;
}

// The partial oscillators of one tone. N is fixed per instantiation, so the state lives in
// registers and the N recurrences overlap.
struct Oscillators {
  static constexpr size_t kMax = 8;
  double c[kMax], s[kMax], cw[kMax], sw[kMax], amp[kMax], k[kMax];
  size_t count = 0;
};

template <size_t N>
void RenderPartials(Oscillators& o, const float* env, float* out, size_t n) {
  double c[N], s[N], cw[N], sw[N], amp[N], k[N];
  for (size_t j = 0; j < N; ++j) {
    c[j] = o.c[j], s[j] = o.s[j], cw[j] = o.cw[j], sw[j] = o.sw[j], amp[j] = o.amp[j], k[j] = o.k[j];
  }
  for (size_t i = 0; i < n; ++i) {
    double sum = 0;
    for (size_t j = 0; j < N; ++j) {
      sum += amp[j] * s[j];
      const double nc = c[j] * cw[j] - s[j] * sw[j];
      s[j] = s[j] * cw[j] + c[j] * sw[j];
      c[j] = nc;
      amp[j] *= k[j];
    }
    out[i] += static_cast<float>(sum) * env[i];
  }
  for (size_t j = 0; j < N; ++j) {
    o.c[j] = c[j], o.s[j] = s[j], o.amp[j] = amp[j];
  }
}

void Render(Oscillators& o, const float* env, float* out, size_t n) {
  switch (o.count) {
    case 1: return RenderPartials<1>(o, env, out, n);
    case 2: return RenderPartials<2>(o, env, out, n);
    case 3: return RenderPartials<3>(o, env, out, n);
    case 4: return RenderPartials<4>(o, env, out, n);
    case 5: return RenderPartials<5>(o, env, out, n);
    case 6: return RenderPartials<6>(o, env, out, n);
    case 7: return RenderPartials<7>(o, env, out, n);
    case 8: return RenderPartials<8>(o, env, out, n);
    default: return;
  }
}

void AddTone(Track& t, const Tone& tone, std::span<const Partial> partials) {
  size_t n = SampleCount(tone.length, t.rate);
  if (n == 0) return;
  const std::vector<float> env = Envelope(n, SampleCount(tone.attack, t.rate), SampleCount(tone.release, t.rate));
  Oscillators o;
  for (const Partial& p : partials) {
    const double f = tone.freq * p.ratio;
    if (o.count == Oscillators::kMax || f >= 0.45 * t.rate) continue;  // nothing near or above Nyquist
    const size_t j = o.count++;
    o.c[j] = 1;
    o.s[j] = 0;
    o.cw[j] = std::cos(kTwoPi * f / t.rate);
    o.sw[j] = std::sin(kTwoPi * f / t.rate);
    o.amp[j] = tone.gain * p.amp;
    o.k[j] = p.decay > 0 ? std::exp(-1.0 / (p.decay * t.rate)) : 1.0;
  }
  // In runs of contiguous samples: one run, or two when the tone wraps past the end.
  size_t begin = t.Start(tone.start), done = 0;
  if (!t.wrap) n = std::min(n, t.s.size() - std::min(begin, t.s.size()));
  while (done < n) {
    const size_t run = std::min(n - done, t.s.size() - begin);
    Render(o, env.data() + done, t.s.data() + begin, run);
    done += run;
    begin = 0;
  }
}

// A tone whose pitch glides exponentially from f0 to f1 over its length.
struct Glide {
  double start = 0, length = 0.1;
  double f0 = 440, f1 = 880;
  float gain = 1;
  double attack = 0.004, release = 0.02;
  double decay = 0;  // of the whole glide, 0 holds it
};

void AddGlide(Track& t, const Glide& g, std::span<const Partial> partials) {
  const size_t n = SampleCount(g.length, t.rate);
  if (n == 0) return;
  const std::vector<float> env = Envelope(n, SampleCount(g.attack, t.rate), SampleCount(g.release, t.rate));
  const double step = std::pow(g.f1 / g.f0, 1.0 / static_cast<double>(n));
  const double k = g.decay > 0 ? std::exp(-1.0 / (g.decay * t.rate)) : 1.0;
  const size_t begin = t.Start(g.start);
  double f = g.f0, phase = 0, level = g.gain;
  for (size_t i = 0; i < n; ++i) {
    double sum = 0;
    for (const Partial& p : partials)
      if (f * p.ratio < 0.45 * t.rate) sum += p.amp * std::sin(kTwoPi * phase * p.ratio);
    const size_t at = t.At(begin, i);
    if (at == std::string::npos) break;
    t.s[at] += static_cast<float>(sum * level * env[i]);
    phase += f / t.rate;
    phase -= std::floor(phase);
    f *= step;
    level *= k;
  }
}

// The trapezoidal state-variable filter: low, band (unit gain at the centre) and high outputs.
struct Svf {
  double g = 0, k = 1, a1 = 0, a2 = 0, a3 = 0, ic1 = 0, ic2 = 0;
  void Tune(double fc, double q, int rate) {
    g = std::tan(kPi * std::min(fc, 0.45 * rate) / rate);
    k = 1 / q;
    a1 = 1 / (1 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  enum class Out { Low, Band, High };
  double Step(double x, Out out) {
    const double v3 = x - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    if (out == Out::Low) return v2;
    if (out == Out::Band) return k * v1;
    return x - k * v1 - v2;
  }
};

// A burst of filtered noise: quick attack, exponential decay, the filter optionally sweeping.
struct Burst {
  double start = 0, length = 0.05;
  float gain = 1;
  double attack = 0.0005, decay = 0.01;  // decay 0 holds it
  double fc = 1000, fcEnd = 0, q = 1;    // fcEnd 0: no sweep
  Svf::Out out = Svf::Out::Band;
};

void AddBurst(Track& t, Rng& rng, const Burst& b) {
  const size_t n = SampleCount(b.length, t.rate);
  if (n == 0) return;
  const std::vector<float> env = Envelope(n, SampleCount(b.attack, t.rate), std::min<size_t>(n, SampleCount(0.004, t.rate)));
  const double k = b.decay > 0 ? std::exp(-1.0 / (b.decay * t.rate)) : 1.0;
  const double sweep = b.fcEnd > 0 ? std::pow(b.fcEnd / b.fc, 1.0 / static_cast<double>(n)) : 1.0;
  Svf filter;
  filter.Tune(b.fc, b.q, t.rate);
  double fc = b.fc, level = b.gain;
  const size_t begin = t.Start(b.start);
  for (size_t i = 0; i < n; ++i) {
    if (sweep != 1.0 && i % 16 == 0) filter.Tune(fc, b.q, t.rate);
    const double y = filter.Step(rng.Noise(), b.out);
    const size_t at = t.At(begin, i);
    if (at == std::string::npos) break;
    t.s[at] += static_cast<float>(y * level * env[i]);
    level *= k;
    fc *= sweep;
  }
}

// Repeats of the track `delay` seconds apart, each `feedback` times the last, mixed in at
// `mix`. A wrapping track echoes around the circle (two turns settle the repeats).
void AddEcho(Track& t, double delay, double feedback, float mix) {
  const size_t d = SampleCount(delay, t.rate), n = t.s.size();
  if (d == 0 || d >= n) return;
  std::vector<float> echo(n, 0.0f);
  const std::vector<float>& dry = t.s;
  const int turns = t.wrap ? 2 : 1;
  for (int turn = 0; turn < turns; ++turn)
    for (size_t i = 0; i < n; ++i) {
      if (!t.wrap && i < d) continue;
      const size_t from = (i + n - d) % n;
      echo[i] = static_cast<float>(dry[from] + feedback * echo[from]);
    }
  for (size_t i = 0; i < n; ++i) t.s[i] += mix * echo[i];
}

// Fades in over 1.5 ms from exactly 0 and out over `fadeOut` to exactly 0, and scales the
// loudest sample to `peak`.
std::vector<float> Finish(Track& t, float peak, double fadeOut) {
  std::vector<float>& s = t.s;
  const std::vector<float> env = Envelope(s.size(), SampleCount(0.0015, t.rate), SampleCount(fadeOut, t.rate));
  float loudest = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    s[i] *= env[i];
    loudest = std::max(loudest, std::fabs(s[i]));
  }
  if (loudest > 0)
    for (float& v : s) v *= peak / loudest;
  return std::move(s);
}

// Equal-tempered pitch: semitones from A4.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// ---------------------------------------------------------------------------------------------
// The effects

constexpr int R = SoundBank::kEffectRate;

// A soft, rounded click: a short pitch-dropping pop with a faint tick on top.
std::vector<float> Button() {
  Track t(0.07, R);
  Rng rng(11);
  const Partial pop[] = {{1, 1}, {2, 0.15f}};
  AddGlide(t, {.start = 0, .length = 0.06, .f0 = 1100, .f1 = 640, .gain = 1, .attack = 0.0008, .release = 0.012, .decay = 0.013}, pop);
  AddBurst(t, rng, {.start = 0, .length = 0.012, .gain = 0.22f, .attack = 0.0003, .decay = 0.0025, .fc = 3200, .q = 1.5});
  return Finish(t, 0.5f, 0.01);
}

// Bell timbre: a little inharmonic above the fourth partial, higher partials dying first.
constexpr Partial kBell[] = {{1, 1, 0.9}, {2.0, 0.42f, 0.5}, {3.0, 0.2f, 0.28}, {4.2, 0.09f, 0.15}, {5.4, 0.05f, 0.1}};

// A bright two-note chime rising a fifth.
std::vector<float> Complete() {
  Track t(1.8, R);
  AddTone(t, {.start = 0.0, .freq = Note(12), .gain = 0.9f, .length = 1.7, .attack = 0.003, .release = 0.3}, kBell);   // A5
  AddTone(t, {.start = 0.0, .freq = Note(0), .gain = 0.18f, .length = 1.7, .attack = 0.004, .release = 0.3}, kBell);   // A4 warmth
  AddTone(t, {.start = 0.14, .freq = Note(19), .gain = 1.0f, .length = 1.66, .attack = 0.003, .release = 0.3}, kBell); // E6
  AddEcho(t, 0.16, 0.3, 0.3f);
  return Finish(t, 0.7f, 0.2);
}

// A rising major arpeggio of plucked notes ending on a held top note.
std::vector<float> Congrat() {
  Track t(1.8, R);
  const Partial pluck[] = {{1, 1, 0.55}, {2, 0.35f, 0.3}, {3, 0.15f, 0.18}, {4, 0.06f, 0.1}};
  const int steps[] = {3, 7, 10, 15, 19, 22, 27};  // C5 E5 G5 C6 E6 G6 C7
  for (int i = 0; i < 7; ++i) {
    const bool last = i == 6;
    AddTone(t, {.start = 0.075 * i, .freq = Note(steps[i]), .gain = last ? 0.9f : 0.6f, .length = last ? 1.3 : 0.7,
                .attack = 0.002, .release = last ? 0.5 : 0.25},
            pluck);
  }
  AddEcho(t, 0.12, 0.35, 0.3f);
  return Finish(t, 0.7f, 0.25);
}

// Two quick blips gliding upward, the second one higher: "get ready".
std::vector<float> Ready() {
  Track t(0.42, R);
  const Partial soft[] = {{1, 1}, {2, 0.2f}, {3, 0.07f}};
  AddGlide(t, {.start = 0, .length = 0.11, .f0 = 520, .f1 = 780, .gain = 0.8f, .attack = 0.006, .release = 0.045}, soft);
  AddGlide(t, {.start = 0.13, .length = 0.22, .f0 = 780, .f1 = 1170, .gain = 0.9f, .attack = 0.006, .release = 0.12}, soft);
  AddEcho(t, 0.09, 0.2, 0.2f);
  return Finish(t, 0.55f, 0.05);
}

// A short woody knock (wood-block modes) with a faint air whoosh: one quarter turn.
std::vector<float> RotatePipe() {
  Track t(0.12, R);
  Rng rng(44);
  const Partial wood[] = {{1, 1, 0.018}, {2.37, 0.5f, 0.009}, {4.1, 0.2f, 0.005}};
  AddTone(t, {.start = 0, .freq = 480, .gain = 1, .length = 0.1, .attack = 0.0006, .release = 0.01}, wood);
  AddBurst(t, rng, {.start = 0, .length = 0.01, .gain = 0.35f, .attack = 0.0002, .decay = 0.002, .fc = 2600, .q = 2});
  AddBurst(t, rng, {.start = 0.004, .length = 0.09, .gain = 0.22f, .attack = 0.03, .decay = 0.035, .fc = 700, .fcEnd = 1900, .q = 0.9});
  return Finish(t, 0.5f, 0.015);
}

// Water running through pipes: a low rushing bed that wavers, with bubbles that rise in pitch.
std::vector<float> Water() {
  const double seconds = 1.6;
  Track t(seconds, R);
  Rng rng(55);
  Svf low, mid;
  low.Tune(650, 0.7, R);
  mid.Tune(1500, 0.8, R);
  double wobble = 0.8, target = 0.8;
  const double smooth = 1 - std::exp(-1.0 / (0.03 * R));
  for (size_t i = 0; i < t.s.size(); ++i) {
    if (i % SampleCount(0.06, R) == 0) target = rng.Range(0.45f, 1.0f);
    wobble += (target - wobble) * smooth;
    const double n = rng.Noise();
    t.s[i] += static_cast<float>(wobble * (0.55 * low.Step(n, Svf::Out::Low) + 0.12 * mid.Step(n, Svf::Out::Band)));
  }
  const Partial pure[] = {{1, 1}};
  for (int b = 0; b < 34; ++b) {
    const float size = rng.Unit();  // 0: small and high, 1: big and low
    const double f0 = 1000 * std::pow(0.3, size);
    const double length = 0.02 + 0.045 * size;
    AddGlide(t, {.start = rng.Range(0.05f, static_cast<float>(seconds) - 0.3f), .length = length, .f0 = f0,
                 .f1 = f0 * rng.Range(1.35f, 1.8f), .gain = rng.Range(0.12f, 0.3f), .attack = 0.0015,
                 .release = length * 0.3, .decay = length / 2.5},
             pure);
  }
  // A gentle start and a long fade as the flow dies away.
  const std::vector<float> swell = Envelope(t.s.size(), SampleCount(0.12, R), SampleCount(0.45, R));
  for (size_t i = 0; i < t.s.size(); ++i) t.s[i] *= swell[i];
  return Finish(t, 0.6f, 0.05);
}

// Two people clapping: each clap a few close noise bursts (the hands' reflections) and a body.
std::vector<float> Clap() {
  Track t(1.4, R);
  Rng rng(66);
  auto clap = [&](double at, float gain, double fc) {
    const float parts[] = {1.0f, 0.75f, 0.55f};
    for (int p = 0; p < 3; ++p)
      AddBurst(t, rng, {.start = at + 0.009 * p, .length = 0.02, .gain = gain * parts[p], .attack = 0.0002, .decay = 0.004,
                        .fc = fc * rng.Range(0.92f, 1.08f), .q = 1.1});
    AddBurst(t, rng, {.start = at + 0.022, .length = 0.12, .gain = gain * 0.6f, .attack = 0.0005, .decay = 0.03, .fc = fc, .q = 0.9});
  };
  for (int k = 0; k < 8; ++k) {
    clap(0.002 + 0.155 * k + rng.Range(-0.01f, 0.01f), 1.0f - 0.06f * k, 1200);
    if (k < 7) clap(0.075 + 0.16 * k + rng.Range(-0.012f, 0.012f), 0.6f - 0.04f * k, 1650);
  }
  return Finish(t, 0.7f, 0.12);
}

// A metallic ping (free-bar modes), struck twice a fifth apart.
std::vector<float> Coin() {
  Track t(0.55, R);
  const Partial metal[] = {{1, 1, 0.32}, {2.756, 0.5f, 0.16}, {5.404, 0.22f, 0.08}, {8.933, 0.08f, 0.04}};
  AddTone(t, {.start = 0, .freq = Note(17), .gain = 0.8f, .length = 0.09, .attack = 0.0008, .release = 0.02}, metal);   // D6
  AddTone(t, {.start = 0.075, .freq = Note(24), .gain = 1, .length = 0.47, .attack = 0.0008, .release = 0.12}, metal);  // A6
  return Finish(t, 0.6f, 0.05);
}

// The wheel's pointer flicking past a peg: a dry wooden click, 25 ms, so ticks 40 ms apart at
// top speed stay apart.
std::vector<float> WheelTick() {
  Track t(0.04, R);
  Rng rng(21);
  const Partial wood[] = {{1, 1, 0.006}, {2.3, 0.35f, 0.004}};
  AddTone(t, {.start = 0, .freq = 1850, .gain = 0.7f, .length = 0.022, .attack = 0.0004, .release = 0.008}, wood);
  AddBurst(t, rng, {.start = 0, .length = 0.008, .gain = 0.35f, .attack = 0.0002, .decay = 0.0015, .fc = 4200, .q = 1.2});
  return Finish(t, 0.45f, 0.006);
}

// The wheel at rest: a soft low knock as the pointer settles, then two bell notes a fourth
// apart announcing the slot.
std::vector<float> WheelStop() {
  Track t(1.1, R);
  const Partial knock[] = {{1, 1, 0.03}, {2.1, 0.3f, 0.015}};
  AddTone(t, {.start = 0, .freq = 220, .gain = 0.5f, .length = 0.09, .attack = 0.001, .release = 0.03}, knock);
  AddTone(t, {.start = 0.06, .freq = Note(7), .gain = 0.8f, .length = 0.9, .attack = 0.003, .release = 0.3}, kBell);   // E5
  AddTone(t, {.start = 0.2, .freq = Note(12), .gain = 0.9f, .length = 0.85, .attack = 0.003, .release = 0.3}, kBell);  // A5
  return Finish(t, 0.65f, 0.12);
}

// Ice cracking: one sharp bright snap, a scatter of small crackles, a cold tink and a dull body.
std::vector<float> Ice() {
  Track t(0.32, R);
  Rng rng(88);
  AddBurst(t, rng, {.start = 0, .length = 0.045, .gain = 1, .attack = 0.0002, .decay = 0.005, .fc = 3500, .q = 0.7, .out = Svf::Out::High});
  double at = 0.008;
  for (int k = 0; k < 9; ++k) {
    at += rng.Range(0.006f, 0.028f);
    AddBurst(t, rng, {.start = at, .length = 0.02, .gain = 0.55f * std::pow(0.8f, static_cast<float>(k)), .attack = 0.0002,
                      .decay = rng.Range(0.0015f, 0.004f), .fc = rng.Range(2500, 6000), .q = 1.5});
  }
  const Partial glass[] = {{1, 1, 0.05}, {1.58, 0.6f, 0.035}, {2.41, 0.3f, 0.02}};
  AddTone(t, {.start = 0.002, .freq = 3150, .gain = 0.14f, .length = 0.25, .attack = 0.0005, .release = 0.05}, glass);
  const Partial body[] = {{1, 1, 0.02}};
  AddTone(t, {.start = 0, .freq = 190, .gain = 0.3f, .length = 0.08, .attack = 0.0008, .release = 0.02}, body);
  return Finish(t, 0.65f, 0.04);
}

// A glassy shimmer: quick high glints climbing a pentatonic scale over a breath of air.
std::vector<float> IceCubeAppear() {
  Track t(1.0, R);
  Rng rng(99);
  const Partial glint[] = {{1, 1, 0.28}, {2.0, 0.22f, 0.12}, {3.0, 0.07f, 0.07}};
  const int steps[] = {24, 28, 31, 35, 36, 40};  // A6 C#7 E7 G#7 A7 C#8
  for (int i = 0; i < 6; ++i)
    AddTone(t, {.start = 0.045 * i, .freq = Note(steps[i]) * rng.Range(0.997f, 1.003f), .gain = 0.5f, .length = 0.7,
                .attack = 0.006, .release = 0.3},
            glint);
  AddBurst(t, rng, {.start = 0, .length = 0.75, .gain = 0.12f, .attack = 0.15, .decay = 0.25, .fc = 6500, .q = 0.8, .out = Svf::Out::High});
  AddEcho(t, 0.07, 0.35, 0.35f);
  return Finish(t, 0.5f, 0.25);
}

// ---------------------------------------------------------------------------------------------
// The music: 24 s in F major, four chords of 6 s (Fmaj7, Dm7, Bbmaj7, Cadd9) as soft pads with
// a bass, crossfading over 3 s, and a sparse bell melody with a long echo. Everything is drawn
// on a circle, so the loop has no seam; the turn is then rotated to start on a quiet upward
// zero crossing.

constexpr int M = SoundBank::kMusicRate;
constexpr double kMusicSeconds = 24;
constexpr double kChordSeconds = 6;

struct Chord {
  int bass;
  int notes[4];  // semitones from A4
};
constexpr Chord kChords[] = {
    {-28, {-16, -9, -5, 0}},   // Fmaj7: F2 | F3 C4 E4 A4
    {-31, {-19, -12, -9, -4}}, // Dm7:   D2 | D3 A3 C4 F4
    {-35, {-23, -16, -12, -7}},// Bbmaj7: Bb1 | Bb2 F3 A3 D4
    {-33, {-21, -14, -7, -5}}, // Cadd9: C2 | C3 G3 D4 E4
};

struct Bell {
  double at;
  int note;
};
constexpr Bell kMelody[] = {
    {0.75, 12}, {2.25, 15}, {3.0, 10}, {4.5, 8},     // A5 C6 G5 F5
    {6.75, 17}, {8.25, 12}, {9.0, 15}, {10.5, 8},    // D6 A5 C6 F5
    {12.75, 17}, {14.25, 12}, {15.0, 8}, {16.5, 15}, // D6 A5 F5 C6
    {18.75, 10}, {20.25, 7}, {21.0, 5}, {22.5, 3},   // G5 E5 D5 C5
};

std::vector<float> Music() {
  Track t(kMusicSeconds, M, /*wrap=*/true);
  const Partial padPartials[] = {{1, 1}, {1.0009, 0.9f}, {2, 0.25f}, {3, 0.08f}};  // a slow chorus on the fundamental
  const Partial bassPartials[] = {{1, 1}, {2, 0.35f}, {3, 0.1f}};
  for (int c = 0; c < 4; ++c) {
    Tone pad{.start = c * kChordSeconds - 1.5, .freq = 0, .gain = 0.05f, .length = kChordSeconds + 3, .attack = 3, .release = 3};
    for (int note : kChords[c].notes) {
      pad.freq = Note(note);
      AddTone(t, pad, padPartials);
    }
    Tone bass = pad;
    bass.freq = Note(kChords[c].bass);
    bass.gain = 0.09f;
    AddTone(t, bass, bassPartials);
  }
  Track bells(kMusicSeconds, M, /*wrap=*/true);
  const Partial bellPartials[] = {{1, 1, 1.4}, {2, 0.4f, 0.7}, {3, 0.15f, 0.35}, {4.2, 0.05f, 0.2}};
  for (const Bell& b : kMelody)
    AddTone(bells, {.start = b.at, .freq = Note(b.note), .gain = 0.08f, .length = 4.5, .attack = 0.008, .release = 1.5}, bellPartials);
  AddEcho(bells, 0.75, 0.45, 0.4f);
  for (size_t i = 0; i < t.s.size(); ++i) t.s[i] += bells.s[i];

  // Start the turn on the quietest upward zero crossing (measured over ~90 ms around it).
  std::vector<float>& s = t.s;
  const size_t n = s.size(), half = 1024;
  size_t best = 0;
  double bestEnergy = 1e300;
  for (size_t i = 1; i < n; i += 1) {
    if (!(s[i - 1] <= 0 && s[i] > 0)) continue;
    double e = 0;
    for (size_t j = 0; j < 2 * half; j += 8) {
      const float v = s[(i + n - half + j) % n];
      e += v * v;
    }
    if (e < bestEnergy) {
      bestEnergy = e;
      best = i - 1;
    }
  }
  std::rotate(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(best), s.end());
  float loudest = 0;
  for (float v : s) loudest = std::max(loudest, std::fabs(v));
  if (loudest > 0)
    for (float& v : s) v *= 0.45f / loudest;
  return std::move(s);
}

// ---------------------------------------------------------------------------------------------
// Cache and worker

struct MusicWorker {
  std::mutex mutex;
  std::thread thread;
  AudioClipPtr clip;
  bool started = false;
  ~MusicWorker() {
    if (thread.joinable()) thread.join();
  }
};

MusicWorker& Worker() {
  static MusicWorker worker;
  return worker;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string Fixed(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// Gives the music to one manager once it exists; removes itself afterwards. Wants frames only
// while waiting (a few frames at most).
class MusicHandover : public Component {
 public:
  Ref<SoundManager> manager;
  void Awake() override { SetWantsFrames(true); }
  void Update() override {
    AudioClipPtr music = SoundBank::MusicIfReady();
    if (!music) return;
    if (manager && !manager->musicDefault) {
      manager->musicDefault = music;
      // Whatever the scene started in the meantime keeps playing.
      if (!manager->musicSource || !manager->musicSource->IsPlaying()) manager->PlayMusic(music, 1, true);
    }
    SetWantsFrames(false);
    Engine::Current().Destroy(this);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------

const char* SoundBank::Name(SoundType type) {
  switch (type) {
    case SoundType::sfx_button: return "sfx_button";
    case SoundType::Sfx_Complete: return "Sfx_Complete";
    case SoundType::Sfx_Congrat: return "Sfx_Congrat";
    case SoundType::Sfx_Ready: return "Sfx_Ready";
    case SoundType::sfx_rotate_pipe: return "sfx_rotate_pipe";
    case SoundType::Sfx_Water: return "Sfx_Water";
    case SoundType::Sfx_Clap: return "Sfx_Clap";
    case SoundType::Sfx_Coin: return "Sfx_Coin";
    case SoundType::sfx_ice: return "sfx_ice";
    case SoundType::sfx_ice_cube_appear: return "sfx_ice_cube_appear";
    case SoundType::Sfx_WheelTick: return "Sfx_WheelTick";
    case SoundType::Sfx_WheelStop: return "Sfx_WheelStop";
  }
  return "unknown";
}

std::vector<float> SoundBank::SynthesizeEffect(SoundType type) {
  switch (type) {
    case SoundType::sfx_button: return Button();
    case SoundType::Sfx_Complete: return Complete();
    case SoundType::Sfx_Congrat: return Congrat();
    case SoundType::Sfx_Ready: return Ready();
    case SoundType::sfx_rotate_pipe: return RotatePipe();
    case SoundType::Sfx_Water: return Water();
    case SoundType::Sfx_Clap: return Clap();
    case SoundType::Sfx_Coin: return Coin();
    case SoundType::sfx_ice: return Ice();
    case SoundType::sfx_ice_cube_appear: return IceCubeAppear();
    case SoundType::Sfx_WheelTick: return WheelTick();
    case SoundType::Sfx_WheelStop: return WheelStop();
  }
  return {};
}

std::vector<float> SoundBank::SynthesizeMusic() { return Music(); }

const SoundCollections& SoundBank::Effects() {
  static const SoundCollections effects = [] {
    const auto start = std::chrono::steady_clock::now();
    SoundCollections made;
    for (int i = 0; i < kSoundTypeCount; ++i) {
      const auto type = static_cast<SoundType>(i);
      made.Set(type, AudioClip::FromSamples(Name(type), SynthesizeEffect(type), kEffectRate, 1));
    }
    Log::Info("sound bank: " + std::to_string(kSoundTypeCount) + " effects made in " + Fixed(MillisecondsSince(start)) + " ms");
    return made;
  }();
  return effects;
}

AudioClipPtr SoundBank::Effect(SoundType type) {
  const AudioClipPtr* clip = Effects().Find(type);
  return clip ? *clip : nullptr;
}

void SoundBank::PrepareMusic() {
  MusicWorker& w = Worker();
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.started) return;
  w.started = true;
  w.thread = std::thread([&w] {
    const auto start = std::chrono::steady_clock::now();
    AudioClipPtr clip = AudioClip::FromSamples("music_default", SynthesizeMusic(), kMusicRate, 1);
    Log::Info("sound bank: music (" + Fixed(clip->LengthSeconds()) + " s) made in " + Fixed(MillisecondsSince(start)) +
              " ms on a worker thread");
    std::lock_guard<std::mutex> done(w.mutex);
    w.clip = std::move(clip);
  });
}

AudioClipPtr SoundBank::MusicIfReady() {
  MusicWorker& w = Worker();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.clip;
}

AudioClipPtr SoundBank::WaitForMusic() {
  PrepareMusic();
  MusicWorker& w = Worker();
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    if (w.clip) return w.clip;
  }
  if (w.thread.joinable() && w.thread.get_id() != std::this_thread::get_id()) w.thread.join();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.clip;
}

void SoundBank::Configure(SoundManager& manager) {
  manager.soundCollections = Effects();
  if (manager.musicDefault) return;
  if (AudioClipPtr music = MusicIfReady()) {
    manager.musicDefault = music;
    return;
  }
  PrepareMusic();
  manager.Object().AddComponent<MusicHandover>()->manager = Ref<SoundManager>(&manager);
}

}  // namespace ws
