#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "data/streams.h"
#include "platform/sys/rgb565.h"

// Windows bitmap files decoded into RGB565 pixels, the display's format. Depths 1, 4, 8, 16,
// 24 and 32 bits, uncompressed or with bit-field masks, stored bottom-up or top-down.
// Hostile headers (sizes, offsets, palette counts, masks) give EReadError, never a read
// outside the file image.

struct TBitmapImage {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint16_t> Pixels;  // row-major, top row first

  uint16_t Pixel(int32_t x, int32_t y) const {
    return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
  }
};

// Decodes a whole bitmap file image.
TBitmapImage DecodeBitmap(std::span<const uint8_t> file);
// Reads one bitmap file image from the stream's position (its length comes from its headers)
// and decodes it; the stream ends right after the pixel rows.
TBitmapImage ReadBitmapFile(TStream& stream);
// Encodes as a 24-bit uncompressed bottom-up bitmap file.
std::vector<uint8_t> EncodeBitmap24(const TBitmapImage& image);
