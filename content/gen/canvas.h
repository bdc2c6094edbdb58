#pragma once
#include <cstdint>
#include <vector>

#include "data/bitmap_codec.h"

// A small floating-point painting surface for drawing sprites with code. Shapes are given as
// signed distance functions (negative inside) and filled with 4 x 4 supersampling, so edges come
// out anti-aliased; colours come from a shading function evaluated at each pixel's centre.

struct Rgb {
  float R = 0, G = 0, B = 0;
};

Rgb operator+(Rgb a, Rgb b);
Rgb operator*(Rgb a, float k);
Rgb Mix(Rgb a, Rgb b, float t);
// Colour from 0..255 components.
Rgb Rgb8(int r, int g, int b);

class Canvas {
 public:
  Canvas(int32_t width, int32_t height);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // Paints `shade(x, y)` wherever `distance(x, y)` < 0, with `opacity` (0..1) on top of what is
  // there. Both functions take pixel-space coordinates (pixel centres at .5).
  template <class Distance, class Shade>
  void Fill(Distance distance, Shade shade, float opacity = 1.0f) {
    for (int32_t y = 0; y < height_; ++y) {
      for (int32_t x = 0; x < width_; ++x) {
        int inside = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            if (distance(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4) < 0) ++inside;
        if (inside > 0) Blend(x, y, shade(x + 0.5f, y + 0.5f), opacity * static_cast<float>(inside) / 16);
      }
    }
  }

  // The picture for the display: pixels covered less than a third become the transparent key;
  // the partly covered rest is blended towards `edge`, the colour the sprite is mostly seen on,
  // since a colour-keyed blit has no alpha to soften the border with.
  TBitmapImage ToBitmap(uint16_t transparentKey, Rgb edge) const;
  // The same with an ordered 4 x 4 dither before the colours are cut to 16 bits, so that wide
  // gradients (screen backgrounds, glass panels) show no bands on a 16-bit display.
  TBitmapImage ToDitheredBitmap(uint16_t transparentKey, Rgb edge) const;
  // Eight-bit red, green, blue and alpha per pixel, top row first, for pictures that keep their
  // soft edges (the desktop icon).
  std::vector<uint8_t> ToRgba() const;

 private:
  struct Pixel {
    Rgb Colour;
    float Alpha = 0;
  };
  void Blend(int32_t x, int32_t y, Rgb colour, float alpha);

  int32_t width_;
  int32_t height_;
  std::vector<Pixel> pixels_;
};

// Signed distances (negative inside).
float CircleDistance(float x, float y, float cx, float cy, float r);
// A rectangle with corners rounded by `radius`, centre (cx, cy), half sizes hw, hh.
float RoundRectDistance(float x, float y, float cx, float cy, float hw, float hh, float radius);
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by, float halfWidth);

// Lit colour of a point on a sphere whose normal is (nx, ny, nz): diffuse light from the upper
// left and a specular highlight of the given sharpness.
Rgb LitSphere(Rgb base, float nx, float ny, float nz, float shine);
// Lit colour of the sphere of radius r around (cx, cy) at (x, y).
Rgb Sphere(Rgb base, float x, float y, float cx, float cy, float r, float shine);
// A repeatable value noise in 0..1 for stone and texture grain.
float Noise(float x, float y, uint32_t seed);
