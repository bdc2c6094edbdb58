/*
 * Decodes Windows bitmap files into top-down RGB565 pixels. ReadLayout turns both headers into a
 * Layout and rejects what the decoder cannot handle; DecodeBitmap then checks that the rows fit
 * the file, builds a palette or channel masks, and converts row by row with plain pointers.
 * ReadBitmapFile runs ReadLayout on its own first, only to learn how many bytes to take from the
 * stream. The pixel loop has no bounds checks of its own, so a new depth or header form must be
 * covered by the checks before it.
 */
#include "data/bitmap_codec.h"

#include <bit>
#include <cstdlib>

#include "data/byte_stream.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr int32_t kMaxSide = 1 << 15;
constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;

struct Layout {
  uint32_t pixel_offset = 0;
  uint32_t info_size = 0;
  int32_t width = 0;
  int32_t height = 0;  // positive; see top_down
  bool top_down = false;
  uint16_t bits = 0;
  uint32_t compression = kRgb;
  uint32_t colours_used = 0;
  size_t stride = 0;

  // With both sides at most 32768 and 32 bits per pixel the rows take at most 4 GiB, so the sum
  // fits a 64-bit size_t.
  size_t PixelEnd() const { return pixel_offset + stride * static_cast<size_t>(height); }
};

// Reads the two headers; everything the decoder relies on is checked here.
Layout ReadLayout(ByteReader& in) {
  Layout l;
  if (in.U8() != 'B' || in.U8() != 'M') throw EReadError("Bitmap image is not valid");
  in.Skip(8);  // file size (often wrong in the wild) and reserved words
  l.pixel_offset = in.U32();
  l.info_size = in.U32();
  int32_t height;
  // This header has 16-bit sides, no compression field and no colour count, so those two keep
  // their defaults: plain RGB and a full palette.
  if (l.info_size == 12) {  // the old core header
    l.width = in.U16();
    height = in.I16();
    in.Skip(2);
    l.bits = in.U16();
  } else if (l.info_size >= 40 && l.info_size <= 1024) {
    l.width = in.I32();
    height = in.I32();
    in.Skip(2);
    l.bits = in.U16();
    l.compression = in.U32();
    in.Skip(12);
    l.colours_used = in.U32();
  } else {
    throw EReadError("Bitmap image is not valid");
  }
  l.top_down = height < 0;
  // INT32_MIN has no positive counterpart and std::abs of it is undefined, so it becomes a height
  // that the next line rejects.
  l.height = height == INT32_MIN ? kMaxSide + 1 : std::abs(height);
  if (l.width < 0 || l.width > kMaxSide || l.height > kMaxSide) throw EReadError("Bitmap image is not valid");
  switch (l.bits) {
    case 1:
    case 4:
    case 8:
    case 24:
      if (l.compression != kRgb) throw EReadError("Bitmap compression is not supported");
      break;
    case 16:
    case 32:
      if (l.compression != kRgb && l.compression != kBitFields && l.compression != kAlphaBitFields)
        throw EReadError("Bitmap compression is not supported");
      break;
    default:
      throw EReadError("Bitmap image is not valid");
  }
  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, so 12 bytes.
  l.stride = ((static_cast<size_t>(l.width) * l.bits + 31) / 32) * 4;
  // The palette limit in DecodeBitmap subtracts the end of the headers from this offset; a smaller
  // offset would make that unsigned difference wrap.
  if (l.pixel_offset < kFileHeaderSize + l.info_size) throw EReadError("Bitmap image is not valid");
  return l;
}

// Extracts one colour from a pixel by its mask and scales it to 0..255. Mask 0x7C00 gives shift 10
// and max 31, so a stored 16 becomes (16 * 255 + 15) / 31 = 132. A zero mask yields 0 and never
// divides.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  explicit Channel(uint32_t m) : mask(m) {
    if (!m) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  uint8_t Value(uint32_t pixel) const {
    if (!max) return 0;
    // 64 bits wide because a mask may cover the whole pixel, and 255 times such a value overflows
    // 32 bits.
    uint64_t value = (pixel & mask) >> shift;
    return static_cast<uint8_t>((value * 255 + max / 2) / max);
  }
};

}  // namespace

TBitmapImage DecodeBitmap(std::span<const uint8_t> file) {
  ByteReader in(file);
  Layout l = ReadLayout(in);
  if (l.PixelEnd() > file.size()) throw EReadError("Bitmap image is not valid");

  // Palette and masks follow the info header.
  in.Seek(kFileHeaderSize + l.info_size);
  std::vector<uint16_t> palette;
  uint32_t masks[3] = {0, 0, 0};
  if (l.bits <= 8) {
    // Core header palettes hold 3 bytes per colour, the later ones 4 with an unused last byte.
    size_t entry_size = l.info_size == 12 ? 3 : 4;
    size_t count = l.colours_used ? l.colours_used : (1u << l.bits);
    // Never more than the depth can index, never past the pixel rows.
    count = std::min<size_t>(count, 1u << l.bits);
    count = std::min<size_t>(count, (l.pixel_offset - in.Position()) / entry_size);
    for (size_t i = 0; i < count; ++i) {
      uint8_t b = in.U8(), g = in.U8(), r = in.U8();
      if (entry_size == 4) in.U8();
      palette.push_back(platform::Rgb565(r, g, b));
    }
  } else if (l.compression == kRgb) {
    if (l.bits == 16) {
      masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else {
      masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    }
  } else {
    // Masks sit inside larger info headers, or right after the 40-byte one.
    in.Seek(kFileHeaderSize + 40);
    for (auto& m : masks) m = in.U32();
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);

  TBitmapImage image;
  image.Width = l.width;
  image.Height = l.height;
  image.Pixels.resize(static_cast<size_t>(l.width) * static_cast<size_t>(l.height));
  for (int32_t row = 0; row < l.height; ++row) {
    const uint8_t* src = file.data() + l.pixel_offset + static_cast<size_t>(row) * l.stride;
    // Bottom-up files store the last row first: with height 10, stored row 0 lands in image row 9.
    int32_t y = l.top_down ? row : l.height - 1 - row;
    uint16_t* dst = image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(l.width);
    for (int32_t x = 0; x < l.width; ++x) {
      switch (l.bits) {
        case 1:
        case 4:
        case 8: {
          size_t bit = static_cast<size_t>(x) * l.bits;
          // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12, so
          // byte 1 is shifted by 8 - 4 - 4 = 0 and its low half is the index.
          unsigned index = (src[bit / 8] >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
          // A palette may be shorter than the depth allows; indexes beyond it come out black.
          dst[x] = index < palette.size() ? palette[index] : 0;
          break;
        }
        case 16: {
          uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
          dst[x] = platform::Rgb565(red.Value(v), green.Value(v), blue.Value(v));
          break;
        }
        case 24:
          dst[x] = platform::Rgb565(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
          break;
        case 32: {
          const uint8_t* p = src + 4 * x;
          uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
          dst[x] = platform::Rgb565(red.Value(v), green.Value(v), blue.Value(v));
          break;
        }
      }
    }
  }
  return image;
}

TBitmapImage ReadBitmapFile(TStream& stream) {
  int64_t start = stream.Position();
  // The longest header that decides the layout: file header + 40-byte info header.
  uint8_t head[kFileHeaderSize + 40] = {};
  size_t got = stream.Read(head, sizeof head);
  // Only the bytes really read are exposed, so a stream that ends inside the headers throws
  // instead of decoding the zero fill.
  ByteReader in(head, got);
  Layout l = ReadLayout(in);
  // Goes back to the start because DecodeBitmap needs the whole file image, headers included, and
  // pixel_offset counts from there.
  stream.Seek(start);
  std::vector<uint8_t> file = stream.ReadBytes(l.PixelEnd());
  return DecodeBitmap(file);
}

std::vector<uint8_t> EncodeBitmap24(const TBitmapImage& image) {
  // The last argument is the row pitch in pixels; rows of a TBitmapImage are stored without gaps,
  // so it equals the width.
  return platform::EncodeBitmap24(image.Pixels.data(), image.Width, image.Height,
                                  static_cast<size_t>(image.Width));
}
