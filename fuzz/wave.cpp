// Wave files from arbitrary bytes: what decodes encodes and decodes to the same samples.
#include <cstdlib>

#include "data/wave_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TMemoryStream stream(data, size);
    TWaveData wave = ReadWaveFile(stream);
    if (wave.Samples.size() % wave.BlockAlign()) std::abort();
    TWaveData again = DecodeWave(EncodeWave(wave));
    if (again.Samples != wave.Samples || again.Channels != wave.Channels) std::abort();
  } catch (const EReadError&) {
  }
  return 0;
}
