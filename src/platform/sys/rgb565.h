#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The pixel format of the display and of every decoded picture, and its bitmap file form. Kept
// in the base library: the display, the file formats and the data tool all speak it.
namespace platform {

// 16-bit colour, 5 bits red, 6 green, 5 blue.
using Color565 = uint16_t;

constexpr Color565 Rgb565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<Color565>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
// A Windows COLORREF (0x00BBGGRR) in the surface's format.
constexpr Color565 FromColorRef(uint32_t c) {
  return Rgb565(static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16));
}

// A whole 24-bit Windows bitmap file of `width` x `height` RGB565 pixels, rows top first and
// `rowPitch` pixels apart. The 5 and 6 bits are widened to 8 so that white stays 255.
std::vector<uint8_t> EncodeBitmap24(const Color565* pixels, int32_t width, int32_t height, size_t rowPitch);

}  // namespace platform
