#include "platform/surface.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

Surface::Surface(int32_t width, int32_t height) { Resize(width, height); }

// Negative sizes count as 0. The old picture is lost, the clip is reset, and pointers taken from
// Pixels or Row become invalid.
void Surface::Resize(int32_t width, int32_t height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  pixels_.assign(static_cast<size_t>(width_) * height_, 0);
  clip_ = Bounds();
}

void Surface::SetClip(const TRect& clip) {
  // A clip wholly outside the picture becomes empty, so nothing is drawn until it is set again.
  if (!IntersectRect(clip_, clip, Bounds())) clip_ = TRect{};
}

void Surface::Fill(Color565 c) { FillRect(clip_, c); }

void Surface::FillRect(const TRect& r, Color565 c) {
  TRect area;
  if (!IntersectRect(area, r, clip_)) return;
  for (int32_t y = area.Top; y < area.Bottom; ++y) {
    Color565* row = Row(y);
    std::fill(row + area.Left, row + area.Right, c);
  }
}

// The sides leave out the corner rows: for {0, 0, 10, 5} the top is row 0, the bottom row 4 and
// the sides rows 1 to 3.
void Surface::FrameRect(const TRect& r, Color565 c) {
  if (r.IsEmpty()) return;
  FillRect(TRect{r.Left, r.Top, r.Right, r.Top + 1}, c);
  FillRect(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, c);
  FillRect(TRect{r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}, c);
  FillRect(TRect{r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, c);
}

void Surface::PutPixel(int32_t x, int32_t y, Color565 c) {
  if (PtInRect(clip_, TPoint{x, y})) Row(y)[x] = c;
}

void Surface::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Color565 c) {
  // Bresenham over 64-bit error terms, so far-off end points cannot overflow.
  const int64_t dx = std::llabs(int64_t{x1} - x0);
  // Kept negative so that one error term serves both axes. From (0, 0) to (4, 2), dx is 4, dy is
  // -2, and the pixels are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
  const int64_t dy = -std::llabs(int64_t{y1} - y0);
  const int32_t sx = x0 < x1 ? 1 : -1;
  const int32_t sy = y0 < y1 ? 1 : -1;
  int64_t err = dx + dy;
  for (;;) {
    PutPixel(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    // Taken once, before either step changes err, so both tests judge the same point and a
    // diagonal step is possible.
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

namespace {

// Where the picture is not the key colour, the destination pixel becomes `paint(picture, under)`;
// eight pixels at a time, as a select without a branch. This is the hottest loop of a drawn
// frame, and the optimiser does not turn the plain conditional store into vector code by itself.
// `paint` takes eight pixels or one alike.
template <typename Paint>
void KeyedRow(const Color565* in, Color565* out, int32_t w, Color565 key, Paint paint) {
  using Pixels8 = Color565 __attribute__((vector_size(16)));
  const Pixels8 keys = Pixels8{} + key;
  int32_t i = 0;
  for (; i + 8 <= w; i += 8) {
    Pixels8 picture, under;
    std::memcpy(&picture, in + i, sizeof picture);
    std::memcpy(&under, out + i, sizeof under);
    const Pixels8 shows = reinterpret_cast<Pixels8>(picture != keys);
    under = (paint(picture, under) & shows) | (under & ~shows);
    std::memcpy(out + i, &under, sizeof under);
  }
  for (; i < w; ++i)
    if (in[i] != key) out[i] = static_cast<Color565>(paint(in[i], out[i]));
}

void BlitKeyedRow(const Color565* in, Color565* out, int32_t w, Color565 key) {
  KeyedRow(in, out, w, key, [](auto picture, auto) { return picture; });
}

// Five eighths of a colour, of one pixel or eight: a half and an eighth of each channel, masked
// so no bit crosses into the next channel.
template <typename Pixels>
Pixels Darkened(Pixels c) {
  return static_cast<Pixels>(((c >> 1) & 0x7BEF) + ((c >> 3) & 0x18E3));
}

void ShadeKeyedRow(const Color565* in, Color565* out, int32_t w, Color565 key) {
  KeyedRow(in, out, w, key, [](auto, auto under) { return Darkened(under); });
}

// The part of `src` of `source` that lands inside the clip rectangle when placed at (x, y): `f`
// gets each row's source pixels, its destination pixels and the row's width.
template <typename RowFunction>
void ForClippedRows(Surface& dest, const TRect& clip, int32_t x, int32_t y, const Surface& source,
                    const TRect& src, RowFunction f) {
  // Source rectangle limited to the source picture; the destination moves with any cut.
  TRect from;
  if (!IntersectRect(from, src, source.Bounds())) return;
  int64_t dstLeft = int64_t{x} + (from.Left - src.Left);
  int64_t dstTop = int64_t{y} + (from.Top - src.Top);
  // Then the destination limited to the clip rectangle, cutting the source the same way.
  const int64_t left = std::max<int64_t>(dstLeft, clip.Left);
  const int64_t top = std::max<int64_t>(dstTop, clip.Top);
  const int64_t right = std::min<int64_t>(dstLeft + from.Width(), clip.Right);
  const int64_t bottom = std::min<int64_t>(dstTop + from.Height(), clip.Bottom);
  if (left >= right || top >= bottom) return;
  const int32_t srcX = from.Left + static_cast<int32_t>(left - dstLeft);
  const int32_t srcY = from.Top + static_cast<int32_t>(top - dstTop);
  const int32_t w = static_cast<int32_t>(right - left);
  for (int32_t row = 0; row < bottom - top; ++row)
    f(source.Row(srcY + row) + srcX, dest.Row(static_cast<int32_t>(top) + row) + left, w);
}

}  // namespace

void Surface::Blit(int32_t x, int32_t y, const Surface& source, const TRect& src, bool transparent,
                   Color565 key) {
  ForClippedRows(*this, clip_, x, y, source, src, [&](const Color565* in, Color565* out, int32_t w) {
    if (transparent)
      BlitKeyedRow(in, out, w, key);
    else
      std::copy(in, in + w, out);
  });
}

void Surface::Shade(int32_t x, int32_t y, const Surface& source, const TRect& src, bool transparent,
                    Color565 key) {
  ForClippedRows(*this, clip_, x, y, source, src, [&](const Color565* in, Color565* out, int32_t w) {
    if (transparent)
      ShadeKeyedRow(in, out, w, key);
    else
      std::transform(out, out + w, out, Darkened<Color565>);
  });
}

bool Surface::SaveBmp(const std::string& path) const {
  const std::vector<uint8_t> file = EncodeBitmap24(Pixels(), width_, height_, static_cast<size_t>(width_));
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!f) return false;
  if (std::fwrite(file.data(), 1, file.size(), f.get()) != file.size()) return false;
  return std::fflush(f.get()) == 0;
}

}  // namespace platform
