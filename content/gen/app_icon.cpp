// Draws the program's icon for the desktop menu and writes it as a PNG file.
//
//   app_icon FILE.png
//
// The PNG is written uncompressed (stored deflate blocks): the icon is small, and this keeps the
// tool free of a compression library.
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "canvas.h"

namespace {

constexpr int32_t kSize = 256;

// Table-driven CRC-32 in the reflected form PNG chunks use, lowest bit first. The register is
// inverted on entry and again on return, so passing an earlier result as `crc` continues that
// checksum over further bytes, while the default 0 starts from all ones.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  // Built on the first call only; entry n is the effect of shifting the eight bits of byte n
  // through the polynomial.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length written first counts the data alone, but the checksum covers the four type letters as
// well, so type and data are joined before hashing. An empty chunk such as IEND is thus still 12
// bytes: length 0, type, checksum.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutBig32(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PutBig32(png, Crc32(body.data(), body.size()));
}

// `rgba` must hold width * height * 4 bytes, rows from the top down.
std::vector<uint8_t> EncodePng(int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> raw;  // each row starts with filter type 0
  for (int32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    const auto row = rgba.begin() + static_cast<std::ptrdiff_t>(y) * width * 4;
    raw.insert(raw.end(), row, row + width * 4);
  }
  std::vector<uint8_t> zlib = {0x78, 0x01};
  // A stored block can hold at most 65535 bytes, since its length field has 16 bits. The 256-pixel
  // icon gives 256 rows of 1025 bytes, 262400 in all: four full blocks and a last one of 260.
  for (size_t at = 0; at < raw.size();) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    // Bit 0 marks the last block and the two type bits stay 0 for "stored"; the rest of the byte
    // is padding.
    zlib.push_back(at + n == raw.size() ? 1 : 0);
    // Length and its complement go low byte first, unlike PNG's own numbers: 260 becomes 04 01 FB
    // FE.
    zlib.push_back(static_cast<uint8_t>(n));
    zlib.push_back(static_cast<uint8_t>(n >> 8));
    zlib.push_back(static_cast<uint8_t>(~n));
    zlib.push_back(static_cast<uint8_t>(~n >> 8));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  }
  // Adler-32 of the uncompressed bytes, filter bytes included, closes the zlib stream with its
  // high byte first.
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(zlib, (b << 16) | a);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", zlib);
  Chunk(png, "IEND", {});
  return png;
}

// A tile of night-blue glass holding three rows of glossy bricks, a ball in flight and the bat.
Canvas DrawIcon() {
  Canvas c(kSize, kSize);
  // Coordinates below are laid out on a 256-unit square; `s` scales them if kSize changes.
  const float s = kSize / 256.0f;
  c.Fill(
      [=](float x, float y) { return RoundRectDistance(x, y, 128 * s, 128 * s, 120 * s, 120 * s, 40 * s); },
      [=](float x, float y) {
        const float t = y / kSize;
        return Mix(Rgb8(52, 66, 140), Rgb8(14, 16, 40), t) * (1 - 0.25f * std::abs(x / kSize - 0.5f));
      });
  const Rgb rows[] = {Rgb8(232, 96, 58), Rgb8(246, 196, 64), Rgb8(86, 190, 88)};
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) {
      const float cx = (68 + col * 60) * s, cy = (62 + r * 34) * s, hw = 26 * s, hh = 13 * s;
      // Colours shift by one per row, so equal ones run along diagonals.
      const Rgb face = rows[(r + col) % 3];
      c.Fill([=](float x, float y) { return RoundRectDistance(x, y, cx, cy, hw, hh, 5 * s); },
             [=](float x, float y) {
               // v runs from 0 at the brick's top to 1 at its bottom: the face dims from 1.15 to
               // 0.75, and a white gloss fades out at v = 0.4.
               const float v = (y - (cy - hh)) / (2 * hh);
               Rgb colour = face * (1.15f - 0.4f * v);
               if (v < 0.4f) colour = Mix(colour, Rgb{1, 1, 1}, 0.35f * (1 - v / 0.4f));
               // The distance is negative inside, so negating it gives the depth from the outline.
               // The outer 3 units form a bevel, bright at the left and top, dark elsewhere.
               const float edge = -RoundRectDistance(x, y, cx, cy, hw, hh, 5 * s);
               if (edge < 3 * s) colour = colour * (x < cx - hw + 4 * s || y < cy - hh + 4 * s ? 1.3f : 0.7f);
               return colour;
             });
    }
  const float bx = 150 * s, by = 168 * s, br = 13 * s;
  c.Fill([=](float x, float y) { return CircleDistance(x, y, bx, by, br); },
         [=](float x, float y) {
           // The offset from the centre in radii serves as the surface normal; the max keeps the
           // root real at points just past the rim.
           const float nx = (x - bx) / br, ny = (y - by) / br;
           return LitSphere(Rgb8(235, 238, 245), nx, ny, std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny)),
                            30);
         });
  c.Fill([=](float x, float y) { return RoundRectDistance(x, y, 118 * s, 212 * s, 52 * s, 10 * s, 10 * s); },
         [=](float, float y) {
           // Shaded as a lying cylinder: the normal has no x part, so the light does not vary
           // along the bat.
           const float ny = (y - 212 * s) / (10 * s);
           return LitSphere(Rgb8(200, 206, 220), 0, ny, std::sqrt(std::max(0.0f, 1 - ny * ny)), 24);
         });
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: app_icon FILE.png\n";
    return 2;
  }
  const std::vector<uint8_t> png = EncodePng(kSize, kSize, DrawIcon().ToRgba());
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // A file that failed to open leaves the stream failed and the write does nothing, so this test
  // reports that case too.
  if (!out) {
    std::cerr << "app_icon: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
