#pragma once
// Listening to the real mixer: SDL's "disk" audio driver writes everything the mixer outputs to a
// file (signed 16-bit stereo at the mixer's rate), and these helpers measure what is in it.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace audio_capture {

constexpr int kRate = 22050;

// Points SDL at the disk driver writing to a file of this test process; returns the file.
inline std::string UseDiskDriver(const std::string& name) {
  const std::string file = std::string(TZB_TEST_TMP) + "/" + name + "_" + std::to_string(::getpid()) + ".raw";
  std::remove(file.c_str());
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  return file;
}

struct Capture {
  std::vector<int16_t> left, right;

  static Capture Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Capture c;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
      int16_t l, r;
      std::copy_n(bytes.data() + i, 2, reinterpret_cast<char*>(&l));
      std::copy_n(bytes.data() + i + 2, 2, reinterpret_cast<char*>(&r));
      c.left.push_back(l);
      c.right.push_back(r);
    }
    return c;
  }

  static double Energy(const std::vector<int16_t>& s) {
    double e = 0;
    for (int16_t v : s) e += static_cast<double>(v) * v;
    return e;
  }
  double LeftEnergy() const { return Energy(left); }
  double RightEnergy() const { return Energy(right); }
  int Peak() const {
    int peak = 0;
    for (size_t i = 0; i < left.size(); ++i)
      peak = std::max({peak, std::abs(int{left[i]}), std::abs(int{right[i]})});
    return peak;
  }
  bool Silent(size_t frame) const {
    return std::abs(int{left[frame]}) < 8 && std::abs(int{right[frame]}) < 8;
  }
  size_t SoundingFrames() const {
    size_t n = 0;
    for (size_t i = 0; i < left.size(); ++i) n += Silent(i) ? 0 : 1;
    return n;
  }
  // Index of the first and one past the last sounding frame (0, 0 when all is silent).
  std::pair<size_t, size_t> SoundingSpan() const {
    size_t first = left.size(), last = 0;
    for (size_t i = 0; i < left.size(); ++i) {
      if (Silent(i)) continue;
      first = std::min(first, i);
      last = i + 1;
    }
    return first < last ? std::pair{first, last} : std::pair<size_t, size_t>{0, 0};
  }
  // The longest run of silent frames between the first and the last sounding frame.
  size_t LongestInnerSilence() const {
    const auto [first, last] = SoundingSpan();
    size_t longest = 0, run = 0;
    for (size_t i = first; i < last; ++i) {
      run = Silent(i) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    return longest;
  }
};

inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A mono 16-bit RIFF wave of a sine tone.
inline std::vector<uint8_t> SineWave(double hz, int milliseconds, double amplitude) {
  const uint32_t frames = static_cast<uint32_t>(kRate * milliseconds / 1000);
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
  Put32(b, 36 + frames * 2);
  for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<uint8_t>(c));
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, 1);
  Put32(b, kRate);
  Put32(b, kRate * 2);
  Put16(b, 2);
  Put16(b, 16);
  for (char c : std::string("data")) b.push_back(static_cast<uint8_t>(c));
  Put32(b, frames * 2);
  for (uint32_t i = 0; i < frames; ++i)
    Put16(b, static_cast<uint16_t>(
                 static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / kRate)))));
  return b;
}

// A one-track MIDI file: `count` piano notes of `noteMs` each at 120 beats a minute.
inline std::vector<uint8_t> MidiNotes(int count, int noteMs) {
  std::vector<uint8_t> track;
  const auto delta = [&track](uint32_t ticks) {  // variable-length quantity
    uint8_t bytes[4];
    int n = 0;
    do {
      bytes[n++] = static_cast<uint8_t>(ticks & 0x7F);
      ticks >>= 7;
    } while (ticks != 0);
    while (n > 1) track.push_back(static_cast<uint8_t>(bytes[--n] | 0x80));
    track.push_back(bytes[0]);
  };
  const uint32_t ticks = static_cast<uint32_t>(noteMs * 480 / 500);  // 480 ticks a beat of 500 ms
  delta(0);
  track.insert(track.end(), {0xC0, 0});  // piano
  for (int i = 0; i < count; ++i) {
    delta(0);
    track.insert(track.end(), {0x90, static_cast<uint8_t>(60 + (i % 8)), 100});
    delta(ticks);
    track.insert(track.end(), {0x80, static_cast<uint8_t>(60 + (i % 8)), 0});
  }
  delta(0);
  track.insert(track.end(), {0xFF, 0x2F, 0});
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  const uint32_t size = static_cast<uint32_t>(track.size());
  for (int shift : {24, 16, 8, 0}) file.push_back(static_cast<uint8_t>(size >> shift));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

}  // namespace audio_capture
