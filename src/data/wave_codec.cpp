/*
 * Converts between a RIFF byte image and TWaveData. Decoding walks the chunks up to the sample
 * data and judges the format only after the walk. The stream reader just works out how many bytes
 * belong to the image and hands them to that decoder. Encoding writes one format chunk followed by
 * one data chunk.
 */
#include "data/wave_codec.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "data/byte_stream.h"

namespace {

bool IsTag(std::span<const uint8_t> bytes, const char* tag) { return std::memcmp(bytes.data(), tag, 4) == 0; }

EReadError Invalid(const char* what) { return EReadError(std::string("Invalid wave file: ") + what); }

}  // namespace

TWaveData DecodeWave(std::span<const uint8_t> file) {
  ByteReader in(file);
  if (!IsTag(in.View(4), "RIFF")) throw Invalid("no RIFF header");
  uint32_t riff_size = in.U32();
  if (!IsTag(in.View(4), "WAVE")) throw Invalid("not a wave");
  // The RIFF size leaves out its own 8-byte header, hence the 8.
  size_t end = std::min<size_t>(file.size(), 8 + static_cast<size_t>(riff_size));

  TWaveData wave;
  bool have_format = false;
  std::optional<std::span<const uint8_t>> data;
  // Eight bytes are one chunk header, so a shorter tail is ignored and the subtraction for
  // available cannot wrap.
  while (in.Position() + 8 <= end && !data) {
    auto tag = in.View(4);
    uint32_t size = in.U32();
    size_t available = end - in.Position();
    if (IsTag(tag, "fmt ")) {
      if (size < 16 || size > available) throw Invalid("format chunk");
      // A separate reader over the whole chunk lets the outer one move past any extension bytes
      // after the first 16.
      ByteReader fmt(in.View(size));
      wave.Format = fmt.U16();
      wave.Channels = fmt.U16();
      wave.SamplesPerSec = fmt.U32();
      fmt.Skip(6);  // byte rate and block align follow from the rest
      wave.BitsPerSample = fmt.U16();
      have_format = true;
    } else if (IsTag(tag, "data")) {
      if (!have_format) throw Invalid("data before format");
      data = in.View(std::min<size_t>(size, available));
      continue;
    } else {
      // An overlong unknown chunk ends the walk; the checks below then report what was not found.
      if (size > available) break;
      in.Skip(size);
    }
    if (size % 2 && in.Position() < end) in.Skip(1);  // chunks are padded to even sizes
  }
  if (!have_format) throw Invalid("no format chunk");
  if (wave.Format != TWaveData::kFormatPcm) throw Invalid("not PCM");
  if (wave.Channels < 1 || wave.Channels > 8) throw Invalid("channel count");
  if (wave.BitsPerSample != 8 && wave.BitsPerSample != 16 && wave.BitsPerSample != 24 &&
      wave.BitsPerSample != 32)
    throw Invalid("sample size");
  if (wave.SamplesPerSec == 0) throw Invalid("sample rate");
  if (!data) throw Invalid("no data chunk");
  // The checks above keep BlockAlign nonzero. With 16-bit stereo a frame is 4 bytes, so 1003 bytes
  // are cut to 1000.
  size_t whole = data->size() - data->size() % wave.BlockAlign();
  wave.Samples.assign(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(whole));
  return wave;
}

TWaveData ReadWaveFile(TStream& stream) {
  int64_t start = stream.Position();
  uint8_t head[8];
  stream.ReadBuffer(head, sizeof head);
  uint32_t riff_size = ByteReader(head + 4, 4).U32();
  // The decoder expects the image from its RIFF tag, so the peeked header is read again.
  stream.Seek(start);
  size_t length = static_cast<size_t>(std::min<int64_t>(stream.Remaining(), int64_t{8} + riff_size));
  return DecodeWave(stream.ReadBytes(length));
}

std::vector<uint8_t> EncodeWave(const TWaveData& wave) {
  size_t data_size = wave.Samples.size();
  size_t padded = data_size + data_size % 2;
  ByteWriter out;
  out.Bytes("RIFF", 4);
  // For 3 sample bytes this is 36 + 4 = 40: the pad byte counts here but not in the data chunk's
  // own size.
  out.U32(static_cast<uint32_t>(4 + 8 + 16 + 8 + padded));
  out.Bytes("WAVE", 4);
  out.Bytes("fmt ", 4);
  out.U32(16);
  out.U16(wave.Format);
  out.U16(wave.Channels);
  out.U32(wave.SamplesPerSec);
  out.U32(wave.SamplesPerSec * wave.BlockAlign());
  out.U16(wave.BlockAlign());
  out.U16(wave.BitsPerSample);
  out.Bytes("data", 4);
  out.U32(static_cast<uint32_t>(data_size));
  out.Bytes(wave.Samples);
  if (data_size % 2) out.U8(0);
  return out.Take();
}
