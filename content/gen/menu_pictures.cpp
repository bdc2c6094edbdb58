// Draws the pictures of the main archive's screens into a copy of its source folder and lists
// them in that folder's manifest (section "BMP"), so that the data tool packs them with the
// layout and the texts. It also writes the window message box's element positions ("MsgPos").
//
//   main_pictures FOLDER
//
// The places of the wells, frames and panels drawn into the backgrounds are the places the
// layout (main/Forms/GPInterface.txt) puts its elements; change both together.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "anim/picture_loading.h"
#include "app/award_pictures.h"
#include "canvas.h"

namespace fs = std::filesystem;

namespace {

// ---- palette: deep night blue, glass panels with a cyan rim, amber for what the pointer is on ----

const Rgb kSkyTop = Rgb8(6, 10, 26);
const Rgb kSkyBottom = Rgb8(20, 32, 64);
// Also the edge colour main passes when it makes the bitmaps, so changing it shifts the soft
// borders of the keyed pictures as well as the panels.
const Rgb kGlass = Rgb8(16, 28, 54);
const Rgb kWell = Rgb8(8, 14, 30);
const Rgb kRim = Rgb8(60, 170, 214);
const Rgb kCyan = Rgb8(46, 196, 222);
const Rgb kAmber = Rgb8(255, 176, 64);
const Rgb kSteel = Rgb8(64, 74, 92);
const Rgb kWhite = Rgb8(236, 244, 255);
const Rgb kRed = Rgb8(230, 70, 60);
const Rgb kGreen = Rgb8(90, 210, 110);

// Transparent key of screen pictures: the kernel's colour (magenta).
constexpr uint16_t kKey = kTransparentColor;

// Top left corner and size in pixels. The distance functions take a centre and half sizes instead,
// and RoundRect and Ring do that conversion.
struct Box {
  float X, Y, W, H;
};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// A distance that is negative everywhere, so Fill paints the whole canvas. Fill tests only the
// sign, so shapes here combine with max for overlap and min for union, and need not be true
// distances.
auto Always() {
  return [](float, float) { return -1.0f; };
}
auto Solid(Rgb c) {
  return [c](float, float) { return c; };
}
auto RoundRect(Box b, float r) {
  return [b, r](float x, float y) {
    return RoundRectDistance(x, y, b.X + b.W / 2, b.Y + b.H / 2, b.W / 2, b.H / 2, r);
  };
}
// Inside `b` but outside the same box shrunk by `width`: a frame line.
auto Ring(Box b, float r, float width) {
  // The line lies wholly inside the box edge. With width 2, a point 1 pixel inside gives max(-1,
  // -1) and is painted; one 3 pixels inside gives max(-3, 1) and is not.
  return [b, r, width](float x, float y) {
    const float outer = RoundRectDistance(x, y, b.X + b.W / 2, b.Y + b.H / 2, b.W / 2, b.H / 2, r);
    return std::max(outer, -outer - width);
  };
}
// A vertical gradient across the box.
auto VGradient(Box b, Rgb top, Rgb bottom) {
  // The clamp matters at the borders: Fill shades at the pixel's centre, which can lie just
  // outside a box that covers only part of that pixel.
  return [b, top, bottom](float, float y) { return Mix(top, bottom, Clamp01((y - b.Y) / b.H)); };
}

// ---- pieces shared by the screens ----

// The night sky every screen stands on: a gradient, a soft glow, a faint grain and stars.
void DrawSky(Canvas& c, uint32_t seed) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  c.Fill(Always(), [&](float x, float y) {
    Rgb base = Mix(kSkyTop, kSkyBottom, y / h);
    // The glow is strongest at the bottom middle, 95% of the way down, and falls to about 0.37 of
    // that at 0.55 of the width to either side.
    const float glow = std::exp(
        -(std::pow((x - w * 0.5f) / (w * 0.55f), 2.0f) + std::pow((y - h * 0.95f) / (h * 0.5f), 2.0f)));
    base = base + Rgb8(20, 50, 90) * (0.55f * glow);
    // The grain varies brightness by at most 4% either way. Noise is repeatable, so a seed gives
    // the same sky on every run.
    return base * (0.96f + 0.08f * Noise(x * 0.05f, y * 0.05f, seed));
  });
  for (int i = 0; i < 90; ++i) {
    // Each star property reads the noise at different coordinates or with a shifted seed, so that
    // position, size and brightness don't follow one another. The factor 0.8 keeps stars out of
    // the bottom fifth.
    const float sx = Noise(i * 7.1f, 1.3f, seed + 11) * w, sy = Noise(2.7f, i * 5.3f, seed + 29) * h * 0.8f;
    const float r = 0.6f + 1.1f * Noise(i * 3.3f, i * 1.7f, seed + 5);
    // Fill visits every pixel of the canvas with 16 samples, however small the shape. On an 800 x
    // 600 canvas each star therefore costs about 7.7 million distance calls, and the sky makes 90
    // of these passes.
    c.Fill([=](float x, float y) { return CircleDistance(x, y, sx, sy, r); }, Solid(Mix(kWhite, kCyan, 0.3f)),
           0.35f + 0.5f * Noise(i * 1.1f, 9.0f, seed));
  }
}

// A glass panel: shadow, a tinted body lit from the top, a bright rim and a thin highlight.
void DrawGlass(Canvas& c, Box b, float radius) {
  // The shadow must come first, since the body covers most of it. It reaches 6 pixels right and 8
  // down, so a panel needs that much room before the canvas edge or its shadow is cut.
  c.Fill(RoundRect(Box{b.X + 6, b.Y + 8, b.W, b.H}, radius), Solid(Rgb8(0, 0, 0)), 0.45f);
  c.Fill(RoundRect(b, radius), VGradient(b, Mix(kGlass, kRim, 0.18f), kGlass), 0.92f);
  c.Fill(Ring(b, radius, 2.0f), VGradient(b, Mix(kRim, kWhite, 0.35f), Mix(kRim, kSkyBottom, 0.5f)));
  // Inset by the corner radius on both sides, so the highlight stays on the straight part of the
  // top edge. The box must be wider than twice the radius.
  const Box shine{b.X + radius, b.Y + 3, b.W - 2 * radius, 2};
  c.Fill(RoundRect(shine, 1), Solid(kWhite), 0.25f);
}

// A recessed well for lists, edits and pictures.
void DrawWell(Canvas& c, Box b, float radius) {
  c.Fill(RoundRect(b, radius), VGradient(b, Rgb8(4, 8, 18), kWell));
  c.Fill(Ring(b, radius, 1.5f), VGradient(b, Rgb8(0, 0, 0), Mix(kRim, kGlass, 0.55f)), 0.9f);
}

// The band a screen's title is written on.
void DrawTitleBand(Canvas& c) {
  // A radius of 29 is half the height, which makes both ends full half circles.
  const Box band{120, 18, 560, 58};
  c.Fill(RoundRect(band, 29), VGradient(band, Mix(kGlass, kRim, 0.35f), kGlass), 0.9f);
  c.Fill(Ring(band, 29, 2), Solid(Mix(kRim, kWhite, 0.3f)));
  // Steps over 0, giving one stud at x = 100 and one at 700, just beyond the band's ends at 120
  // and 680 and level with its middle at y = 47.
  for (int side = -1; side <= 1; side += 2) {
    const float cx = 400 + side * 300.0f;
    c.Fill([=](float x, float y) { return CircleDistance(x, y, cx, 47, 9); },
           [=](float x, float y) { return LitSphere(kAmber, (x - cx) / 9, (y - 47) / 9, 0.6f, 20); });
  }
}

// A row of glowing bricks and a ball on its way: the game's own picture in the corner of a screen.
void DrawBrickRow(Canvas& c, float x0, float y0, int count, uint32_t seed) {
  const Rgb colours[] = {Rgb8(220, 80, 70), Rgb8(240, 170, 60), Rgb8(90, 200, 120), Rgb8(70, 150, 230),
                         Rgb8(170, 100, 220)};
  for (int i = 0; i < count; ++i) {
    // Bricks are 48 wide on a step of 52, leaving a gap of 4 pixels, and every second brick hangs
    // 4 pixels lower.
    const Box b{x0 + i * 52.0f, y0 + (i % 2) * 4.0f, 48, 22};
    // The seed only shifts the starting colour: with seed 3 the row runs through colours 3, 4, 0
    // and so on.
    const Rgb base = colours[(i + seed) % 5];
    c.Fill(RoundRect(b, 5), VGradient(b, Mix(base, kWhite, 0.35f), base * 0.6f), 0.85f);
    c.Fill(Ring(b, 5, 1.2f), Solid(Mix(base, kWhite, 0.5f)), 0.8f);
  }
}

void DrawBall(Canvas& c, float cx, float cy, float r, Rgb base) {
  // A faint halo of 2.2 times the radius, painted before the ball so that it shows only around it.
  c.Fill([=](float x, float y) { return CircleDistance(x, y, cx, cy, r * 2.2f); }, Solid(base), 0.12f);
  c.Fill([=](float x, float y) { return CircleDistance(x, y, cx, cy, r); },
         [=](float x, float y) {
           // The offset from the centre, divided by the radius, is the sphere's normal; its z part
           // follows from unit length. An edge pixel can be partly covered while its centre lies
           // outside the circle, where the root's argument would be negative, hence the max with
           // 0.
           const float nx = (x - cx) / r, ny = (y - cy) / r;
           return LitSphere(base, nx, ny, std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny)), 30);
         });
}

// ---- screen backgrounds (800 x 600, opaque) ----

Canvas MainBackground() {
  Canvas c(800, 600);
  DrawSky(c, 17);
  // The four rows stay clear of the glass panel, which starts at y = 150 and is drawn last.
  DrawBrickRow(c, 20, 30, 4, 0);
  DrawBrickRow(c, 576, 30, 4, 2);
  DrawBrickRow(c, 44, 62, 3, 3);
  DrawBrickRow(c, 600, 62, 3, 1);
  // A ball's trail sweeping from the bat to the bricks.
  for (int i = 0; i < 26; ++i) {
    // Runs from 0 to 1 inclusive over the 26 balls. The path starts at (110, 520) above the bat
    // and ends at (200, 260), with the radius growing from 2 to 8 on the way.
    const float t = i / 25.0f;
    const float x = 110 + t * 90, y = 520 - t * 380 + 120 * t * t;
    DrawBall(c, x, y, 2 + 6 * t, Mix(kRim, kCyan, t));
  }
  // The ball itself covers the end of the trail, so it has to be drawn after the loop.
  DrawBall(c, 205, 262, 12, kCyan);
  // The bat at the bottom left.
  const Box bat{60, 540, 110, 18};
  c.Fill(RoundRect(bat, 9), VGradient(bat, Rgb8(230, 235, 245), Rgb8(70, 80, 100)));
  // The red caps overlap the bat's ends and shade with the bat's own box, which has the same top
  // and height.
  c.Fill(RoundRect(Box{60, 540, 22, 18}, 9), VGradient(bat, Rgb8(255, 120, 100), Rgb8(150, 20, 20)));
  c.Fill(RoundRect(Box{148, 540, 22, 18}, 9), VGradient(bat, Rgb8(255, 120, 100), Rgb8(150, 20, 20)));
  DrawGlass(c, Box{250, 150, 300, 432}, 22);
  return c;
}

// Common base of the sub-screens. The callback runs last because its wells have to lie on top of
// the glass; the seed gives each screen its own stars.
Canvas PanelBackground(const std::function<void(Canvas&)>& wells, uint32_t seed) {
  Canvas c(800, 600);
  DrawSky(c, seed);
  DrawTitleBand(c);
  DrawGlass(c, Box{30, 92, 740, 498}, 20);
  wells(c);
  return c;
}

Canvas NewGameBackground() {
  return PanelBackground(
      [](Canvas& c) {
        DrawWell(c, Box{48, 132, 372, 332}, 12);   // subject list
        DrawWell(c, Box{466, 132, 288, 208}, 12);  // preview
        DrawWell(c, Box{466, 404, 288, 46}, 10);   // player name
      },
      23);
}

Canvas OptionsBackground() {
  return PanelBackground(
      [](Canvas& c) {
        DrawWell(c, Box{48, 128, 300, 252}, 12);   // key grid
        DrawWell(c, Box{392, 120, 362, 290}, 12);  // sound, music, mouse
      },
      31);
}

Canvas HelpBackground() {
  return PanelBackground(
      [](Canvas& c) {
        DrawWell(c, Box{48, 128, 250, 236}, 12);   // keys of the bat
        DrawWell(c, Box{48, 378, 250, 146}, 12);   // how to play
        DrawWell(c, Box{316, 100, 438, 346}, 12);  // further keys
      },
      37);
}

Canvas CreditsBackground() {
  return PanelBackground([](Canvas& c) { DrawWell(c, Box{60, 118, 680, 344}, 14); }, 41);
}

Canvas LoadBackground() {
  return PanelBackground(
      [](Canvas& c) {
        // Six slots: columns start at x = 80, 310 and 540, rows at y = 104 and 316, which leaves
        // 50 pixels between columns and 10 between rows.
        for (int row = 0; row < 2; ++row)
          for (int col = 0; col < 3; ++col)
            DrawWell(c, Box{80.0f + col * 230, 104.0f + row * 212, 180, 202}, 12);
      },
      43);
}

// The in-game message screen (460 x 300) and the pause sign (360 x 150): glass with transparent corners.
Canvas FloatingPanel(int32_t w, int32_t h, bool withImageWell) {
  Canvas c(w, h);
  // The 3 pixel margin and the area outside the rounded corners are never painted, so they turn
  // into the transparent key in the bitmap.
  const Box b{3, 3, static_cast<float>(w) - 6, static_cast<float>(h) - 6};
  c.Fill(RoundRect(b, 18), VGradient(b, Mix(kGlass, kRim, 0.25f), Rgb8(10, 18, 36)));
  c.Fill(Ring(b, 18, 2.5f), VGradient(b, Mix(kRim, kWhite, 0.4f), Mix(kRim, kSkyBottom, 0.4f)));
  if (withImageWell) DrawWell(c, Box{16, 16, 104, 104}, 14);
  return c;
}

// ---- controls ----

// Frame order of screen buttons: 0 disabled, 1 under the pointer, 2 normal, 3 pressed.
enum class Look { Disabled, Hot, Normal, Pressed };

// A glossy capsule; `emblem` is drawn on top in the look's colour (nullptr: none).
void DrawCapsule(Canvas& c, Box b, Look look, Rgb glassBehind) {
  // Half the height as radius turns the short sides into half circles, so a box should be at least
  // as wide as it is high.
  const float r = b.H / 2;
  // Normal colours first; each test below replaces both for its own look.
  Rgb body = Mix(kRim, kGlass, 0.45f), rim = Mix(kRim, kWhite, 0.25f);
  if (look == Look::Hot) body = Mix(kAmber, kGlass, 0.35f), rim = Mix(kAmber, kWhite, 0.3f);
  if (look == Look::Pressed) body = Mix(kAmber, kGlass, 0.6f), rim = kAmber;
  if (look == Look::Disabled) body = Mix(kSteel, kGlass, 0.5f), rim = kSteel;
  // Lays the background colour under the whole capsule. The body is one pixel smaller on each
  // side, so its soft edge blends into this colour rather than into the transparent key.
  c.Fill(RoundRect(b, r), Solid(glassBehind));
  const Box inner{b.X + 1, b.Y + 1, b.W - 2, b.H - 2};
  // A pressed capsule is darker at both ends of the gradient: the white at the top drops from 0.3
  // to 0.225 and the bottom factor from 0.55 to about 0.41.
  const float press = look == Look::Pressed ? 0.75f : 1.0f;
  c.Fill(RoundRect(inner, r - 1), VGradient(inner, Mix(body, kWhite, 0.3f * press), body * (0.55f * press)));
  c.Fill(Ring(inner, r - 1, 1.6f), Solid(rim), 0.95f);
  // Leaving out the gloss makes pressed look pushed in and disabled look dull.
  if (look != Look::Pressed && look != Look::Disabled) {
    const Box gloss{b.X + r * 0.6f, b.Y + 3, b.W - r * 1.2f, b.H * 0.36f};
    c.Fill(RoundRect(gloss, gloss.H / 2), VGradient(gloss, kWhite, Mix(body, kWhite, 0.2f)), 0.28f);
  }
}

// Buttons are seen on the glass panels; their frames are stacked top to bottom.
Canvas ButtonStrip(int32_t w, int32_t h, const std::vector<Look>& looks,
                   const std::function<void(Canvas&, Box, Look)>& emblem = {}) {
  // The canvas is one frame wide and as many frames high as there are looks, so the list's length
  // and order define the strip.
  Canvas c(w, h * static_cast<int32_t>(looks.size()));
  for (size_t i = 0; i < looks.size(); ++i) {
    const Box b{0, static_cast<float>(i) * h, static_cast<float>(w), static_cast<float>(h)};
    DrawCapsule(c, b, looks[i], kGlass);
    if (emblem) emblem(c, b, looks[i]);
  }
  return c;
}

// Pressed shares the last colour with normal; only disabled and hot have their own.
Rgb EmblemColour(Look look) {
  return look == Look::Disabled ? Mix(kSteel, kWhite, 0.3f)
         : look == Look::Hot    ? kWhite
                                : Mix(kWhite, kCyan, 0.2f);
}

void Tick(Canvas& c, Box b, Rgb colour) {
  // The strokes scale with the box height, but their half width stays 2.4 pixels: s is about 9.7
  // in a 44 pixel button and 6.2 in a 28 pixel check box.
  const float cx = b.X + b.W / 2, cy = b.Y + b.H / 2, s = b.H * 0.22f;
  c.Fill(
      [=](float x, float y) {
        // Two segments sharing the low corner, joined by min. Drawing them in one Fill avoids
        // blending the joint twice.
        return std::min(SegmentDistance(x, y, cx - s * 1.1f, cy, cx - s * 0.2f, cy + s * 0.9f, 2.4f),
                        SegmentDistance(x, y, cx - s * 0.2f, cy + s * 0.9f, cx + s * 1.4f, cy - s, 2.4f));
      },
      Solid(colour));
}

void Cross(Canvas& c, Box b, Rgb colour) {
  const float cx = b.X + b.W / 2, cy = b.Y + b.H / 2, s = b.H * 0.2f;
  c.Fill(
      [=](float x, float y) {
        return std::min(SegmentDistance(x, y, cx - s, cy - s, cx + s, cy + s, 2.4f),
                        SegmentDistance(x, y, cx - s, cy + s, cx + s, cy - s, 2.4f));
      },
      Solid(colour));
}

// Check box frames: 0 disabled, 1 unchecked under the pointer, 2 unchecked, 3 checked under
// the pointer, 4 checked.
Canvas CheckBoxStrip() {
  constexpr int32_t kSize = 30;
  Canvas c(kSize, kSize * 5);
  for (int i = 0; i < 5; ++i) {
    const Box b{1, i * static_cast<float>(kSize) + 1, kSize - 2.0f, kSize - 2.0f};
    // Frames 1 and 3 are the ones under the pointer, and the checked frames start at 3, so the
    // order of the frames is encoded in these two tests.
    const bool hot = i == 1 || i == 3, checked = i >= 3;
    const Rgb rim = i == 0 ? kSteel : hot ? kAmber : kRim;
    // Fills the frame behind the box with the glass colour, so the one pixel border and the box's
    // soft edge have something to blend with.
    c.Fill(RoundRect(Box{0, i * static_cast<float>(kSize), kSize, kSize}, 8), Solid(kGlass));
    c.Fill(RoundRect(b, 7), VGradient(b, Rgb8(4, 8, 18), kWell));
    c.Fill(Ring(b, 7, 2), Solid(rim));
    if (checked) Tick(c, b, hot ? kWhite : kAmber);
  }
  return c;
}

// Track bar frames (24 x 24 each): 0/1 ends disabled, 2/3 ends under the pointer, 4/5 ends,
// 6/7 unused, 8/9 left and right end pressed, 10 the groove, 11 the knob.
Canvas TrackBarStrip() {
  constexpr float kS = 24;
  Canvas c(24, 24 * 12);
  const auto frame = [](int i) { return Box{0, i * kS, kS, kS}; };
  // Draws one end button: the horizontal stroke is always there, and `plus` adds the vertical one.
  // Even frames are the minus end, odd frames the plus end.
  const auto end = [&](int i, bool plus, Rgb rim, bool pressed, bool disabled) {
    const Box b = frame(i);
    c.Fill(RoundRect(b, 12), Solid(kWell));
    const Box inner{b.X + 2, b.Y + 2, 20, 20};
    c.Fill(RoundRect(inner, 10), VGradient(inner, pressed ? kAmber * 0.6f : Mix(rim, kGlass, 0.3f), kGlass));
    c.Fill(Ring(inner, 10, 1.5f), Solid(rim));
    const float cx = b.X + 12, cy = b.Y + 12;
    c.Fill(
        [=](float x, float y) {
          float d = SegmentDistance(x, y, cx - 5, cy, cx + 5, cy, 1.4f);
          if (plus) d = std::min(d, SegmentDistance(x, y, cx, cy - 5, cx, cy + 5, 1.4f));
          return d;
        },
        Solid(disabled ? kSteel : kWhite));
  };
  end(0, false, kSteel, false, true);
  end(1, true, kSteel, false, true);
  end(2, false, kAmber, false, false);
  end(3, true, kAmber, false, false);
  end(4, false, kRim, false, false);
  end(5, true, kRim, false, false);
  // Frames 6 and 7 repeat the normal look, which keeps the pressed pair at 8 and 9 where the frame
  // order expects it.
  end(6, false, kRim, false, false);
  end(7, true, kRim, false, false);
  end(8, false, kAmber, true, false);
  end(9, true, kAmber, true, false);
  const Box groove = frame(10);
  // The groove fills the frame's full width with square corners, so copies set side by side join
  // without a seam.
  c.Fill(RoundRect(groove, 0), Solid(kGlass));
  c.Fill(RoundRect(Box{0, groove.Y + 9, kS, 6}, 0),
         VGradient(Box{0, groove.Y + 9, kS, 6}, Rgb8(0, 0, 0), Mix(kRim, kWell, 0.5f)));
  const Box knob = frame(11);
  // Only the disc is painted; the rest of the frame stays transparent, so the groove shows around
  // the knob.
  c.Fill([=](float x, float y) { return CircleDistance(x, y, 12, knob.Y + 12, 9.5f); },
         [=](float x, float y) {
           const float nx = (x - 12) / 9.5f, ny = (y - knob.Y - 12) / 9.5f;
           return LitSphere(kAmber, nx, ny, std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny)), 25);
         });
  return c;
}

// ---- grid row headers: four frames per row (disabled, under the pointer, normal, selected);
// only the last 36 pixels of each frame are drawn, so the marker sits just left of the row's text ----

using RowIcon = std::function<void(Canvas&, float cx, float cy, Rgb colour)>;

void Arrow(Canvas& c, float cx, float cy, Rgb colour, float angle) {
  const float ca = std::cos(angle), sa = std::sin(angle);
  // Turns a point given along (u) and across (v) the arrow's direction into canvas coordinates.
  // Since y grows downwards, a positive angle turns clockwise: -pi/2 points up and pi/2 down.
  const auto at = [&](float u, float v) { return std::pair{cx + u * ca - v * sa, cy + u * sa + v * ca}; };
  const auto tip = at(7, 0), left = at(-1, -6), right = at(-1, 6), back = at(-7, 0);
  const float tx = tip.first, ty = tip.second, lx = left.first, ly = left.second;
  const float rx = right.first, ry = right.second, bx = back.first, by = back.second;
  c.Fill(
      [=](float x, float y) {
        // The shaft and both barbs all meet at the tip, and min joins them into one shape.
        return std::min({SegmentDistance(x, y, bx, by, tx, ty, 1.8f),
                         SegmentDistance(x, y, tx, ty, lx, ly, 1.8f),
                         SegmentDistance(x, y, tx, ty, rx, ry, 1.8f)});
      },
      Solid(colour));
}

// Frames are stacked row by row with four states each, so state 1 of row 2 is frame 9 and starts
// at y = 288 when h is 32. `icon` is asked for the drawing of a row by its index.
Canvas RowHeaders(int32_t w, int32_t h, int rows, const std::function<RowIcon(int)>& icon) {
  Canvas c(w, h * rows * 4);
  for (int row = 0; row < rows; ++row) {
    for (int state = 0; state < 4; ++state) {
      const float top = static_cast<float>((row * 4 + state) * h);
      // The radius is at most 14 and leaves 2 pixels above and below in low rows: 30 pixel rows
      // get 13. With the centre 20 from the right edge, the disc stays within the last 34 pixels.
      const float cx = w - 20.0f, cy = top + h / 2.0f, r = std::min(14.0f, h / 2.0f - 2);
      const Rgb rim = state == 0 ? kSteel : state == 1 ? kAmber : state == 3 ? kWhite : kRim;
      const Rgb fill = state == 3 ? kAmber * 0.7f : state == 1 ? Mix(kAmber, kWell, 0.6f) : kWell;
      c.Fill([=](float x, float y) { return CircleDistance(x, y, cx, cy, r); },
             [=](float, float y) {
               // The gradient's position is 0 at the top of the disc and 1 at its bottom.
               return Mix(Mix(fill, kWhite, 0.15f), fill, Clamp01((y - cy + r) / (2 * r)));
             });
      c.Fill(
          [=](float x, float y) {
            const float d = CircleDistance(x, y, cx, cy, r);
            // The same frame line as Ring makes, here 1.6 pixels wide inside the circle.
            return std::max(d, -d - 1.6f);
          },
          Solid(rim));
      // Drawn last, over disc and rim. The disabled and normal states have their own colours; the
      // pointer and selected states both use white.
      icon(row)(c, cx, cy, state == 0 ? kSteel : state == 2 ? Mix(kWhite, kCyan, 0.3f) : kWhite);
    }
  }
  return c;
}

RowIcon Dot() {
  return [](Canvas& c, float cx, float cy, Rgb colour) {
    c.Fill([=](float x, float y) { return CircleDistance(x, y, cx, cy, 3.5f); }, Solid(colour));
  };
}

// Up, down, left, right, fire, second fire: the bat's six keys.
RowIcon KeyIcon(int row) {
  // The row number picks the drawing, so the order here has to match the order of the key rows.
  // Any row from 5 up gets the second fire icon.
  constexpr float kPi = 3.14159265f;
  switch (row) {
    case 0:
      return [=](Canvas& c, float x, float y, Rgb k) { Arrow(c, x, y, k, -kPi / 2); };
    case 1:
      return [=](Canvas& c, float x, float y, Rgb k) { Arrow(c, x, y, k, kPi / 2); };
    case 2:
      return [=](Canvas& c, float x, float y, Rgb k) { Arrow(c, x, y, k, kPi); };
    case 3:
      return [=](Canvas& c, float x, float y, Rgb k) { Arrow(c, x, y, k, 0); };
    case 4:
      return [](Canvas& c, float cx, float cy, Rgb k) {
        c.Fill([=](float x, float y) { return CircleDistance(x, y, cx, cy + 2, 4.5f); }, Solid(k));
        c.Fill([=](float x, float y) { return SegmentDistance(x, y, cx, cy - 9, cx, cy - 4, 1.4f); },
               Solid(k));
      };
    default:
      // Two smaller shots side by side, 4 pixels left and right of the centre, where the first
      // fire key has a single larger one.
      return [](Canvas& c, float cx, float cy, Rgb k) {
        for (int i = -1; i <= 1; i += 2) {
          const float ox = cx + i * 4.0f;
          c.Fill([=](float x, float y) { return CircleDistance(x, y, ox, cy + 2, 3.2f); }, Solid(k));
          c.Fill([=](float x, float y) { return SegmentDistance(x, y, ox, cy - 8, ox, cy - 3, 1.2f); },
                 Solid(k));
        }
      };
  }
}

// ---- pictures of messages, medals and ranks (96 x 96 unless noted) ----

Canvas Emblem(const std::function<void(Canvas&)>& draw) {
  // Shared disc for the message pictures: a dark sphere with a rim. `draw` runs last and paints
  // its symbol over both.
  Canvas c(96, 96);
  c.Fill([](float x, float y) { return CircleDistance(x, y, 48, 48, 46); },
         [](float x, float y) {
           const float nx = (x - 48) / 46, ny = (y - 48) / 46;
           return LitSphere(Rgb8(24, 44, 84), nx, ny, std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny)), 12);
         });
  c.Fill(
      [](float x, float y) {
        const float d = CircleDistance(x, y, 48, 48, 46);
        return std::max(d, -d - 2.5f);
      },
      Solid(kRim));
  draw(c);
  return c;
}

Canvas MessagePicture(int number) {
  switch (number) {
    case 1:  // the last level is done: a cup
      return Emblem([](Canvas& c) {
        const Box cup{30, 24, 36, 34};
        // The max with y - 52 cuts the rounded box off flat below y = 52, which is where the stem
        // begins.
        c.Fill([=](float x,
                   float y) { return std::max(RoundRectDistance(x, y, 48, 36, 18, 17, 14), y - 52.0f); },
               VGradient(cup, Rgb8(255, 230, 140), Rgb8(200, 120, 20)));
        c.Fill(RoundRect(Box{44, 52, 8, 12}, 2), Solid(Rgb8(210, 140, 30)));
        c.Fill(RoundRect(Box{34, 64, 28, 8}, 3), Solid(Rgb8(230, 170, 50)));
      });
    case 2:  // game over: a ball broken in two
      return Emblem([](Canvas& c) {
        DrawBall(c, 40, 50, 16, kRed);
        // The crack is a stroke in the emblem's own base colour, so it seems to split the ball. It
        // has to follow the large ball and precede the small piece.
        c.Fill([](float x, float y) { return SegmentDistance(x, y, 44, 30, 38, 70, 2.5f); },
               Solid(Rgb8(24, 44, 84)));
        DrawBall(c, 62, 56, 9, Mix(kRed, kWhite, 0.2f));
      });
    case 3:  // a level begins: a flag
      return Emblem([](Canvas& c) {
        c.Fill([](float x, float y) { return SegmentDistance(x, y, 34, 22, 34, 74, 2.5f); }, Solid(kWhite));
        c.Fill(
            [](float x, float y) {
              // The same wave shifts the upper and the lower edge, so the cloth keeps its height
              // of 24 pixels while it ripples by 3 up and down.
              const float wave = 3 * std::sin((x - 36) / 8);
              return std::max({36.0f - x, x - 70.0f, 24.0f + wave - y, y - 48.0f - wave});
            },
            [](float x, float) { return Mix(kGreen, Mix(kGreen, kWhite, 0.4f), std::abs(std::sin(x / 6))); });
      });
    case 8:  // about: the game's ball over its bat
      return Emblem([](Canvas& c) {
        DrawBall(c, 48, 38, 13, kCyan);
        const Box bat{22, 60, 52, 12};
        c.Fill(RoundRect(bat, 6), VGradient(bat, Rgb8(240, 240, 250), Rgb8(80, 90, 110)));
      });
    case 9:  // a question
    case 10:
      return Emblem([number](Canvas& c) {
        // Numbers 9 and 10 share the drawing and differ only in the colour of the sign.
        const Rgb k = number == 10 ? kAmber : kWhite;
        c.Fill(
            [](float x, float y) {
              // The hook is a ring 7 pixels thick around radius 12. Its lower left part is cut
              // away by a constant: +10 makes the max positive there, and -10 leaves the ring's
              // distance to decide.
              const float arc = std::max(std::abs(CircleDistance(x, y, 48, 36, 12)) - 3.5f,
                                         x < 44 && y > 36 ? 10.0f : -10.0f);
              return std::min(arc, SegmentDistance(x, y, 52, 46, 48, 56, 3.5f));
            },
            Solid(k));
        c.Fill([](float x, float y) { return CircleDistance(x, y, 48, 68, 4.5f); }, Solid(k));
      });
    case 11:  // a warning
      return Emblem([](Canvas& c) {
        // A triangle: inside while between its base and apex and within the slanted sides.
        c.Fill(
            [](float x, float y) {
              // The half width grows by 0.62 per pixel below the apex at y = 20, reaching about 33
              // at the base at y = 74.
              return std::max({y - 74.0f, 20.0f - y, std::abs(x - 48) - (y - 20) * 0.62f});
            },
            Solid(kAmber));
        c.Fill([](float x, float y) { return SegmentDistance(x, y, 48, 38, 48, 56, 3.5f); },
               Solid(Rgb8(40, 20, 0)));
        c.Fill([](float x, float y) { return CircleDistance(x, y, 48, 64, 3.5f); }, Solid(Rgb8(40, 20, 0)));
      });
    default:  // 27, a life more: a heart
      return Emblem([](Canvas& c) {
        c.Fill(
            [](float x, float y) {
              // Scales the picture to the unit heart curve, with v pointing up, so y has to be
              // subtracted from 50.
              const float u = (x - 48) / 22, v = (50 - y) / 22;
              // The implicit heart curve: negative inside, as at the centre, where it is -1. It is
              // no distance in pixels, which is enough since Fill looks only at the sign.
              const float f = std::pow(u * u + v * v - 1, 3.0f) - u * u * v * v * v;
              return f;
            },
            VGradient(Box{26, 26, 44, 44}, Mix(kRed, kWhite, 0.35f), kRed * 0.7f));
      });
  }
}

// Medals: a gold disc on a ribbon, the number of stars telling which one.
Canvas MedalPicture(int medal) {
  Canvas c(96, 96);
  // The blend runs over the medal number modulo 5: medal 1 gets 0.25, medal 4 the full second
  // colour, and medal 5 starts again at 0.
  const Rgb ribbon = Mix(Rgb8(200, 40, 60), Rgb8(40, 90, 220), (medal % 5) / 4.0f);
  c.Fill(
      [](float x, float y) {
        // The ribbon narrows downwards, from a half width of 14 at y = 4 to 9.8 at y = 46. Its
        // lower end disappears under the disc, which is painted next and begins at y = 30.
        return std::max({y - 46.0f, 4.0f - y, std::abs(x - 48) - 14.0f + (y - 4) * 0.1f});
      },
      [=](float x, float) { return std::abs(x - 48) < 4 ? Mix(ribbon, kWhite, 0.6f) : ribbon; });
  c.Fill([](float x, float y) { return CircleDistance(x, y, 48, 60, 30); },
         [](float x, float y) {
           const float nx = (x - 48) / 30, ny = (y - 60) / 30;
           return LitSphere(Rgb8(236, 180, 60), nx, ny, std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny)), 18);
         });
  c.Fill(
      [](float x, float y) {
        const float d = CircleDistance(x, y, 48, 60, 23);
        return std::max(d, -d - 1.5f);
      },
      Solid(Rgb8(150, 90, 10)));
  // Runs 1 to 5 and then repeats, so medal 7 has two stars like medal 2; white stars mark the
  // medals above 5.
  const int stars = 1 + (medal - 1) % 5;
  for (int i = 0; i < stars; ++i) {
    // The first star stands straight up at -90 degrees and the others follow at equal angles. A
    // lone star is centred and twice as large.
    const float a = 6.2831853f * i / stars - 1.5708f;
    const float sx = 48 + (stars == 1 ? 0 : 12 * std::cos(a)), sy = 60 + (stars == 1 ? 0 : 12 * std::sin(a));
    const float r = stars == 1 ? 10 : 5;
    c.Fill(
        [=](float x, float y) {
          const float ang = std::atan2(y - sy, x - sx), d = std::hypot(x - sx, y - sy);
          // The edge of a five-pointed star as a radius per angle: the full r where the cosine is
          // 1, the first of these straight up, and a tenth of r halfway between two points.
          const float edge = r * (0.55f + 0.45f * std::cos(5 * (ang + 1.5708f)));
          return d - edge;
        },
        Solid(medal > 5 ? kWhite : Rgb8(120, 60, 0)));
  }
  return c;
}

// Ranks: a shoulder board with chevrons (ranks 1 to 6), bars (7 to 13) or stars (14 to 19).
Canvas RankPicture(int rank) {
  Canvas c(96, 96);
  // The marks below are stepped to stay on this board, which ends at y = 88: six chevrons reach
  // about y = 85, seven bars 81 and six stars 85. More of any kind would need a smaller step.
  const Box board{18, 10, 60, 78};
  const Rgb cloth = rank >= 14 ? Rgb8(120, 20, 30) : Rgb8(30, 60, 50);
  c.Fill(RoundRect(board, 12), VGradient(board, Mix(cloth, kWhite, 0.2f), cloth * 0.6f));
  c.Fill(Ring(board, 12, 2.5f), Solid(Rgb8(230, 180, 60)));
  const Rgb gold = Rgb8(240, 196, 80);
  if (rank <= 6) {
    for (int i = 0; i < rank; ++i) {
      const float y0 = 30 + i * 9.0f;
      c.Fill(
          [=](float x, float y) {
            // Each chevron is two strokes meeting 8 pixels lower in the middle, so it points down.
            return std::min(SegmentDistance(x, y, 30, y0, 48, y0 + 8, 2.2f),
                            SegmentDistance(x, y, 48, y0 + 8, 66, y0, 2.2f));
          },
          Solid(gold));
    }
  } else if (rank <= 13) {
    // Counts from the first rank of the group, so rank 7 has one bar and rank 13 seven; the stars
    // start again at one with rank 14.
    const int bars = rank - 6;
    for (int i = 0; i < bars; ++i) {
      const float y0 = 22 + i * 9.0f;
      c.Fill(RoundRect(Box{30, y0, 36, 5}, 2), VGradient(Box{30, y0, 36, 5}, kWhite, gold));
    }
  } else {
    const int stars = rank - 13;
    for (int i = 0; i < stars; ++i) {
      const float sx = 48, sy = 24 + i * 11.0f;
      c.Fill(
          [=](float x, float y) {
            const float ang = std::atan2(y - sy, x - sx), d = std::hypot(x - sx, y - sy);
            return d - 6 * (0.55f + 0.45f * std::cos(5 * (ang + 1.5708f)));
          },
          Solid(gold));
    }
  }
  return c;
}

// An empty slot of the load screen (160 x 120).
Canvas EmptySlot() {
  Canvas c(160, 120);
  // Paints every pixel, so nothing here becomes transparent and the slot stays a full rectangle.
  c.Fill(Always(), VGradient(Box{0, 0, 160, 120}, Rgb8(12, 20, 40), Rgb8(6, 10, 22)));
  for (int i = 0; i < 3; ++i)
    c.Fill(RoundRect(Box{34.0f + i * 32, 30, 28, 12}, 3), Solid(Mix(kSteel, kGlass, 0.4f)));
  c.Fill([](float x, float y) { return CircleDistance(x, y, 80, 78, 8); }, Solid(Mix(kSteel, kGlass, 0.3f)));
  c.Fill(RoundRect(Box{56, 98, 48, 8}, 4), Solid(Mix(kSteel, kGlass, 0.3f)));
  return c;
}

// Stands in for a subject's preview until one is chosen (260 x 190).
Canvas PreviewPlaceholder() {
  Canvas c(260, 190);
  c.Fill(Always(), VGradient(Box{0, 0, 260, 190}, Rgb8(10, 18, 38), Rgb8(4, 8, 18)));
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 5; ++col)
      c.Fill(RoundRect(Box{22.0f + col * 44, 20.0f + row * 20, 40, 16}, 3),
             Solid(Mix(kSteel, kGlass, 0.3f + 0.1f * row)));
  DrawBall(c, 130, 120, 8, Mix(kSteel, kCyan, 0.3f));
  c.Fill(RoundRect(Box{100, 162, 60, 10}, 5), Solid(kSteel));
  return c;
}

// ---- pointer shapes (24 x 24, tip at the top left) ----

Canvas ArrowCursor() {
  Canvas c(24, 24);
  // Negative inside, built from half planes relative to the tip at (2, 2). The margin of 2 leaves
  // room for the outline, which is painted outside this shape.
  const auto arrow = [](float x, float y) {
    // The arrow head: inside the two slanted edges and above the cut across.
    const float left = x - 2;
    const float right = (y - 2) * 0.62f - (x - 2);
    const float base = (x - 2) * 0.55f + (y - 2) - 17;
    // A slanted strip limited to y = 13 to 23. It shifts half a pixel to the right for each pixel
    // down, which gives the shaft its tilt.
    const float stem = std::max(std::abs((x - 2) * 0.5f - (y - 2) * 0.25f - 2.6f) - 1.8f,
                                std::max(11 - (y - 2), (y - 2) - 21));
    return std::min(std::max({-left, -right, base}), stem);
  };
  // Subtracting 1.3 grows the shape on every side. The dark copy goes down first, so only its
  // border shows around the light arrow, which keeps the pointer visible on any background.
  c.Fill([&](float x, float y) { return arrow(x, y) - 1.3f; }, Solid(Rgb8(4, 8, 20)));
  c.Fill(arrow, [](float x, float y) { return Mix(kWhite, kCyan, Clamp01((x + y) / 30)); });
  return c;
}

Canvas HandCursor() {
  Canvas c(24, 24);
  // One upright finger, the palm and a slanting thumb, joined by min so that the outline below
  // runs around the whole hand and not around each part.
  const auto hand = [](float x, float y) {
    const float finger = RoundRectDistance(x, y, 8, 8, 2.4f, 7, 2.4f);
    const float palm = RoundRectDistance(x, y, 12, 17, 6.5f, 5.5f, 3);
    const float thumb = SegmentDistance(x, y, 4, 14, 6.5f, 17, 1.8f);
    return std::min({finger, palm, thumb});
  };
  c.Fill([&](float x, float y) { return hand(x, y) - 1.3f; }, Solid(Rgb8(4, 8, 20)));
  c.Fill(hand, [](float x, float y) { return Mix(kWhite, kAmber, Clamp01((x + y - 10) / 30)); });
  return c;
}

// ---- the window message box: the shape is every pixel that differs from pixel (1, 1) ----

Canvas WindowBox() {
  Canvas c(440, 300);
  // The body must leave pixel (1, 1) unpainted, because that pixel tells which colour lies outside
  // the window. The emblem circle keeps clear of it too: its centre is about 88 pixels away and
  // its radius is 60.
  const Box body{20, 30, 412, 262};
  c.Fill(RoundRect(body, 22), VGradient(body, Mix(kGlass, kRim, 0.25f), Rgb8(8, 14, 30)));
  c.Fill(Ring(body, 22, 3), VGradient(body, Mix(kRim, kWhite, 0.4f), Mix(kRim, kSkyBottom, 0.3f)));
  // The round emblem breaks out of the top left corner; the message picture sits in it.
  c.Fill(
      [](float x, float y) { return CircleDistance(x, y, 64, 64, 60); },
      [](float, float y) { return Mix(Mix(kGlass, kRim, 0.35f), Rgb8(8, 14, 30), Clamp01((y - 4) / 120)); });
  // Painted after the body's frame, so the ring stays unbroken where the circle crosses the body's
  // corner.
  c.Fill(
      [](float x, float y) {
        const float d = CircleDistance(x, y, 64, 64, 60);
        return std::max(d, -d - 3.0f);
      },
      Solid(Mix(kRim, kWhite, 0.4f)));
  // Holds the title: MessagePositions puts the title text 6 pixels in and 3 down from this well's
  // corner.
  DrawWell(c, Box{130, 50, 290, 26}, 8);
  return c;
}

// Window box buttons (130 x 44): frames 0 normal, 1 disabled, 2 pressed, 3 under the pointer.
Canvas WindowButton(bool ok) {
  // This order is the frame order of the window's buttons, which differs from the one the screen
  // buttons use.
  const std::vector<Look> looks = {Look::Normal, Look::Disabled, Look::Pressed, Look::Hot};
  Canvas c(130, 44 * 4);
  for (size_t i = 0; i < looks.size(); ++i) {
    const Box b{0, i * 44.0f, 130, 44};
    // The colour behind the capsule is the lower end of WindowBox's body gradient, since the
    // buttons stand near the bottom of that window.
    DrawCapsule(c, b, looks[i], Rgb8(8, 14, 30));
    if (ok)
      Tick(c, b, EmblemColour(looks[i]));
    else
      Cross(c, b, EmblemColour(looks[i]));
  }
  return c;
}

// Tags 0 to 4 of the window box: title, text, picture, OK, Cancel; Left, Top, Width, Height each.
std::vector<uint8_t> MessagePositions() {
  // These have to follow WindowBox and WindowButton: the picture's 96 x 96 square is centred on
  // the emblem at (64, 64), and both buttons are 130 x 44. The eight rows without values are zero
  // but are written as well, giving 13 x 4 x 4 = 208 bytes.
  const int32_t rects[13][4] = {
      {136, 53, 278, 22}, {136, 88, 280, 140}, {16, 16, 96, 96}, {286, 240, 130, 44}, {140, 240, 130, 44}};
  std::vector<uint8_t> bytes;
  for (const auto& r : rects)
    for (int32_t v : r)
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  return bytes;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // One check covers both cases: a file that couldn't be opened leaves the stream failed, and so
  // does a write that goes wrong.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Holds a function instead of a finished canvas, so building the list is cheap and main draws one
// picture at a time.
struct Picture {
  std::string Name;
  std::function<Canvas()> Draw;
  bool Dither = false;  // wide gradients
};

std::vector<Picture> Pictures() {
  // The lambdas below capture this by copy, because they are called after the function has
  // returned.
  const std::vector<Look> buttonLooks = {Look::Disabled, Look::Hot, Look::Normal, Look::Pressed};
  std::vector<Picture> list = {
      {"Fon_Main", MainBackground, true},
      {"Fon_NewGame", NewGameBackground, true},
      {"Fon_Options", OptionsBackground, true},
      {"Fon_Help", HelpBackground, true},
      {"Fon_Credits", CreditsBackground, true},
      {"Fon_Load", LoadBackground, true},
      {"Fon_Message", [] { return FloatingPanel(460, 300, true); }, true},
      {"Fon_Pause", [] { return FloatingPanel(360, 150, false); }, true},
      {"Btn_Large", [=] { return ButtonStrip(260, 46, buttonLooks); }},
      {"Btn_Small", [=] { return ButtonStrip(150, 40, buttonLooks); }},
      {"Btn_Half", [=] { return ButtonStrip(140, 40, buttonLooks); }},
      {"Btn_Ok",
       [=] {
         return ButtonStrip(140, 44, buttonLooks,
                            [](Canvas& c, Box b, Look l) { Tick(c, b, EmblemColour(l)); });
       }},
      {"Btn_Cancel",
       [=] {
         return ButtonStrip(140, 44, buttonLooks,
                            [](Canvas& c, Box b, Look l) { Cross(c, b, EmblemColour(l)); });
       }},
      {"Chk_Box", CheckBoxStrip},
      {"Trk_Bar", TrackBarStrip},
      {"Grid_Subject_Rows", [] { return RowHeaders(220, 32, 10, [](int) { return Dot(); }); }},
      {"Grid_Key_Rows", [] { return RowHeaders(170, 40, 6, KeyIcon); }},
      {"Grid_KeyHelp_Rows", [] { return RowHeaders(150, 38, 6, KeyIcon); }},
      {"Grid_Help_Rows", [] { return RowHeaders(180, 30, 11, [](int) { return Dot(); }); }},
      {"Grid_Credits_Rows", [] { return RowHeaders(260, 40, 8, [](int) { return Dot(); }); }},
      {"Save_Default", EmptySlot, true},
      {"Acr_Panel_PreView", PreviewPlaceholder, true},
      {"Acr_MessageBox", WindowBox, true},
      {"Win_Button_Ok", [] { return WindowButton(true); }},
      {"Win_Button_Cancel", [] { return WindowButton(false); }},
  };
  // The numbers correspond to the cases of MessagePicture. One without a case of its own gets the
  // heart.
  for (int n : {1, 2, 3, 8, 9, 10, 11, 27})
    list.push_back({"MessageImage_" + std::to_string(n), [n] { return MessagePicture(n); }});
  // The position in the name array decides the drawing, as medal and rank numbers are the index
  // plus 1. Reordering the names would change which picture each one gets.
  for (int i = 0; i < static_cast<int>(kMedalPictures.size()); ++i)
    list.push_back({kMedalPictures[i], [i] { return MedalPicture(i + 1); }});
  for (int i = 0; i < static_cast<int>(kRankPictures.size()); ++i)
    list.push_back({kRankPictures[i], [i] { return RankPicture(i + 1); }});
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong call returns 2 and a failure while drawing or writing returns 1, so a calling script
  // can tell them apart.
  if (argc != 2) {
    std::cerr << "usage: main_pictures FOLDER\n";
    return 2;
  }
  const fs::path folder = argv[1];
  try {
    // Creates missing parent folders too and accepts folders that already exist.
    fs::create_directories(folder / "BMP");
    fs::create_directories(folder / "Cfg");
    // Appending keeps the entries already in the manifest; each run adds its own sections after
    // them.
    std::ofstream manifest(folder / "manifest", std::ios::app);
    // The section line has to come before its entries, and the cursors open their own section once
    // all these pictures are listed.
    manifest << "section BMP\n";
    for (const Picture& picture : Pictures()) {
      const Canvas canvas = picture.Draw();
      // Screen pictures are seen on the glass; their soft edges blend towards it.
      const TBitmapImage image =
          picture.Dither ? canvas.ToDitheredBitmap(kKey, kGlass) : canvas.ToBitmap(kKey, kGlass);
      const std::string file = "BMP/" + picture.Name + ".bmp";
      WriteBytes(folder / file, EncodeBitmap24(image));
      manifest << "  raw " << picture.Name << ' ' << file << '\n';
    }
    fs::create_directories(folder / "BMP_Cursors");
    manifest << "section BMP_Cursors\n";
    for (const Picture& cursor : {Picture{"Arrow", ArrowCursor}, Picture{"Hand", HandCursor}}) {
      const std::string file = "BMP_Cursors/" + cursor.Name + ".bmp";
      // Cursors use the undithered form, so their flat outlines stay even.
      WriteBytes(folder / file, EncodeBitmap24(cursor.Draw().ToBitmap(kKey, kGlass)));
      manifest << "  raw " << cursor.Name << ' ' << file << '\n';
    }
    // The stream stays failed after its first error, so one test here covers the opening and the
    // errors met while writing the lines above.
    if (!manifest) throw std::runtime_error("cannot write the manifest in " + folder.string());
    WriteBytes(folder / "Cfg" / "MsgPos.bin", MessagePositions());
  } catch (const std::exception& e) {
    std::cerr << "main_pictures: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
