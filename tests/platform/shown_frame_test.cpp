/*
 * Checks that the rectangles returned by ShownFrame::Update are enough to rebuild each frame
 * elsewhere, and that they carry few pixels that did not change. A frame is drawn on and given to
 * Update, Screen copies just the returned rectangles, and its copy is then compared with the
 * frame. ShownFrame and Screen both keep their state between steps, so each step depends on those
 * before it.
 */
#include "platform/shown_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

constexpr Color565 kWhite = 0xFFFF;
constexpr Color565 kRed = Rgb565(255, 0, 0);

// The window's side: it receives only the rectangles that Update hands out.
struct Screen {
  Surface pixels;
  int64_t sentArea = 0;
  void Receive(const Surface& frame, const std::vector<TRect>& rects) {
    if (pixels.Width() != frame.Width() || pixels.Height() != frame.Height())
      pixels.Resize(frame.Width(), frame.Height());
    // Starts again at each call, so a step is held to its own limit and not to a running total.
    sentArea = 0;
    for (const TRect& r : rects) {
      pixels.Blit(r.Left, r.Top, frame, r);
      sentArea += int64_t{r.Width()} * r.Height();
    }
  }
  bool Shows(const Surface& frame) const {
    for (int32_t y = 0; y < frame.Height(); ++y)
      for (int32_t x = 0; x < frame.Width(); ++x)
        if (pixels.Row(y)[x] != frame.Row(y)[x]) return false;
    return true;
  }
};

bool Overlap(const std::vector<TRect>& rects) {
  TRect unused;
  // Each pair is compared once. Rectangles that shared pixels would send them twice and count them
  // twice in sentArea.
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j)
      if (IntersectRect(unused, rects[i], rects[j])) return true;
  return false;
}

TEST(ShownFrame, SendsWhatChangedAndLittleElseSoTheScreenFollowsEveryFrame) {
  struct Paint {
    TRect area;
    Color565 colour;
  };
  struct Step {
    const char* what;
    std::vector<Paint> paints;  // drawn on the frame before it is shown
    int64_t maxSent;            // pixels the screen may receive for it
  };
  // The steps build on one picture. In the last one the sprite leaves columns 90 to 97 and takes
  // 91 to 98, so 9 columns of 8 rows may be sent: 72 pixels, not two full sprites.
  const Step steps[] = {
      {"first frame goes whole", {}, 200 * 150},
      {"nothing drawn sends nothing", {}, 0},
      {"one pixel in a corner", {{{199, 149, 200, 150}, kRed}}, 1},
      {"a small sprite in the middle", {{{90, 70, 98, 78}, kRed}}, 8 * 8},
      {"a sprite across two bands of rows", {{{10, 12, 18, 20}, kRed}}, 8 * 8},
      {"two far corners are sent apart",
       {{{0, 0, 2, 2}, kRed}, {{198, 148, 200, 150}, kWhite}},
       2 * 2 + 2 * 2},
      {"a full-width line", {{{0, 100, 200, 101}, kRed}}, 200},
      {"drawn again in the same colour", {{{0, 100, 200, 101}, kRed}, {{90, 70, 98, 78}, kRed}}, 0},
      {"the sprite moves one pixel", {{{90, 70, 98, 78}, kWhite}, {{91, 70, 99, 78}, kRed}}, 9 * 8},
  };
  Surface frame(200, 150);
  frame.Fill(kWhite);
  ShownFrame shown;
  Screen screen;
  for (const Step& step : steps) {
    for (const Paint& p : step.paints) frame.FillRect(p.area, p.colour);
    const std::vector<TRect>& rects = shown.Update(frame);
    screen.Receive(frame, rects);
    EXPECT_TRUE(screen.Shows(frame)) << step.what;
    EXPECT_FALSE(Overlap(rects)) << step.what;
    EXPECT_LE(screen.sentArea, step.maxSent) << step.what;
  }
}

TEST(ShownFrame, StartsOverWholeWhenTheScreenLostItsPicture) {
  Surface frame(64, 48);
  frame.Fill(kWhite);
  ShownFrame shown;
  ASSERT_EQ(shown.Update(frame).size(), 1u);
  EXPECT_TRUE(shown.Update(frame).empty());

  // No pixel has changed since the last Update, so the rectangle that follows comes from Forget
  // alone.
  shown.Forget();
  ASSERT_EQ(shown.Update(frame).size(), 1u);
  EXPECT_EQ(shown.Update(frame).size(), 0u);

  frame.Resize(32, 16);
  const std::vector<TRect>& resized = shown.Update(frame);
  ASSERT_EQ(resized.size(), 1u);
  EXPECT_EQ(resized[0], (TRect{0, 0, 32, 16}));
}

}  // namespace
}  // namespace platform
