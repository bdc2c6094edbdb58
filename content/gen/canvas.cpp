/*
 * Provides the float-colour canvas, signed distance functions and shading from which pictures are
 * drawn by formula. Distances are negative inside a shape and zero on its outline, while the
 * lighting and noise functions supply colour for single points. Blend composites such colours into
 * a row-by-row pixel array that keeps colour and coverage apart. Colours may exceed 1 while
 * drawing; the conversions to RGBA or 16-bit pixels clamp them at the end.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

Rgb operator+(Rgb a, Rgb b) { return {a.R + b.R, a.G + b.G, a.B + b.B}; }
Rgb operator*(Rgb a, float k) { return {a.R * k, a.G * k, a.B * k}; }
// t = 0 gives a and t = 1 gives b; t is not clamped, so values beyond that range extrapolate.
Rgb Mix(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }
Rgb Rgb8(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

Canvas::Canvas(int32_t width, int32_t height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

// Lays a colour over the pixel, which must lie within the canvas. Stored colour is not
// premultiplied, hence the division by the new coverage: half-opaque white over half-opaque black
// gives alpha 0.75 and grey 0.5 / 0.75 = 0.67.
void Canvas::Blend(int32_t x, int32_t y, Rgb colour, float alpha) {
  Pixel& p = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  const float out = alpha + p.Alpha * (1 - alpha);
  if (out <= 0) return;
  p.Colour = (colour * alpha + p.Colour * (p.Alpha * (1 - alpha))) * (1 / out);
  p.Alpha = out;
}

// These pixels have no alpha, so coverage below a third becomes the key and the rest is mixed with
// `edge`, the colour expected behind the outline. At alpha 0.5 the result is halfway between the
// two.
TBitmapImage Canvas::ToBitmap(uint16_t transparentKey, Rgb edge) const {
  TBitmapImage image;
  image.Width = width_;
  image.Height = height_;
  image.Pixels.reserve(pixels_.size());
  const auto channel = [](float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  for (const Pixel& p : pixels_) {
    if (p.Alpha < 1.0f / 3) {
      image.Pixels.push_back(transparentKey);
      continue;
    }
    const Rgb c = Mix(edge, p.Colour, p.Alpha);
    uint16_t pixel = platform::Rgb565(channel(c.R), channel(c.G), channel(c.B));
    // A drawn pixel must never turn into the key by rounding.
    if (pixel == transparentKey) pixel ^= 1;
    image.Pixels.push_back(pixel);
  }
  return image;
}

std::vector<uint8_t> Canvas::ToRgba() const {
  std::vector<uint8_t> out;
  out.reserve(pixels_.size() * 4);
  // Clamping comes before the cast because highlights can exceed 1 and would wrap around in a
  // byte.
  const auto channel = [](float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  for (const Pixel& p : pixels_) {
    out.push_back(channel(p.Colour.R));
    out.push_back(channel(p.Colour.G));
    out.push_back(channel(p.Colour.B));
    out.push_back(channel(p.Alpha));
  }
  return out;
}

TBitmapImage Canvas::ToDitheredBitmap(uint16_t transparentKey, Rgb edge) const {
  static constexpr float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  TBitmapImage image;
  image.Width = width_;
  image.Height = height_;
  image.Pixels.reserve(pixels_.size());
  // A channel of `levels` steps, nudged by the dither threshold before it is cut.
  const auto cut = [](float v, int levels, float threshold) {
    const float scaled = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(levels - 1);
    // The fraction decides how many of the 16 cells round up. Red 0.5 scales to 15.5: cells 8 to
    // 15 yield 16 and cells 0 to 7 yield 15, which averages to 15.5.
    return std::min(static_cast<int>(scaled + threshold), levels - 1);
  };
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) {
      const Pixel& p = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
      if (p.Alpha < 1.0f / 3) {
        image.Pixels.push_back(transparentKey);
        continue;
      }
      const Rgb c = Mix(edge, p.Colour, p.Alpha);
      // Thresholds run from 1/32 to 31/32 and depend only on the pixel's position, so the pattern
      // repeats every four pixels.
      const float t = (kBayer[y & 3][x & 3] + 0.5f) / 16;
      uint16_t pixel =
          static_cast<uint16_t>((cut(c.R, 32, t) << 11) | (cut(c.G, 64, t) << 5) | cut(c.B, 32, t));
      // Flipping the lowest blue bit keeps a drawn pixel from matching the key.
      if (pixel == transparentKey) pixel ^= 1;
      image.Pixels.push_back(pixel);
    }
  }
  return image;
}

float CircleDistance(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float RoundRectDistance(float x, float y, float cx, float cy, float hw, float hh, float radius) {
  // Folds the point into one quadrant and measures from the corner circle's centre. For half sizes
  // 26 and 13 with radius 5, the middle gives qx = -21, qy = -8 and so -8 - 5 = -13, the depth to
  // the nearest side.
  const float qx = std::abs(x - cx) - hw + radius;
  const float qy = std::abs(y - cy) - hh + radius;
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SegmentDistance(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  // Clamping the projection to the segment gives round ends. The end points must differ, since the
  // squared length is the divisor.
  const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - dx * t, py - dy * t) - halfWidth;
}

Rgb Sphere(Rgb base, float x, float y, float cx, float cy, float r, float shine) {
  const float nx = (x - cx) / r, ny = (y - cy) / r;
  const float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
  return LitSphere(base, nx, ny, nz, shine);
}

Rgb LitSphere(Rgb base, float nx, float ny, float nz, float shine) {
  // Light from the upper left, slightly in front; the viewer looks along -z.
  const float lx = -0.5f, ly = -0.6f, lz = 0.62f;
  // Expects a unit normal with y pointing down, so the negative ly means light from above.
  // Surfaces turned away get no diffuse light, only the 0.22 base.
  const float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
  // Reflection of the light about the normal, compared with the view direction (0, 0, 1).
  const float rz = 2 * (nx * lx + ny * ly + nz * lz) * nz - lz;
  // A larger `shine` narrows the highlight.
  const float specular = std::pow(std::max(0.0f, rz), shine);
  return base * (0.22f + 0.85f * diffuse) + Rgb{1, 1, 1} * (0.9f * specular);
}

namespace {
// Unsigned arithmetic wraps by definition, so negative coordinates work too and the same inputs
// repeat the same value from 0 to 1.
float Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h =
      static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
}  // namespace

float Noise(float x, float y, uint32_t seed) {
  // floor, not truncation, keeps cells even below zero: -0.25 lies in cell -1 at fraction 0.75.
  const int32_t ix = static_cast<int32_t>(std::floor(x)), iy = static_cast<int32_t>(std::floor(y));
  const float fx = x - ix, fy = y - iy;
  // Smoothed weights have zero slope at cell borders, which hides the grid; 0.25 becomes 0.156.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float top = Hash(ix, iy, seed) * (1 - sx) + Hash(ix + 1, iy, seed) * sx;
  const float bottom = Hash(ix, iy + 1, seed) * (1 - sx) + Hash(ix + 1, iy + 1, seed) * sx;
  return top * (1 - sy) + bottom * sy;
}
