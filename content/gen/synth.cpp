/*
 * Builds sounds as float buffers at kRate and packs them as wave bytes. Tone, Bell and Noise each
 * fill a new buffer sample by sample, shaped by the shared Envelope; Mix and Arpeggio layer
 * buffers, and Tremolo and Finish change one in place. Layered sums may pass the -1..+1 range, so
 * Finish belongs after the last Mix or Tremolo and before ToWave, which clamps whatever is still
 * too loud.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

#include "data/wave_codec.h"

namespace synth {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Truncates to whole samples, so 0.002 s gives 44; a negative time counts as zero.
size_t Frames(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * kRate); }

// A linear rise times a decay that starts only once the attack is over. With attack 0.01 and decay
// 0.1, t = 0.005 gives 0.5 and t = 0.11 gives 1/e, about 0.37. The decay must be above zero.
double Envelope(double t, double attack, double decay) {
  const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  return rise * std::exp(-std::max(0.0, t - attack) / decay);
}

// One period of the wave at phase p (0..1). Square and saw use their first five harmonics.
double Shape(Wave wave, double p) {
  switch (wave) {
    case Wave::Sine:
      return std::sin(kTwoPi * p);
    case Wave::Triangle:
      return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Wave::Square: {
      double v = 0;
      for (int k = 1; k <= 9; k += 2) v += std::sin(kTwoPi * k * p) / k;
      // 4/pi scales the sum to a unit square; 0.8 makes room for the overshoot of the short
      // series, which peaks near 1.18, so the result stays below 0.95.
      return v * 4 / M_PI * 0.8;
    }
    case Wave::Saw: {
      double v = 0;
      for (int k = 1; k <= 5; ++k) v += std::sin(kTwoPi * k * p) / k;
      return v * 0.6;
    }
  }
  return 0;
}

}  // namespace

Signal Silence(double seconds) { return Signal(Frames(seconds), 0.0f); }

Glide Steady(double hz) {
  return [hz](double) { return hz; };
}

Glide Sweep(double from, double to, double seconds) {
  // Equal times give equal ratios: from 200 to 800 Hz, the halfway point is 400. Both ends must be
  // above zero.
  return [=](double t) { return from * std::pow(to / from, std::min(1.0, t / seconds)); };
}

Signal Tone(Wave wave, const Glide& pitch, double seconds, double attack, double decay) {
  Signal s(Frames(seconds));
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    s[i] = static_cast<float>(Shape(wave, phase) * Envelope(t, attack, decay));
    // The phase is summed step by step because the pitch may change; computing it as pitch times t
    // would jump during a glide. Dropping the whole part keeps it in the 0..1 that Shape expects.
    phase += pitch(t) / kRate;
    phase -= std::floor(phase);
  }
  return s;
}

Signal Bell(double hz, const std::vector<double>& ratios, double seconds, double decay) {
  Signal s(Frames(seconds));
  for (size_t k = 0; k < ratios.size(); ++k) {
    const double f = hz * ratios[k];
    // Level and decay follow the place in the list, not the ratio: the third partial has a third
    // of the level and decays in decay / 2.2.
    const double d = decay / (1 + 0.6 * static_cast<double>(k));
    const double level = 1.0 / (1 + static_cast<double>(k));
    for (size_t i = 0; i < s.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      s[i] += static_cast<float>(level * std::sin(kTwoPi * f * t) * Envelope(t, 0.002, d));
    }
  }
  return s;
}

Signal Noise(double seconds, double cutoff, double low, double attack, double decay, uint32_t seed) {
  Signal s(Frames(seconds));
  const double a = 1 - std::exp(-kTwoPi * cutoff / kRate);
  // With b at 0, hp stays 0 and the subtraction below removes nothing.
  const double b = low > 0 ? 1 - std::exp(-kTwoPi * low / kRate) : 0;
  double lp = 0, hp = 0;
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < s.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    // Takes the upper 24 bits, as the low bits of such a generator repeat quickly, and maps them
    // to -1 up to just below 1.
    const double white = static_cast<double>(x >> 8) / (1u << 24) * 2 - 1;
    lp += a * (white - lp);
    hp += b * (lp - hp);
    const double t = static_cast<double>(i) / kRate;
    s[i] = static_cast<float>((lp - hp) * Envelope(t, attack, decay));
  }
  return s;
}

void Mix(Signal& a, const Signal& b, double offset, double gain) {
  const size_t start = Frames(offset);
  if (a.size() < start + b.size()) a.resize(start + b.size(), 0.0f);
  for (size_t i = 0; i < b.size(); ++i) a[start + i] += static_cast<float>(b[i] * gain);
}

Signal Arpeggio(const std::vector<double>& hz, double step, const std::function<Signal(double hz)>& make) {
  Signal s;
  for (size_t i = 0; i < hz.size(); ++i) Mix(s, make(hz[i]), step * static_cast<double>(i));
  return s;
}

void Tremolo(Signal& s, double rate, double depth) {
  // The gain swings between 1 and 1 - depth, so it never amplifies for depths of 0 to 1.
  for (size_t i = 0; i < s.size(); ++i)
    s[i] *=
        static_cast<float>(1 - depth * 0.5 * (1 + std::sin(kTwoPi * rate * static_cast<double>(i) / kRate)));
}

void Finish(Signal& s, double peak) {
  const size_t in = std::min(s.size(), Frames(0.002));
  const size_t out = std::min(s.size(), Frames(0.008));
  for (size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / in;
  for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / out;
  // The peak is measured after the fades, since they may have lowered the loudest sample. Pure
  // silence is left alone to avoid dividing by zero.
  float top = 0;
  for (float v : s) top = std::max(top, std::abs(v));
  if (top > 0)
    for (float& v : s) v *= static_cast<float>(peak / top);
}

std::vector<uint8_t> ToWave(const Signal& s) {
  TWaveData wave;
  wave.Channels = 1;
  wave.SamplesPerSec = kRate;
  wave.BitsPerSample = 16;
  wave.Samples.reserve(s.size() * 2);
  for (float v : s) {
    // Scaling by 32767 keeps both signs symmetric. A value of 0.5 becomes 16384, stored low byte
    // first as 00 40.
    const auto sample = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
    wave.Samples.push_back(static_cast<uint8_t>(sample & 0xFF));
    wave.Samples.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
  }
  return EncodeWave(wave);
}

double Note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

}  // namespace synth
