#pragma once
#include <algorithm>
#include <cstdint>

// Integer rectangle and point of the engine, the platform layer and the file formats alike (so it
// lives with the services every library links): Right and Bottom are exclusive.
struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  constexpr int32_t Width() const { return Right - Left; }
  constexpr int32_t Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Bounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  return TRect{left, top, left + width, top + height};
}

// Union as the platform's UnionRect: an empty operand does not widen the result.
constexpr TRect UnionRect(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

// Intersection; returns false (and an empty rectangle) when they do not overlap.
constexpr bool IntersectRect(TRect& out, const TRect& a, const TRect& b) {
  out = TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
              std::min(a.Bottom, b.Bottom)};
  if (out.IsEmpty()) {
    out = TRect{};
    return false;
  }
  return true;
}

// True when the two rectangles share at least one pixel.
constexpr bool Intersects(const TRect& a, const TRect& b) {
  TRect overlap;
  return IntersectRect(overlap, a, b);
}

constexpr bool PtInRect(const TRect& r, const TPoint& p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}
