#include "platform/surface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace platform {
namespace {

constexpr Color565 kRed = Rgb565(255, 0, 0);
constexpr Color565 kBlue = Rgb565(0, 0, 255);

// A 4 x 4 picture: the key colour (0) on the diagonal, red elsewhere.
Surface Sprite() {
  Surface s(4, 4);
  s.Fill(kRed);
  for (int i = 0; i < 4; ++i) s.Row(i)[i] = 0;
  return s;
}

int Count(const Surface& s, Color565 c) {
  int n = 0;
  for (int i = 0; i < s.Width() * s.Height(); ++i) n += s.Pixels()[i] == c;
  return n;
}

TEST(Surface, Rgb565PacksTopBitsOfEachChannel) {
  EXPECT_EQ(Rgb565(255, 255, 255), 0xFFFF);
  EXPECT_EQ(Rgb565(255, 0, 0), 0xF800);
  EXPECT_EQ(Rgb565(0, 255, 0), 0x07E0);
  EXPECT_EQ(FromColorRef(0x00FF0000), 0x001F);  // COLORREF keeps blue in the high byte
}

TEST(Surface, BlitClipsAtEveryEdgeAndNeverWritesOutside) {
  struct Case {
    int x, y;
    int expectedRed;
  };
  // Whole sprite inside: 16 pixels; half off the left edge: 8; a corner off top-left: 4;
  // entirely off the bottom-right: 0; far beyond: 0.
  const Case cases[] = {{2, 2, 16}, {-2, 2, 8}, {-2, -2, 4}, {8, 8, 0}, {6, 6, 4}, {INT32_MAX - 1, 0, 0}};
  for (const Case& c : cases) {
    Surface dst(8, 8);
    const Surface src = [] {
      Surface s(4, 4);
      s.Fill(kRed);
      return s;
    }();
    dst.Blit(c.x, c.y, src, src.Bounds());
    EXPECT_EQ(Count(dst, kRed), c.expectedRed) << "at " << c.x << "," << c.y;
  }
}

TEST(Surface, BlitHonoursClipRectangleAndSourceRectangle) {
  Surface dst(8, 8);
  dst.SetClip(TRect{3, 3, 8, 8});
  Surface src(4, 4);
  src.Fill(kRed);
  // A source rectangle reaching 2 pixels before the picture: the picture lands at (2, 2), and
  // the clip keeps only its part from (3, 3) on.
  dst.Blit(0, 0, src, TRect{-2, -2, 10, 10});
  EXPECT_EQ(Count(dst, kRed), 9);
  EXPECT_EQ(dst.Row(3)[3], kRed);
  EXPECT_EQ(dst.Row(5)[5], kRed);
  EXPECT_EQ(dst.Row(2)[2], 0);
  EXPECT_EQ(dst.Row(6)[6], 0);
}

TEST(Surface, TransparentBlitSkipsOnlyTheKeyColour) {
  Surface dst(4, 4);
  dst.Fill(kBlue);
  const Surface src = Sprite();
  dst.Blit(0, 0, src, src.Bounds(), true, 0);
  EXPECT_EQ(Count(dst, kBlue), 4);  // the diagonal shows the background
  EXPECT_EQ(Count(dst, kRed), 12);
  dst.Blit(0, 0, src, src.Bounds(), false);
  EXPECT_EQ(Count(dst, 0), 4);  // opaque copy also copies the key colour
}

// Rows of every width up to a few blocks of eight, at odd places, with the key scattered and a
// key that is not black: each pixel is the picture's unless it is the key.
TEST(Surface, TransparentBlitOfWideRowsKeepsWhatTheKeyLeaves) {
  const Color565 key = Rgb565(255, 0, 255);
  for (int w = 1; w <= 27; ++w) {
    Surface src(w, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x)
        src.Row(y)[x] = (x * 7 + y) % 3 == 0 ? key : static_cast<Color565>(x + 100 * y);
    Surface dst(40, 5);
    dst.Fill(kBlue);
    dst.Blit(5, 1, src, src.Bounds(), true, key);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= 5 && x < 5 + w && y >= 1 && y < 4;
        const Color565 picture = inside ? src.Row(y - 1)[x - 5] : key;
        ASSERT_EQ(dst.Row(y)[x], picture == key ? kBlue : picture)
            << "width " << w << " at " << x << "," << y;
      }
  }
}

TEST(Surface, FillsAndLinesStayInsideTheClip) {
  Surface s(10, 10);
  s.SetClip(TRect{-5, -5, 3, 3});  // intersected with the surface
  EXPECT_EQ(s.Clip(), (TRect{0, 0, 3, 3}));
  s.FillRect(TRect{-100, -100, 100, 100}, kRed);
  EXPECT_EQ(Count(s, kRed), 9);
  s.ResetClip();
  s.Line(-20, 5, 40, 5, kBlue);  // end points far outside
  EXPECT_EQ(Count(s, kBlue), 10);
  s.FrameRect(TRect{0, 0, 10, 10}, kBlue);
  EXPECT_EQ(Count(s, kBlue), 10 + 36 - 2);  // the frame shares two pixels with the line
}

TEST(Surface, SavesBottomUpBitmapWithPaddedRows) {
  Surface s(3, 2);  // 9 bytes per row, padded to 12
  s.PutPixel(0, 0, 0xFFFF);
  s.PutPixel(2, 1, kBlue);
  const std::string path = std::string(TZB_TEST_TMP) + "/surface_save.bmp";
  ASSERT_TRUE(s.SaveBmp(path));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 54u + 24u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  // The first stored row is the bottom one: its third pixel is blue (B, G, R order).
  EXPECT_EQ(static_cast<uint8_t>(bytes[54 + 6]), 255);
  EXPECT_EQ(static_cast<uint8_t>(bytes[54 + 8]), 0);
  // The top-left pixel, white, starts the second stored row.
  EXPECT_EQ(static_cast<uint8_t>(bytes[54 + 12]), 255);
  EXPECT_EQ(static_cast<uint8_t>(bytes[54 + 13]), 255);
  EXPECT_EQ(static_cast<uint8_t>(bytes[54 + 14]), 255);
  EXPECT_FALSE(s.SaveBmp(std::string(TZB_TEST_TMP) + "/no/such/folder/x.bmp"));
}

}  // namespace
}  // namespace platform
