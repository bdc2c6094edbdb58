/*
 * Turns a font's stack settings into separate text layers and draws or measures them one after
 * another. LayeredTextLayers does the arithmetic for size, colour, position and angle;
 * DrawLayeredText and MeasureLayeredText both take its result through one shared list and use the
 * same layout flags, so that the two agree. DrawCanvasText goes around the layers for plain text.
 */
#include "ui/font.h"

#include <cmath>

#include "platform/fonts.h"
#include "platform/surface.h"

namespace {

// The data gives a label's height as the character cell (ascent and descent); the font engine
// takes the em size, which is that much smaller for the shipped faces.
constexpr double kCellToEm = 1.0 / 1.164;

// Rounds to a whole size: a cell height of 35 gives 30.07 and so 30.
int32_t EmSize(double cellHeight) { return static_cast<int32_t>(std::nearbyint(cellHeight * kCellToEm)); }

uint32_t AlignmentFlags(TGPAlignment alignment) {
  switch (alignment) {
    case gaRightJustify:
      return platform::dtRight;
    case gaCenter:
      return platform::dtCenter;
    default:
      return platform::dtLeft;
  }
}

int32_t Channel(uint32_t color, int shift) { return static_cast<int32_t>((color >> shift) & 0xFF); }

}  // namespace

const TPropertyTable& TGPFont::Table() {
  static const TPropertyTable table(
      "TGPFont", nullptr,
      {StringProperty("Name", &TGPFont::Name), IntProperty("Size", &TGPFont::Size),
       IntProperty("Copies", &TGPFont::Copies),
       EnumProperty("CopiesDirection", &TGPFont::CopiesDirection, {"cdDown", "cdUp"}),
       FloatProperty("DX", &TGPFont::DX), FloatProperty("DY", &TGPFont::DY),
       FloatProperty("Rotated", &TGPFont::Rotated), FloatProperty("DSize", &TGPFont::DSize),
       IntProperty("ColorFront", &TGPFont::ColorFront),
       IntProperty("ColorBackground", &TGPFont::ColorBackground),
       FloatProperty("Direction", &TGPFont::Direction)});
  return table;
}

uint8_t& InterfaceCharset() {
  static uint8_t charset = 1;
  return charset;
}

void LayeredTextLayers(const TGPFont& font, const TRect& box, TGPAlignment alignment, bool shiftLayers,
                       std::vector<TTextLayer>& layers) {
  layers.clear();
  const int32_t copies = font.Copies;
  // Leaves the list empty, so nothing is drawn, and keeps the division by copies below from
  // meeting zero.
  if (copies == 0) return;
  // The colour steps are rounded once; each channel then wraps within its byte.
  int32_t step[3];
  for (int c = 0; c < 3; ++c)
    step[c] = static_cast<int32_t>(std::nearbyint(
        static_cast<double>(Channel(font.ColorBackground, 8 * c) - Channel(font.ColorFront, 8 * c)) /
        copies));
  TRect r = box;
  for (int32_t i = 1; i <= copies; ++i) {
    // The layer's weight for size, shift and angle. Three copies give 1, 2, 3 with cdUp and 2, 1,
    // 0 with cdDown.
    const int32_t k = font.CopiesDirection == cdUp ? i : copies - i;
    TTextLayer layer;
    double size = font.Size;
    // Weight 1 is the nominal size: Size 20 with DSize 0.1 and three copies gives 20, 22, 24 for
    // cdUp and 22, 20, 18 for cdDown, before the em conversion.
    if (font.DSize != 0) size = std::nearbyint(((k - 1) * font.DSize + 1) * font.Size);
    layer.Size = EmSize(size);
    // Pure ColorFront falls to the first cdUp layer or the last cdDown one. From 0x00FF00 towards
    // 0xFF0000 in three copies, cdUp gives 0x00FF00, 0x55AA00 and 0xAA5500; the ramp stops one
    // step short of ColorBackground.
    const int32_t m = font.CopiesDirection == cdUp ? i - 1 : k;
    uint32_t color = 0;
    for (int c = 0; c < 3; ++c)
      color |= static_cast<uint32_t>((Channel(font.ColorFront, 8 * c) + m * step[c]) & 0xFF) << (8 * c);
    layer.Color = color;
    if (shiftLayers) {
      // The shifts add up: every layer moves on from where the previous one was drawn.
      const int32_t dx = static_cast<int32_t>(std::nearbyint(k * font.DX));
      const int32_t dy = static_cast<int32_t>(std::nearbyint(k * font.DY));
      // With DX 2 and three copies, the total offsets are 2, 6, 12 for cdUp and 4, 6, 6 for
      // cdDown.
      r = TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    }
    layer.Box = r;
    if (font.Rotated != 0) layer.Angle = std::nearbyint(k * font.Rotated + font.Direction);
    layers.push_back(layer);
  }
  (void)alignment;
}

namespace {

// The layers of the text being drawn or measured: the screens draw on the main thread only.
std::vector<TTextLayer>& ScratchLayers(const TGPFont& font, const TRect& box, TGPAlignment alignment,
                                       bool shiftLayers) {
  // One list serves all callers, so the returned reference holds its layers only until the next
  // call.
  static std::vector<TTextLayer> layers;
  LayeredTextLayers(font, box, alignment, shiftLayers, layers);
  return layers;
}

}  // namespace

void DrawLayeredText(platform::Surface& surface, const TGPFont& font, const TRect& box, std::string_view text,
                     TGPAlignment alignment, bool shiftLayers) {
  const uint32_t flags = platform::dtWordBreak | platform::dtExpandTabs | AlignmentFlags(alignment);
  for (const TTextLayer& layer : ScratchLayers(font, box, alignment, shiftLayers)) {
    platform::TextStyle style{font.Name, layer.Size, layer.Color, layer.Angle};
    platform::Fonts::System().Draw(surface, style, layer.Box, text, flags);
  }
}

TRect MeasureLayeredText(const TGPFont& font, const TRect& box, std::string_view text, TGPAlignment alignment,
                         bool shiftLayers) {
  const uint32_t flags = platform::dtWordBreak | platform::dtExpandTabs | AlignmentFlags(alignment);
  TRect all{};
  if (text.empty()) return all;
  for (const TTextLayer& layer : ScratchLayers(font, box, alignment, shiftLayers)) {
    platform::TextStyle style{font.Name, layer.Size, layer.Color, layer.Angle};
    const TPoint size = platform::Fonts::System().Measure(style, text, layer.Box.Width(), flags);
    int32_t left = layer.Box.Left;
    // A text 40 wide in a box 100 wide starts 30 in when centred and 60 in when right aligned.
    if (flags & platform::dtCenter) left += (layer.Box.Width() - size.X) / 2;
    if (flags & platform::dtRight) left = layer.Box.Right - size.X;
    all = UnionRect(all, Bounds(left, layer.Box.Top, size.X, size.Y));
  }
  return all;
}

void DrawCanvasText(platform::Surface& surface, std::string_view face, int32_t size, uint32_t color,
                    const TRect& box, std::string_view text, uint32_t flags) {
  // The size goes in as given, without the em conversion of the layered text, so equal numbers do
  // not give equal heights in the two.
  platform::TextStyle style{face, size, color, 0};
  platform::Fonts::System().Draw(surface, style, box, text, flags);
}
