/*
 * Checks layered text from its arithmetic up to pixels on the screen. The first tests ask
 * LayeredTextLayers for the copies and compare colour, box, size and angle; the next ones measure
 * and draw real glyphs, where bounds are loose because glyph shapes depend on the font. The
 * remaining tests set font properties by path and follow labels frame by frame. Copies are
 * numbered k, and with the default direction they are drawn from k = Copies - 1 down to 0, the
 * front copy last.
 */
#include <gtest/gtest.h>

#include "data/published.h"
#include "ui/controls.h"
#include "ui/font.h"
#include "ui/labels.h"
#include "ui_fixture.h"

namespace {

class TextTest : public UiTest {};

std::vector<TTextLayer> Layers(const TGPFont& font, const TRect& box, TGPAlignment alignment, bool shift) {
  std::vector<TTextLayer> layers;
  LayeredTextLayers(font, box, alignment, shift, layers);
  return layers;
}

TEST_F(TextTest, CopiesTakeTheirColoursFromTheRampInDrawingOrder) {
  TGPFont font;
  font.Copies = 3;
  font.ColorFront = 0x000000;
  // With red in the lowest byte, the three copies get 2 x 85 = 170, 85 and 0, the farthest colour
  // first so that the front colour lands on top.
  font.ColorBackground = 0x0000FF;  // pure red: the red step is round(255 / 3) = 85
  std::vector<uint32_t> colors;
  for (const TTextLayer& layer : Layers(font, Bounds(0, 0, 100, 40), gaNo, false))
    colors.push_back(layer.Color);
  EXPECT_EQ(colors, (std::vector<uint32_t>{170, 85, 0})) << "down: the top copy in the front colour";

  font.CopiesDirection = cdUp;
  colors.clear();
  for (const TTextLayer& layer : Layers(font, Bounds(0, 0, 100, 40), gaNo, false))
    colors.push_back(layer.Color);
  EXPECT_EQ(colors, (std::vector<uint32_t>{0, 85, 170}));

  // A falling ramp: red goes down from 240 in steps of 240 / 2 = 120, giving 0xF0 and then 0x78,
  // with no borrow into other channels.
  font.ColorFront = 0x0000F0;
  font.ColorBackground = 0x000000;
  font.Copies = 2;
  font.CopiesDirection = cdUp;
  colors.clear();
  for (const TTextLayer& layer : Layers(font, Bounds(0, 0, 100, 40), gaNo, false))
    colors.push_back(layer.Color);
  EXPECT_EQ(colors, (std::vector<uint32_t>{0xF0, 0x78})) << "each channel stays within its byte";

  font.Copies = 0;
  EXPECT_TRUE(Layers(font, Bounds(0, 0, 100, 40), gaNo, false).empty());
}

TEST_F(TextTest, ShiftsAddUpAndSizesGrowPerCopy) {
  TGPFont font;
  font.Copies = 2;
  font.DX = 1.5;
  auto layers = Layers(font, Bounds(10, 20, 100, 40), gaCenter, true);
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].Box.Left, 12) << "k = 1: round(1.5) = 2";
  EXPECT_EQ(layers[1].Box.Left, 12) << "k = 0 moves no further";
  // With gaNo and shift off the box stays at its own left edge although DX is set.
  EXPECT_EQ(Layers(font, Bounds(10, 20, 100, 40), gaNo, false)[0].Box.Left, 10);

  font.Copies = 3;
  font.DSize = 0.5;
  font.Size = 20;
  font.Rotated = 10;
  font.Direction = 5;
  // The angle is Direction + k * Rotated: 5 + 2 * 10 = 25 for k = 2, and 5 for k = 0.
  layers = Layers(font, Bounds(0, 0, 100, 40), gaNo, false);
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_GT(layers[0].Size, layers[1].Size) << "k = 2 is drawn larger than k = 1";
  EXPECT_DOUBLE_EQ(layers[0].Angle, 25);
  EXPECT_DOUBLE_EQ(layers[2].Angle, 5);
}

TEST_F(TextTest, LayeredTextIsMeasuredOverAllItsCopies) {
  TGPFont font;
  font.Name = "Arial";
  font.Size = 30;
  const TRect box = Bounds(100, 100, 400, 60);
  const TRect one = MeasureLayeredText(font, box, "Рекорды", gaNo, true);
  ASSERT_FALSE(one.IsEmpty()) << "Cyrillic is measured with a real font";
  EXPECT_EQ(one.Left, 100);
  EXPECT_GT(one.Width(), 60);

  font.Copies = 3;
  font.DX = 2;
  font.DY = 1;
  const TRect three = MeasureLayeredText(font, box, "Рекорды", gaNo, true);
  EXPECT_EQ(three.Left, 104) << "k = 2 moves by 4, k = 1 by 2 more, k = 0 by nothing";
  // The copies start at x = 104, 106 and 106, so their union is 2 wider than one copy; downwards
  // they start at 102, 103 and 103, which adds 1.
  EXPECT_EQ(three.Width(), one.Width() + 2);
  EXPECT_EQ(three.Height(), one.Height() + 1);

  const TRect wrapped = MeasureLayeredText(TGPFont{}, Bounds(0, 0, 120, 200), "", gaNo, false);
  EXPECT_TRUE(wrapped.IsEmpty());
  TGPFont narrow;
  narrow.Name = "Arial";
  narrow.Size = 20;
  // The wide box gives the height of the unwrapped text as a yardstick, so no font metrics need to
  // be known.
  const TRect line = MeasureLayeredText(narrow, Bounds(0, 0, 2000, 200), "one two three four", gaNo, false);
  const TRect lines = MeasureLayeredText(narrow, Bounds(0, 0, 120, 200), "one two three four", gaNo, false);
  EXPECT_GT(lines.Height(), line.Height()) << "words wrap inside a narrow box";
  EXPECT_LE(lines.Width(), 120);
}

TEST_F(TextTest, TextIsDrawnInsideItsBoxInItsColour) {
  TGPFont font;
  font.Name = "Times New Roman";
  font.Size = 28;
  font.ColorFront = 0x0000FF;
  Screen().Fill(0);
  const TRect box = Bounds(50, 50, 300, 40);
  DrawLayeredText(Screen(), font, box, "Ёлка и ель", gaCenter, false);
  EXPECT_GT(InkIn(box), 100);
  // Bounds takes a width and a height, so the box ends at y = 90; the strips above and below it
  // must stay black.
  EXPECT_EQ(InkIn(Bounds(0, 0, 800, 50)), 0);
  EXPECT_EQ(InkIn(Bounds(0, 90, 800, 510)), 0) << "clipped to its box";
  // Only pixels of the exact front colour count, which leaves out blended glyph edges.
  int32_t red = 0;
  for (int32_t y = box.Top; y < box.Bottom; ++y)
    for (int32_t x = box.Left; x < box.Right; ++x)
      if (Screen().Row(y)[x] == platform::Rgb565(255, 0, 0)) ++red;
  EXPECT_GT(red, 20) << "the glyphs' cores are the front colour";

  // Turned a quarter, a line of text stands upright.
  Screen().Fill(0);
  // With the default direction a single copy has k = 0, and Rotated would not turn it.
  font.Rotated = 90;
  font.CopiesDirection = cdUp;  // the one copy has k = 1: turned by Rotated
  DrawLayeredText(Screen(), font, Bounds(200, 400, 300, 40), "Tezbrolin", gaNo, false);
  int32_t top = 600, bottom = 0, left = 800, right = 0;
  for (int32_t y = 0; y < 600; ++y)
    for (int32_t x = 0; x < 800; ++x)
      if (Screen().Row(y)[x] != 0) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  EXPECT_GT(bottom - top, 2 * (right - left));
}

TEST_F(TextTest, FontPropertiesAreReachedByPath) {
  auto* label = new TGPLabel(kernel.get(), 200);
  // Font.Size goes through the font object and FontSize through the label's own property; both
  // reach the same font. A bad value or an unknown name gives false, not an exception.
  EXPECT_TRUE(SetPropertyPath(*label, "Font.Size", "20"));
  EXPECT_EQ(label->Font->Size, 20);
  EXPECT_TRUE(SetPropertyPath(*label, "FontSize", "22"));
  EXPECT_EQ(label->Font->Size, 22);
  EXPECT_TRUE(SetPropertyPath(*label, "Font.CopiesDirection", "cdUp"));
  EXPECT_EQ(label->Font->CopiesDirection, cdUp);
  EXPECT_FALSE(SetPropertyPath(*label, "Font.Size", "big"));
  EXPECT_FALSE(SetPropertyPath(*label, "Font.Weight", "2"));

  auto* edit = new TGPEdit(kernel.get(), 200);
  EXPECT_TRUE(SetPropertyPath(*edit, "Font.Name", "Courier New"));
  EXPECT_EQ(edit->Font->Name, "Courier New");
  EXPECT_EQ(GetOrdinalProperty(*edit, "FontSize"), 35);
}

TEST_F(TextTest, LabelInAScreenShowsFromTheThirdDrawAfterTheShow) {
  AddPicture("back", 800, 600);
  auto* screen = new TGPForm(kernel.get(), 200);
  screen->Name = "Screen";
  screen->Paint = "back";
  screen->PatternWidth = 800;
  screen->PatternHeight = 600;
  auto* label = new TGPLabel(screen, 200);
  label->Text = "Новая игра";
  label->Left = 100;
  label->Top = 100;
  label->PatternWidth = 400;
  label->PatternHeight = 60;
  label->Font->Size = 30;
  screen->ShowMain(nullptr);
  // The picture's colour, passed as the background so that the picture itself is not counted as
  // ink.
  const platform::Color565 back = platform::Rgb565(10, 200, 50);
  std::vector<bool> shown;
  for (int frame = 0; frame < 5; ++frame) {
    kernel->Draw();
    shown.push_back(InkIn(Bounds(100, 100, 400, 60), back) > 0);
  }
  EXPECT_EQ(shown, (std::vector<bool>{false, false, true, true, true}));
  EXPECT_FALSE(label->NeedsRedraw()) << "a still screen asks for no more frames";

  screen->ShowMain(nullptr);  // shown again: the count starts over
  EXPECT_TRUE(label->NeedsRedraw());
}

TEST_F(TextTest, TwinklingLabelAlternatesShownAndHiddenFrames) {
  auto* label = new TGPLabel(kernel.get(), 200);
  label->Text = "PAUSE";
  label->PaintAlways = true;
  label->Twinkle = 1;
  label->PatternWidth = 300;
  label->PatternHeight = 50;
  label->Font->Size = 30;
  std::vector<bool> shown;
  for (int frame = 0; frame < 6; ++frame) {
    Screen().Fill(0);
    // Drawn directly, outside any screen, so the label shows from its first draw with no wait of
    // two frames. The fill before it keeps a hidden frame from showing the previous frame's ink.
    label->Draw();
    shown.push_back(InkIn(Bounds(0, 0, 300, 50)) > 0);
  }
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, true, false}));
}

}  // namespace
