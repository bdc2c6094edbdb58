#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/geometry.h"
#include "platform/sys/rgb565.h"

namespace platform {

// An RGB565 picture in memory: the display's back buffer and every decoded picture are Surfaces.
// All drawing is clipped to the clip rectangle (the whole surface unless set).
class Surface {
 public:
  Surface() = default;
  Surface(int32_t width, int32_t height);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  TRect Bounds() const { return TRect{0, 0, width_, height_}; }
  Color565* Pixels() { return pixels_.data(); }
  const Color565* Pixels() const { return pixels_.data(); }
  Color565* Row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const Color565* Row(int32_t y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }

  void Resize(int32_t width, int32_t height);
  void SetClip(const TRect& clip);  // intersected with the surface
  void ResetClip() { clip_ = Bounds(); }
  const TRect& Clip() const { return clip_; }

  void Fill(Color565 c);
  void FillRect(const TRect& r, Color565 c);
  void FrameRect(const TRect& r, Color565 c);
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Color565 c);
  void PutPixel(int32_t x, int32_t y, Color565 c);

  // Copies `src` rectangle of `source` to (x, y); with `transparent`, pixels equal to `key` are skipped.
  void Blit(int32_t x, int32_t y, const Surface& source, const TRect& src, bool transparent = false,
            Color565 key = 0);

  // Darkens what lies under the picture `src` of `source` placed at (x, y) to five eighths of its
  // brightness: a drop shadow that keeps the picture's shape and leaves what it falls on visible.
  // With `transparent`, pixels equal to `key` cast no shadow.
  void Shade(int32_t x, int32_t y, const Surface& source, const TRect& src, bool transparent = false,
             Color565 key = 0);

  // Writes the surface as a 24-bit Windows bitmap file; false when the file cannot be written.
  bool SaveBmp(const std::string& path) const;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<Color565> pixels_;
  TRect clip_{};
};

}  // namespace platform
