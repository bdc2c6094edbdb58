/*
 * Builds bitmap and wave files as raw bytes in memory and checks what the decoders make of them.
 * BitmapFixture turns header fields, palette, masks and rows into a file; Pixels decodes it, and
 * the tests compare the result with 16-bit 5-6-5 colours listed top row first. The wave tests
 * start from EncodeWave output and overwrite or insert bytes at fixed offsets of its 44-byte
 * header. Malformed input has to end in EReadError, while a reader given a longer stream has to
 * stop right behind its own file.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "data/bitmap_codec.h"
#include "data/resource_archive.h"
#include "data/wave_codec.h"

namespace {

constexpr uint16_t kBlack = 0x0000, kWhite = 0xFFFF, kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;

// Hand-made bitmap files: headers as written by common tools, rows given as raw bytes
// (already padded to 4 bytes) in file order.
struct BitmapFixture {
  // The value 12 selects the short header with 16-bit sizes; otherwise the long layout is written
  // and filled with zeros up to this size.
  uint32_t info_size = 40;
  int32_t width = 0, height = 0;
  // The sign gives the row order: with a positive height the first entry of rows is the bottom
  // row, with a negative one the top row.
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t colours_used = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<uint32_t> masks;    // written after a 40-byte header, or inside a larger one
  std::vector<std::vector<uint8_t>> rows;

  std::vector<uint8_t> Bytes() const {
    ByteWriter info;
    if (info_size == 12) {
      info.U32(12);
      info.U16(static_cast<uint16_t>(width));
      info.I16(static_cast<int16_t>(height));
      info.U16(1);
      info.U16(bits);
    } else {
      info.U32(info_size);
      info.I32(width);
      info.I32(height);
      info.U16(1);
      info.U16(bits);
      info.U32(compression);
      info.U32(0);
      info.I32(0);
      info.I32(0);
      info.U32(colours_used);
      info.U32(0);
      // With a 40-byte header the masks follow it and push the pixels back to 14 + 52 = 66; with a
      // 124-byte header they take bytes 40 to 51 and the zero fill completes the rest.
      for (uint32_t m : masks) info.U32(m);
      while (info.Size() < info_size) info.U8(0);
    }
    // Palette entries are stored blue, green, red, with a fourth zero byte except after the
    // 12-byte header.
    for (uint32_t c : palette) {
      info.U8(static_cast<uint8_t>(c));
      info.U8(static_cast<uint8_t>(c >> 8));
      info.U8(static_cast<uint8_t>(c >> 16));
      if (info_size != 12) info.U8(0);
    }
    // The file header takes 14 bytes: the two-letter signature and three 32-bit fields.
    size_t pixel_offset = 14 + info.Size();
    ByteWriter file;
    file.Bytes("BM", 2);
    // The total size is known only once the rows are appended, so a zero holds its place until
    // PatchU32 fills it in.
    size_t size_pos = file.Size();
    file.U32(0);
    file.U32(0);
    file.U32(static_cast<uint32_t>(pixel_offset));
    file.Bytes(info.Data());
    for (const auto& row : rows) file.Bytes(row);
    file.PatchU32(size_pos, static_cast<uint32_t>(file.Size()));
    return file.Take();
  }
};

std::vector<uint16_t> Pixels(const BitmapFixture& f) { return DecodeBitmap(f.Bytes()).Pixels; }

TEST(Bitmap, PalettedDepths) {
  BitmapFixture one;
  one.bits = 1;
  one.width = 3;
  one.height = 2;
  one.palette = {0x000000, 0xFFFFFF};
  // The highest bit is the leftmost pixel: 101 gives white, black, white, and as the bottom row it
  // ends up last in the expected pixels.
  one.rows = {{0b10100000, 0, 0, 0}, {0b01000000, 0, 0, 0}};  // bottom row first
  EXPECT_EQ(Pixels(one), (std::vector<uint16_t>{kBlack, kWhite, kBlack, kWhite, kBlack, kWhite}));

  BitmapFixture four;
  four.bits = 4;
  four.width = 3;
  four.height = -1;  // top-down
  four.colours_used = 3;
  four.palette = {0xFF0000, 0x00FF00, 0x0000FF};
  // The high nibble comes first, so the indices are 1, 2 and 15; the last nibble is padding
  // because the width is 3.
  four.rows = {{0x12, 0xF0, 0, 0}};  // index 15 is beyond the three colours
  EXPECT_EQ(Pixels(four), (std::vector<uint16_t>{kGreen, kBlue, kBlack}));

  BitmapFixture eight;
  eight.bits = 8;
  eight.width = 2;
  eight.height = 2;
  // colours_used stays 0 here, which stands for the full palette of the depth, 256 entries at 8
  // bits.
  eight.palette = std::vector<uint32_t>(256, 0);
  eight.palette[200] = 0xFF0000;
  eight.palette[7] = 0xFFFFFF;
  eight.rows = {{200, 7, 0, 0}, {7, 200, 0, 0}};
  EXPECT_EQ(Pixels(eight), (std::vector<uint16_t>{kWhite, kRed, kRed, kWhite}));

  BitmapFixture core = one;  // the old 12-byte header with 3-byte palette entries
  core.info_size = 12;
  EXPECT_EQ(Pixels(core), Pixels(one));
}

TEST(Bitmap, DirectColourDepthsAndBitFields) {
  BitmapFixture rgb555;
  rgb555.bits = 16;
  rgb555.width = 2;
  rgb555.height = 1;
  // The two pixels are 0x7FFF and 0x7C00. Five-bit green has to widen to six full bits, 31 to 63,
  // or white would not come out as 0xFFFF.
  rgb555.rows = {{0xFF, 0x7F, 0x00, 0x7C}};
  EXPECT_EQ(Pixels(rgb555), (std::vector<uint16_t>{kWhite, kRed}));

  BitmapFixture rgb565 = rgb555;
  // Compression 3 means that the channel masks are given in the file. These match the output
  // format, so 0x1234 must pass through unchanged.
  rgb565.compression = 3;
  rgb565.masks = {0xF800, 0x07E0, 0x001F};
  rgb565.rows = {{0x34, 0x12, 0xE0, 0x07}};
  EXPECT_EQ(Pixels(rgb565), (std::vector<uint16_t>{0x1234, kGreen}));

  BitmapFixture v5 = rgb565;  // masks inside a 124-byte header
  v5.info_size = 124;
  EXPECT_EQ(Pixels(v5), Pixels(rgb565));

  BitmapFixture bgr;
  bgr.bits = 24;
  bgr.width = 2;
  bgr.height = 2;
  // Pixels are stored blue, green, red. Two of them take 6 bytes, so each row carries 2 bytes of
  // padding that must not be read as colour.
  bgr.rows = {{0, 0, 255, 0, 255, 0, 0, 0}, {255, 0, 0, 255, 255, 255, 0, 0}};
  EXPECT_EQ(Pixels(bgr), (std::vector<uint16_t>{kBlue, kWhite, kRed, kGreen}));
  BitmapFixture top_down = bgr;
  top_down.height = -2;
  EXPECT_EQ(Pixels(top_down), (std::vector<uint16_t>{kRed, kGreen, kBlue, kWhite}));

  BitmapFixture bgrx;
  bgrx.bits = 32;
  bgrx.width = 1;
  bgrx.height = 1;
  bgrx.rows = {{0xFF, 0x00, 0x00, 0x80}};
  EXPECT_EQ(Pixels(bgrx), (std::vector<uint16_t>{kBlue}));
  BitmapFixture rgba = bgrx;  // alpha in the low byte, red on top
  rgba.compression = 3;
  // The row bytes form the value 0xFF000080: the red mask picks out 0xFF, and no mask covers the
  // low 0x80.
  rgba.masks = {0xFF000000, 0x00FF0000, 0x0000FF00};
  rgba.rows = {{0x80, 0x00, 0x00, 0xFF}};
  EXPECT_EQ(Pixels(rgba), (std::vector<uint16_t>{kRed}));
  BitmapFixture wide_mask = bgrx;  // one channel spanning all 32 bits
  wide_mask.compression = 3;
  // Scaling must cope with a channel as wide as the whole pixel, and a mask of zero must yield a
  // channel of zero.
  wide_mask.masks = {0xFFFFFFFF, 0, 0};
  wide_mask.rows = {{0xFF, 0xFF, 0xFF, 0xFF}};
  EXPECT_EQ(Pixels(wide_mask), (std::vector<uint16_t>{kRed}));
}

TEST(Bitmap, HostileHeadersAreRefused) {
  BitmapFixture base;
  base.width = 2;
  base.height = 2;
  base.rows = {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
  std::vector<uint8_t> good = base.Bytes();
  // The unpatched file has to decode, or the refusals below would prove nothing about the patched
  // field.
  ASSERT_NO_THROW(DecodeBitmap(good));

  // Overwrites four bytes of a copy. The offsets used include 10 for the pixel offset, 14 for the
  // header size, 18 for the width and 22 for the height. The good file has 54 + 16 = 70 bytes, so
  // pixels starting at 60 would run to 76.
  auto patched = [&good](size_t pos, uint32_t value) {
    std::vector<uint8_t> b = good;
    std::memcpy(&b[pos], &value, 4);
    return b;
  };
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"signature", patched(0, 0x4D43)},
      {"pixels past the end", patched(10, 60)},
      {"pixel offset inside the header", patched(10, 20)},
      {"huge width", patched(18, 0x40000000)},
      {"negative width", patched(18, 0xFFFFFFFF)},
      {"huge height", patched(22, 0x7FFFFFFF)},
      {"most negative height", patched(22, 0x80000000)},
      {"info size", patched(14, 2000)},
      {"run-length compression", patched(30, 1)},
      {"bit depth", patched(28, (1u << 16) | 7)},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
  };
  for (const auto& [what, bytes] : cases) EXPECT_THROW(DecodeBitmap(bytes), EReadError) << what;

  // A palette count far beyond the depth reads no more than the depth indexes.
  BitmapFixture greedy;
  greedy.bits = 1;
  greedy.width = 1;
  greedy.height = 1;
  greedy.colours_used = 0xFFFFFFFF;
  greedy.palette = {0xFF0000, 0x00FF00};
  // The set top bit selects index 1, the second of the two entries stored.
  greedy.rows = {{0x80, 0, 0, 0}};
  EXPECT_EQ(Pixels(greedy), (std::vector<uint16_t>{kGreen}));
}

TEST(Bitmap, WriterRoundTripAndStreamPosition) {
  TBitmapImage image;
  image.Width = 3;
  image.Height = 2;
  // 0x1234 and 0x0841 have low channel bits set, which must survive the widening to 8 bits and the
  // way back.
  image.Pixels = {kRed, kGreen, kBlue, 0x1234, 0xFFFF, 0x0841};
  std::vector<uint8_t> file = EncodeBitmap24(image);
  // Three pixels take 9 bytes, padded to 12 for each of the two rows.
  EXPECT_EQ(file.size(), 14u + 40 + 2 * 12);
  EXPECT_EQ(DecodeBitmap(file).Pixels, image.Pixels);

  // In an archive entry the reader stops right after the pixel rows.
  std::vector<uint8_t> entry = file;
  entry.push_back(0xAB);
  TMemoryStream stream(entry);
  EXPECT_EQ(ReadBitmapFile(stream).Pixels, image.Pixels);
  EXPECT_EQ(stream.Remaining(), 1);

  TArchiveWriter writer;
  writer.AddEntry("BMP", "Pic", file);
  writer.AddEntry("BMP", "Garbage", {1, 2, 3});
  TGPResource archive(std::make_unique<TMemoryStream>(writer.Build()), "image");
  std::unique_ptr<TBitmapImage> bitmap;
  EXPECT_FALSE(archive.ReadBitmap("BMP", "Missing", bitmap));
  EXPECT_TRUE(archive.ReadBitmap("BMP", "Pic", bitmap));
  ASSERT_NE(bitmap, nullptr);
  // The column comes first: (2, 1) is element 1 * 3 + 2 = 5.
  EXPECT_EQ(bitmap->Pixel(2, 1), 0x0841);
  // The result says only whether the entry exists. An entry that does not decode still gives true
  // but clears the pointer, so a caller has to check both.
  EXPECT_TRUE(archive.ReadBitmap("BMP", "Garbage", bitmap));
  EXPECT_EQ(bitmap, nullptr);
}

TEST(Wave, RoundTripAndChunkWalking) {
  TWaveData wave;
  wave.Channels = 2;
  wave.SamplesPerSec = 44100;
  wave.BitsPerSample = 16;
  // A frame is 2 channels of 2 bytes, so these 8 bytes make 2 frames.
  wave.Samples = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint8_t> file = EncodeWave(wave);
  EXPECT_EQ(file.size(), 44u + 8);
  TWaveData back = DecodeWave(file);
  EXPECT_EQ(back.Channels, 2);
  EXPECT_EQ(back.SamplesPerSec, 44100u);
  EXPECT_EQ(back.BitsPerSample, 16);
  EXPECT_EQ(back.Samples, wave.Samples);
  EXPECT_EQ(back.FrameCount(), 2u);

  // An odd-sized chunk before the data is skipped with its pad byte.
  std::vector<uint8_t> with_list(file.begin(), file.begin() + 36);
  // The stated size is 3 but the chunk occupies 4 bytes of content; without skipping the pad byte
  // the reader would look for the next chunk one byte too early.
  const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  with_list.insert(with_list.end(), list, list + sizeof list);
  with_list.insert(with_list.end(), file.begin() + 36, file.end());
  // The RIFF length leaves out its own first 8 bytes, here 64 - 8 = 56. It must grow with the
  // inserted chunk, as it bounds what the reader takes.
  uint32_t riff = static_cast<uint32_t>(with_list.size() - 8);
  std::memcpy(&with_list[4], &riff, 4);
  EXPECT_EQ(DecodeWave(with_list).Samples, wave.Samples);

  // A data size past the end is cut to the bytes present, in whole frames.
  std::vector<uint8_t> long_data = file;
  long_data.pop_back();
  uint32_t huge = 0xFFFFFFF0;
  // Seven sample bytes are left, which is one whole frame of 4; the other 3 are dropped. The RIFF
  // length at offset 4 is overstated in the same way.
  std::memcpy(&long_data[40], &huge, 4);
  std::memcpy(&long_data[4], &huge, 4);
  EXPECT_EQ(DecodeWave(long_data).Samples,
            std::vector<uint8_t>(wave.Samples.begin(), wave.Samples.begin() + 4));

  // In a stream the reader takes only the RIFF length.
  std::vector<uint8_t> entry = file;
  entry.push_back(0xAB);
  TMemoryStream stream(entry);
  EXPECT_EQ(ReadWaveFile(stream).Samples, wave.Samples);
  EXPECT_EQ(stream.Remaining(), 1);
}

TEST(Wave, MalformedFilesAreRefused) {
  TWaveData wave;
  wave.Samples = {0, 0};
  std::vector<uint8_t> good = EncodeWave(wave);
  // Overwrites two bytes of a copy: offset 16 is the format chunk's size, 20 the sample format, 22
  // the channel count and 34 the bits per sample.
  auto patched16 = [&good](size_t pos, uint16_t v) {
    std::vector<uint8_t> b = good;
    std::memcpy(&b[pos], &v, 2);
    return b;
  };
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"not RIFF", patched16(0, 0x5858)},
      {"not PCM", patched16(20, 3)},
      {"no channels", patched16(22, 0)},
      {"twelve bits", patched16(34, 12)},
      {"format chunk past the end", patched16(16, 0xFFFF)},
      {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
      {"empty", {}},
  };
  for (const auto& [what, bytes] : cases) EXPECT_THROW(DecodeWave(bytes), EReadError) << what;
}

}  // namespace
