#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/surface.h"
#include "platform/sys/geometry.h"

namespace platform {

// Layout flags of rectangle text output, with the values the data and the screens use.
enum TextFlags : uint32_t {
  dtLeft = 0,
  dtCenter = 1,
  dtRight = 2,
  dtVCenter = 4,
  dtWordBreak = 16,
  dtSingleLine = 32,
  dtExpandTabs = 64,
  dtNoClip = 256,
  dtNoPrefix = 2048,
};

// How a run of text looks: a face by name, a character height in pixels, a COLORREF colour
// (0x00BBGGRR) and a rotation in degrees, counter-clockwise about the top-left corner of the
// text's box.
struct TextStyle {
  std::string_view Face;  // held only while the text is drawn or measured
  int32_t Size = 12;
  uint32_t Color = 0xFFFFFF;
  double Angle = 0;
};

// The fonts text is drawn with. Face names are found among the font files made known with
// AddFontFile (by their family name, or family and style such as "DejaVu Sans Bold") and then
// through the substitutes a folder's font set offers for the usual desktop faces ("Arial" is
// drawn with DejaVu Sans); an unknown face falls back to the default sans face, so text never
// goes missing. UTF-8 text; Cyrillic and every script of the files render.
class Fonts {
 public:
  // The process-wide font table, as the system's own font list is process-wide.
  static Fonts& System();

  virtual ~Fonts() = default;

  // Makes every font file of the folder known (the project ships DejaVu there) and takes its
  // faces as the substitutes of the usual desktop faces. False when the folder holds no font.
  virtual bool UseFolder(const std::string& folder) = 0;
  // Makes one font file known under its family name; false when it cannot be read.
  virtual bool AddFontFile(const std::string& path) = 0;
  virtual bool RemoveFontFile(const std::string& path) = 0;
  // The file a face resolves to; empty when no font is known at all.
  virtual std::string ResolveFace(std::string_view face) = 0;

  // Size of the text laid out in a box `width` wide with `flags` (word break uses the width).
  virtual TPoint Measure(const TextStyle& style, std::string_view text, int32_t width, uint32_t flags) = 0;
  // Draws the text into `box` (clipped to it unless dtNoClip), blended over the pixels below.
  virtual void Draw(Surface& dest, const TextStyle& style, const TRect& box, std::string_view text,
                    uint32_t flags) = 0;
};

}  // namespace platform
