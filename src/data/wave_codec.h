#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "data/streams.h"

// RIFF wave files with PCM samples. The reader is bounded against hostile headers: chunk
// sizes never make it read outside the file image.

struct TWaveData {
  static constexpr uint16_t kFormatPcm = 1;
  uint16_t Format = kFormatPcm;
  uint16_t Channels = 1;
  uint32_t SamplesPerSec = 22050;
  uint16_t BitsPerSample = 16;
  std::vector<uint8_t> Samples;  // whole frames, little-endian as stored

  uint16_t BlockAlign() const { return static_cast<uint16_t>(Channels * ((BitsPerSample + 7) / 8)); }
  size_t FrameCount() const { return BlockAlign() ? Samples.size() / BlockAlign() : 0; }
};

// Throws EReadError for anything but a PCM wave (8, 16, 24 or 32 bits, 1 to 8 channels).
// A data chunk that claims more bytes than the file holds is cut to what is there (writers
// that stream often leave its size unset), and to whole frames.
TWaveData DecodeWave(std::span<const uint8_t> file);
// Reads one wave file image from the stream's position; its length comes from the RIFF
// header, bounded by what the stream holds.
TWaveData ReadWaveFile(TStream& stream);
std::vector<uint8_t> EncodeWave(const TWaveData& wave);
