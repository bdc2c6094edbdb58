#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/published.h"
#include "platform/sys/geometry.h"

namespace platform {
class Surface;
}

// Placement of a screen element (the form field) or of a text (labels, images, text gauges).
enum TGPAlignment : uint8_t { gaNo, gaLeftJustify, gaRightJustify, gaCenter };
inline const std::vector<std::string>& AlignmentMembers() {
  static const std::vector<std::string> members = {"gaNo", "gaLeftJustify", "gaRightJustify", "gaCenter"};
  return members;
}

enum TCopiesDirection : uint8_t { cdDown, cdUp };

// The look of interface text: a face and size, drawn as a stack of copies, each shifted,
// resized, turned and coloured along a ramp from ColorFront towards ColorBackground. Colours are
// COLORREFs (0x00BBGGRR).
class TGPFont : public TPersistent {
 public:
  std::string Name;
  uint8_t Size = 35;
  uint8_t Copies = 1;
  TCopiesDirection CopiesDirection = cdDown;
  double DX = 0;
  double DY = 0;
  double Rotated = 0;
  double DSize = 0;
  uint32_t ColorFront = 0x00FF00;
  uint32_t ColorBackground = 0xFF0000;
  double Direction = 0;

  static const TPropertyTable& Table();
  const TPropertyTable& PublishedProperties() const override { return Table(); }
};

// The character set of all interface text, set from the language: 238 for "407", 1 for "409",
// 204 for "419". Text is UTF-8 whatever it says; it is kept for the screens that read it.
uint8_t& InterfaceCharset();

// One copy of a layered text as it is drawn: where, how large, which colour, which turn.
struct TTextLayer {
  TRect Box;
  int32_t Size = 0;  // character height in pixels
  uint32_t Color = 0;
  double Angle = 0;
};

// The copies of DrawLayeredText in drawing order (the last one lies on top), into `layers`: a
// caller that draws every frame keeps one list, so drawing allocates nothing.
void LayeredTextLayers(const TGPFont& font, const TRect& box, TGPAlignment alignment, bool shiftLayers,
                       std::vector<TTextLayer>& layers);
// Draws the text once per copy of the font into the box (word wrap, tabs expanded, aligned as
// `alignment` says), the layers shifted when `shiftLayers`.
void DrawLayeredText(platform::Surface& surface, const TGPFont& font, const TRect& box, std::string_view text,
                     TGPAlignment alignment, bool shiftLayers);
// The rectangle every copy of the text covers together; empty when nothing would be drawn.
TRect MeasureLayeredText(const TGPFont& font, const TRect& box, std::string_view text, TGPAlignment alignment,
                         bool shiftLayers);

// Plain rectangle text of the edits and grids: a face, a character height in pixels, a colour,
// and the platform's layout flags.
void DrawCanvasText(platform::Surface& surface, std::string_view face, int32_t size, uint32_t color,
                    const TRect& box, std::string_view text, uint32_t flags);
