#include "anim/image_registry.h"

#include <gtest/gtest.h>

namespace {

constexpr platform::Color565 kKey = 0xF81F;  // magenta, the transparent colour

// A 3 x 2 grid of 4 x 4 frames; frame n is filled with colour n + 1 and has a transparent
// top-left pixel.
platform::Surface FrameGrid() {
  platform::Surface s(12, 8);
  for (int32_t n = 0; n < 6; ++n) {
    const TRect r = Bounds((n % 3) * 4, (n / 3) * 4, 4, 4);
    s.FillRect(r, static_cast<platform::Color565>(n + 1));
    s.PutPixel(r.Left, r.Top, kKey);
  }
  return s;
}

TEST(ImageRegistry, DrawsTheNumberedFrameWithTheTransparentColourSkipped) {
  TDXRegisterAnimate reg;
  TPictureItem* item = reg.Add("Ball_Move", FrameGrid(), 4, 4, true, kKey);
  ASSERT_EQ(item->PatternCount(), 6);

  platform::Surface screen(20, 20);
  screen.Fill(0x1111);
  item->Draw(screen, 5, 6, 4);          // second row, middle column
  EXPECT_EQ(screen.Row(6)[5], 0x1111);  // transparent pixel kept the background
  EXPECT_EQ(screen.Row(6)[6], 5);
  EXPECT_EQ(screen.Row(9)[8], 5);
  EXPECT_EQ(screen.Row(10)[9], 0x1111);  // nothing beyond the frame

  item->Transparent = false;
  item->Draw(screen, 0, 0, 0);
  EXPECT_EQ(screen.Row(0)[0], kKey);
}

TEST(ImageRegistry, FramesOutsideTheGridAndPartlyOffscreenDrawsAreSafe) {
  TDXRegisterAnimate reg;
  TPictureItem* item = reg.Add("grid", FrameGrid(), 4, 4, false, 0);
  platform::Surface screen(10, 10);
  for (int32_t bad : {-1, 6, 1000}) {
    EXPECT_TRUE(item->PatternRect(bad).IsEmpty()) << bad;
    item->Draw(screen, 0, 0, bad);
  }
  screen.Fill(0);
  item->Draw(screen, -2, 8, 1);  // clipped on the left and at the bottom
  EXPECT_EQ(screen.Row(8)[0], 2);
  EXPECT_EQ(screen.Row(9)[1], 2);
  EXPECT_EQ(screen.Row(9)[2], 0);
  item->Draw(screen, 1'000'000, -1'000'000, 2);  // far away: nothing, no overflow
}

TEST(ImageRegistry, PatternLargerThanThePictureMeansOneFrame) {
  TDXRegisterAnimate reg;
  TPictureItem* item = reg.Add("panel", FrameGrid(), 40, 4, false, 0);
  EXPECT_EQ(item->PatternCount(), 1);
  EXPECT_EQ(item->PatternRect(0), (TRect{0, 0, 12, 8}));
}

TEST(ImageRegistry, NamesAreFoundWithoutRegardToCaseAndReplaced) {
  TDXRegisterElement reg;
  reg.Add("Fon_Quietness", platform::Surface(2, 2), 2, 2, false, 0);
  TPictureItem* found = reg.Find("FON_QUIETNESS");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Name, "Fon_Quietness");
  EXPECT_EQ(reg.Find("Fon"), nullptr);

  reg.Add("fon_quietness", platform::Surface(4, 4), 2, 2, false, 0);
  EXPECT_EQ(reg.Count(), 1u);
  EXPECT_EQ(reg.Find("Fon_Quietness")->Picture.Width(), 4);
  reg.Remove("FON_quietness");
  EXPECT_EQ(reg.Count(), 0u);
}

}  // namespace
