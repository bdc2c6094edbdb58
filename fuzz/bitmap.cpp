// Bitmap files from arbitrary bytes, whole and from a stream.
#include <cstdlib>

#include "data/bitmap_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TBitmapImage image = DecodeBitmap(std::span<const uint8_t>(data, size));
    if (image.Pixels.size() != static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height))
      std::abort();
  } catch (const EReadError&) {
  }
  try {
    TMemoryStream stream(data, size);
    ReadBitmapFile(stream);
  } catch (const EReadError&) {
  }
  return 0;
}
