/*
 * Builds a whole uncompressed bitmap file in memory: header fields go by byte offset into a
 * zero-filled buffer, then each pixel is widened to three bytes.
 */
#include "platform/sys/rgb565.h"

namespace platform {

namespace {

constexpr size_t kHeadersSize = 14 + 40;  // file header, then the information header

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The top bits are repeated at the bottom so that both ends of the range are reached: 31 gives 248
// | 7 = 255, and 0 stays 0.
uint8_t Widen5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t Widen6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

}  // namespace

std::vector<uint8_t> EncodeBitmap24(const Color565* pixels, int32_t width, int32_t height, size_t rowPitch) {
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  const size_t h = height > 0 ? static_cast<size_t>(height) : 0;
  // Rows are rounded up to a multiple of 4 bytes, as the format requires: 5 pixels take 15 bytes
  // and a stride of 16.
  const size_t stride = (w * 3 + 3) & ~size_t{3};
  // The zero fill also supplies the row padding and the header fields not set below.
  std::vector<uint8_t> file(kHeadersSize + stride * h, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  Put32(file, 10, kHeadersSize);
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<uint32_t>(width));
  Put32(file, 22, static_cast<uint32_t>(height));
  Put16(file, 26, 1);
  Put16(file, 28, 24);
  Put32(file, 34, static_cast<uint32_t>(stride * h));
  Put32(file, 38, 2835);  // 72 dots per inch
  Put32(file, 42, 2835);
  for (size_t y = 0; y < h; ++y) {
    // Bitmaps are stored bottom row first, blue-green-red.
    uint8_t* out = file.data() + kHeadersSize + (h - 1 - y) * stride;
    const Color565* in = pixels + y * rowPitch;
    for (size_t x = 0; x < w; ++x) {
      const Color565 c = in[x];
      *out++ = Widen5(c & 0x1Fu);
      *out++ = Widen6((c >> 5) & 0x3Fu);
      *out++ = Widen5(c >> 11);
    }
  }
  return file;
}

}  // namespace platform
