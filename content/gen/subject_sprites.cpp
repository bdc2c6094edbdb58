/*
 * Paints the game's pictures, from bricks and bats to prizes, panel parts and backgrounds, each
 * onto a new Canvas that is returned by value. A shape is a function giving the distance to its
 * edge, negative inside, paired with a function giving the colour at a point. Taking the maximum
 * of two distances keeps their overlap, the minimum joins them, and the absolute value less a half
 * width leaves only a line along the edge. Fills are laid in call order, so what belongs behind is
 * drawn first. A Look supplies the palette and layout choices, while the mood and phase arguments
 * select the animation frame, so no state is kept between calls.
 */
#include "subject_sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/sys/text.h"

namespace {

constexpr float kPi = 3.14159265f;

// Struck moves the colour 40 percent towards white and Dying darkens it to 60 percent; a mood
// other than these leaves it as it is. Shading is passed through here last or nearly last, so that
// highlights change along with the base colour.
Rgb Moody(Rgb c, Mood mood) {
  if (mood == Mood::Struck) return Mix(c, Rgb{1, 1, 1}, 0.4f);
  if (mood == Mood::Dying) return c * 0.6f;
  return c;
}

// Needed because several shades multiply a colour by more than 1. A channel of 0.9 on a bevel lit
// by 1.45 would reach 1.3 and is held at 1.
Rgb Clamp(Rgb c) {
  return {std::clamp(c.R, 0.0f, 1.0f), std::clamp(c.G, 0.0f, 1.0f), std::clamp(c.B, 0.0f, 1.0f)};
}

// A line of the given half width in a flat colour.
void Stroke(Canvas& c, float ax, float ay, float bx, float by, float half, Rgb colour) {
  c.Fill([=](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by, half); },
         [=](float, float) { return colour; });
}

// Letters of the word the seven letter prizes spell, as strokes on a 10 x 12 box.
void DrawLetter(Canvas& c, char letter, float ox, float oy, Rgb ink) {
  struct S {
    float ax, ay, bx, by;
  };
  std::vector<S> strokes;
  switch (letter) {
    case 'T':
      strokes = {{0, 0, 8, 0}, {4, 0, 4, 10}};
      break;
    case 'E':
      strokes = {{0, 0, 0, 10}, {0, 0, 7, 0}, {0, 5, 5, 5}, {0, 10, 7, 10}};
      break;
    case 'Z':
      strokes = {{0, 0, 8, 0}, {8, 0, 0, 10}, {0, 10, 8, 10}};
      break;
    case 'B':
      strokes = {{0, 0, 0, 10}, {0, 0, 6, 0},    {6, 0, 7, 2.5f},  {7, 2.5f, 6, 5},
                 {0, 5, 6, 5},  {6, 5, 8, 7.5f}, {8, 7.5f, 6, 10}, {6, 10, 0, 10}};
      break;
    case 'R':
      strokes = {{0, 0, 0, 10}, {0, 0, 6, 0}, {6, 0, 7, 2.5f}, {7, 2.5f, 6, 5}, {6, 5, 0, 5}, {3, 5, 8, 10}};
      break;
    case 'O':
      strokes = {{2, 0, 6, 0},   {6, 0, 8, 3},  {8, 3, 8, 7}, {8, 7, 6, 10},
                 {6, 10, 2, 10}, {2, 10, 0, 7}, {0, 7, 0, 3}, {0, 3, 2, 0}};
      break;
    case 'L':
      strokes = {{0, 0, 0, 10}, {0, 10, 7, 10}};
      break;
    default:
      break;
  }
  for (const S& s : strokes) Stroke(c, ox + s.ax, oy + s.ay, ox + s.bx, oy + s.by, 0.9f, ink);
}

// Draws shapes laid out on a 64 x 32 brick into a brick `Scale` times that size, so that every
// brick size of a subject comes from one drawing.
struct ScaledPen {
  // Held by reference, so the canvas must outlive the pen.
  Canvas& C;
  float Scale;
  template <class Distance, class Shade>
  void Fill(Distance distance, Shade shade, float opacity = 1.0f) {
    // The canvas point is divided by the scale to find its place in the 64 x 32 layout, and the
    // resulting distance is multiplied back into canvas pixels. On a brick 32 wide the scale is
    // 0.5: pixel (16, 8) asks for layout point (32, 16), the middle, and a distance of 4 layout
    // units becomes 2 pixels.
    const float k = Scale;
    C.Fill([&](float x, float y) { return distance(x / k, y / k) * k; },
           [&](float x, float y) { return shade(x / k, y / k); }, opacity);
  }
  void Stroke(float ax, float ay, float bx, float by, float half, Rgb colour) {
    Fill([=](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by, half); },
         [=](float, float) { return colour; });
  }
};

}  // namespace

// The values are positional and must follow the order of the fields in Look; most are colours, so
// the compiler would not notice two that were swapped. The five grouped colours are the brick
// faces for toughness 1 to 5. Fields not given here, such as Patterns and BrickWidth, keep their
// defaults.
Look MeadowLook() {
  return {"Meadow",
          {Rgb8(246, 196, 64), Rgb8(232, 96, 58), Rgb8(86, 190, 88), Rgb8(62, 132, 226), Rgb8(150, 84, 214)},
          Rgb8(132, 128, 120),
          Rgb8(188, 160, 120),
          Rgb8(60, 200, 90),
          Rgb8(44, 86, 52),
          Rgb8(16, 36, 22),
          Rgb8(120, 200, 120)};
}

Look GlacierLook() {
  return {
      "Glacier",
      {Rgb8(210, 240, 255), Rgb8(120, 200, 250), Rgb8(70, 140, 230), Rgb8(120, 90, 220), Rgb8(230, 90, 170)},
      Rgb8(96, 110, 132),
      Rgb8(200, 214, 236),
      Rgb8(80, 200, 255),
      Rgb8(30, 60, 104),
      Rgb8(6, 12, 34),
      Rgb8(170, 220, 255)};
}

Look EmberLook() {
  Look look{"Ember",
            {Rgb8(255, 214, 92), Rgb8(255, 140, 40), Rgb8(226, 64, 40), Rgb8(150, 30, 50), Rgb8(70, 40, 90)},
            Rgb8(70, 62, 64),
            Rgb8(120, 110, 112),
            Rgb8(255, 120, 30),
            Rgb8(96, 34, 18),
            Rgb8(18, 6, 6),
            Rgb8(255, 110, 40)};
  // cracks glowing with lava, drifting ash, the weave, soft lights
  look.Patterns[0] = 4;
  look.Patterns[1] = 5;
  // Only the first three entries are set, so Patterns[3] keeps the default from Look. The numbers
  // select the cases in DrawTexturedField.
  look.Patterns[2] = 1;
  return look;
}

Look MosaicLook() {
  Look look{
      "Mosaic",
      {Rgb8(236, 226, 200), Rgb8(200, 170, 120), Rgb8(150, 120, 90), Rgb8(110, 86, 70), Rgb8(80, 60, 56)},
      Rgb8(120, 124, 130),
      Rgb8(214, 190, 120),
      Rgb8(90, 200, 220),
      Rgb8(40, 62, 84),
      Rgb8(12, 16, 30),
      Rgb8(230, 210, 150)};
  // Bricks of this look are drawn on a 32 x 16 canvas, and ScaledPen shrinks the common layout by
  // half to fit.
  look.BrickWidth = 32;
  // hexagonal and square tesserae, the tiles, the rings
  look.Patterns[0] = 6;
  look.Patterns[1] = 7;
  look.Patterns[2] = 0;
  look.Patterns[3] = 2;
  return look;
}

// Builds each listed look in turn and returns the first whose own name matches. Meadow is left out
// of the list because it is the fallback, which also means that an unknown name yields Meadow and
// not an error. A new look can be found only once its function is in this list.
Look LookOf(const std::string& name) {
  for (Look (*make)() : {GlacierLook, EmberLook, MosaicLook}) {
    Look look = make();
    if (platform::SameTextAscii(name, look.Name)) return look;
  }
  return MeadowLook();
}

// A toughness of 256 or more means stone and takes the stone colour. Otherwise the toughness is
// clamped to 1 to 5 before indexing, so 0 uses Bricks[0] and 9 uses Bricks[4]; the unclamped value
// is still passed on, because the cracks are counted from it.
Canvas DrawGlossyBrick(const Look& look, int toughness, int hitsLeft, Mood mood, float grown, float broken) {
  const bool stone = toughness >= 256;
  return DrawGlossyTile(look, stone ? look.Stone : look.Bricks[std::clamp(toughness, 1, 5) - 1], stone,
                        toughness, hitsLeft, mood, grown, broken);
}

// Draws the body in layout units of 64 x 32, then the fittings on top of it. The face colour is an
// argument, so a tile need not use one of the look's brick colours. Both grown and broken run from
// 0 to 1, and a resting brick has grown at 1 and broken at 0.
Canvas DrawGlossyTile(const Look& look, Rgb face, bool stone, int toughness, int hitsLeft, Mood mood,
                      float grown, float broken) {
  Canvas c(look.BrickWidth, look.BrickWidth / 2);
  ScaledPen pen{c, static_cast<float>(look.BrickWidth) / 64};
  const float k = 0.35f + 0.65f * grown;  // the appearing brick grows from its middle
  const float fall = broken * 10;         // the breaking halves drop apart
  // The half extents follow both animations. With grown at 0, k is 0.35 and the brick measures
  // 10.85 by 5.25 from its middle; fully grown it is 31 by 15. At broken 1 a grown brick has
  // shrunk to 21.7 by 9.
  const float cx = 32, cy = 16, hw = 31 * k * (1 - 0.3f * broken), hh = 15 * k * (1 - 0.4f * broken);
  const float bevel = 4.5f * k;
  // A whole brick needs one pass. A breaking one is drawn twice, each pass keeping one side of the
  // same outline and moving it left or right by up to 10 units while both sink by up to 8.
  for (int half = 0; half < (broken > 0 ? 2 : 1); ++half) {
    const float shift = broken > 0 ? (half == 0 ? -fall : fall) : 0;
    const float drop = broken * 8;
    const auto outline = [=](float x, float y) {
      float d = RoundRectDistance(x - shift, y - drop, cx, cy, hw, hh, 4 * k);
      // Intersects the outline with a half plane. The left piece ends at 31.5 and the right one
      // starts at 32.5 before shifting, so a gap one unit wide shows as soon as the break begins.
      if (broken > 0) d = std::max(d, half == 0 ? (x - shift) - cx + 0.5f : cx + 0.5f - (x - shift));
      return d;
    };
    pen.Fill(
        outline,
        [=](float x, float y) {
          const float inner = -outline(x, y);
          // Runs from 0 at the top edge to 1 at the bottom, measured on the moved and shrunken
          // brick so that the shading travels with it. The face goes from 1.1 times its colour
          // down to 0.75.
          const float v = (y - drop - (cy - hh)) / (2 * hh);
          Rgb colour = face * (1.1f - 0.35f * v);
          if (stone) colour = colour * (0.78f + 0.4f * Noise(x / 3, y / 3, 7) + 0.12f * Noise(x, y, 11));
          if (inner < bevel) {
            const float lx = x - shift - cx, ly = y - drop - cy;
            // Comparing the offsets as shares of the half extents tells whether the point belongs
            // to the top or bottom bevel or to a side one; the change falls on the diagonals of
            // the brick.
            const bool horizontal = std::abs(lx) / hw < std::abs(ly) / hh;
            // Light comes from the top left: the top and left bevels get +1, the bottom and right
            // ones -1. At the very edge the factor is 1.45 or 0.55, and it returns to 1 where the
            // bevel meets the face, so no step shows there.
            const float slope = horizontal ? (ly < 0 ? 1.0f : -1.0f) : (lx < 0 ? 1.0f : -1.0f);
            colour = colour * (1 + 0.45f * slope * (1 - inner / bevel));
          } else if (!stone && v < 0.42f) {
            // The glaze: a bright band over the upper face, fading downwards.
            colour = Mix(colour, Rgb{1, 1, 1}, 0.32f * (1 - v / 0.42f));
          }
          return Clamp(Moody(colour, mood) * (1 - 0.5f * broken));
        },
        1 - 0.3f * broken);
  }
  // The fittings below stand at fixed places sized for a full brick and would not follow a growing
  // or splitting outline, so those frames end with the bare body.
  if (broken > 0 || grown < 1) return c;
  // Fittings that tell the toughness: studs for each hit it takes, iron bands on stone.
  if (stone) {
    for (const float bx : {18.0f, 46.0f})
      pen.Fill([=](float x, float y) { return RoundRectDistance(x, y, bx, cy, 2.5f, hh, 1); },
               [=](float x, float) { return Moody(Sphere(Rgb8(64, 66, 76), x, cy, bx, cy, 3, 10), mood); });
    for (const float rx : {8.0f, 56.0f})
      pen.Fill([=](float x, float y) { return CircleDistance(x, y, rx, cy, 2.2f); },
               [=](float x, float y) { return Sphere(Rgb8(200, 200, 210), x, y, rx, cy, 2.2f, 16); });
    // Stone shows neither studs nor cracks, so hitsLeft has no effect on its picture.
    return c;
  }
  // One stud fewer than the hits left, so a brick on its last hit has none. The row is centred and
  // spaced by 9: with 3 hits left the two studs stand at 27.5 and 36.5. With hitsLeft at 1 or less
  // the loop does not run.
  for (int i = 0; i < hitsLeft - 1; ++i) {
    const float sx = cx + (i - (hitsLeft - 2) / 2.0f) * 9;
    pen.Fill([=](float x, float y) { return CircleDistance(x, y, sx, 21, 2.6f); },
             [=](float x, float y) {
               return Moody(Sphere(Mix(face, Rgb{1, 1, 1}, 0.5f), x, y, sx, 21, 2.6f, 30), mood);
             });
  }
  // Cracks spread with every hit taken.
  const int cracked = mood == Mood::Dying ? 4 : std::min(4, toughness - hitsLeft);
  const float cracks[][4] = {{30, 14, 18, 4}, {30, 14, 44, 6}, {30, 14, 22, 28}, {30, 14, 50, 26}};
  for (int i = 0; i < cracked; ++i)
    pen.Stroke(cracks[i][0], cracks[i][1], cracks[i][2], cracks[i][3], 0.7f, Rgb8(25, 20, 20));
  return c;
}

// The bat is centred in a frame whose width is chosen apart from its length, so bats of several
// lengths can share one frame size and stay aligned. The length has to fit in frameWidth for both
// ends to show. A helper bat is thinner and tinted towards light blue.
Canvas DrawSizedBat(const Look& look, int32_t frameWidth, float length, Mood mood, bool helper) {
  Canvas c(frameWidth, 16);
  const float cx = frameWidth / 2.0f, cy = 8, hw = length / 2 - 0.5f, hh = helper ? 5.5f : 7;
  const Rgb metal = helper ? Mix(look.BatBody, Rgb8(120, 220, 255), 0.5f) : look.BatBody;
  // The corner radius equals the half height, which makes the two ends half circles.
  const auto body = [=](float x, float y) { return RoundRectDistance(x, y, cx, cy, hw, hh, hh); };
  c.Fill(body, [=](float x, float y) {
    const float ny = std::clamp((y - cy) / hh, -1.0f, 1.0f);
    // The surface leans sideways only in the rounded ends and is flat between them. For length 64,
    // hw is 31.5 and hh is 7, so the flat part reaches 24.5 from the middle; at 28 from it nx is
    // 0.5, negative on the left.
    const float nx = std::clamp((std::abs(x - cx) - (hw - hh)) / hh, 0.0f, 1.0f) * (x < cx ? -1 : 1);
    // Completes the normal to unit length. The maximum with 0 keeps the square root off negative
    // input where rounding or points near the rim push the sum above 1.
    const float nz = std::sqrt(std::max(0.0f, 1 - ny * ny - nx * nx));
    Rgb steel = LitSphere(metal, nx * 0.6f, ny, nz, 24);
    steel = steel + Rgb{0.04f, 0.04f, 0.05f} * std::sin(x * 1.7f);
    // Darkens a lengthwise band just below the middle; with hh at 7 it covers y from 9.05 to
    // 11.15.
    if (ny > 0.15f && ny < 0.45f) steel = steel * 0.72f;
    return Moody(Clamp(steel), mood);
  });
  for (const float ex : {cx - hw + 6.5f, cx + hw - 6.5f})
    c.Fill([=](float x, float y) { return RoundRectDistance(x, y, ex, cy, 6, hh - 1, 5); },
           [=](float x, float y) { return Moody(Sphere(look.BatCaps, x, y, ex, cy, 7, 12), mood); });
  return c;
}

// The group decides the capsule colour in DrawEffectPrize, and so what the player is told about
// the prize. Codes not listed fall to Good, so a new harmful effect shows green until it gets a
// case here.
PrizeGroup PrizeGroupOf(int effectCode) {
  switch (effectCode) {
    case 16:  // shorter bat
    case 17:  // stunned bat
    case 22:  // reversed steering
    case 23:  // sluggish bat
    case 26:  // skull
    case 31:  // fast balls
    case 35:  // a drone
    case 52:  // gun taken
    case 53:  // no free bat
    case 54:  // glue taken
      return PrizeGroup::Bad;
    case 19:  // swapped sides
    case 20:
    case 24:  // shaken field
    case 25:  // a visitor
    case 27:  // mirror
    case 34:  // cascade
    case 50:  // curving balls
      return PrizeGroup::Neutral;
    case 33:
      return PrizeGroup::Letter;
    default:
      return PrizeGroup::Good;
  }
}

// Draws the capsule, then either a letter or a sign for the effect. The capsule colour follows
// effectCode alone, even when a letter is given. The mood changes the capsule but not the sign,
// which keeps its contrast.
Canvas DrawEffectPrize(int effectCode, char letter, Mood mood) {
  Canvas c(32, 16);
  const float cx = 16, cy = 8;
  // The colour tells at a glance whether to catch it: green helps, red harms, blue changes the
  // rules of the game for a while; the letters are gold.
  Rgb body;
  switch (PrizeGroupOf(effectCode)) {
    case PrizeGroup::Good:
      body = Rgb8(50, 196, 76);
      break;
    case PrizeGroup::Bad:
      body = Rgb8(228, 52, 44);
      break;
    case PrizeGroup::Neutral:
      body = Rgb8(64, 128, 240);
      break;
    case PrizeGroup::Letter:
      body = Rgb8(250, 206, 60);
      break;
  }
  // A dark rim keeps the capsule apart from any ground.
  c.Fill([=](float x, float y) { return RoundRectDistance(x, y, cx, cy, 15.5f, 7.5f, 7.5f); },
         [](float, float) { return Rgb8(12, 12, 18); });
  // Stretching y by 1.6 makes a round shading model fit the flat capsule: the top edge, 6.5 from
  // the middle, counts as 10.4 on a ball of radius 16 and so curves away visibly.
  c.Fill([=](float x, float y) { return RoundRectDistance(x, y, cx, cy, 14.5f, 6.5f, 6.5f); },
         [=](float x, float y) { return Moody(Sphere(body, x, y * 1.6f, cx, cy * 1.6f, 16, 24), mood); });
  // The sign is white on a dark outline, bold enough to read while it falls.
  const Rgb ink = Rgb8(255, 255, 255), outline = Rgb8(16, 18, 28);
  std::vector<std::array<float, 4>> lines;
  std::vector<std::array<float, 3>> dots;
  // The cases below only collect lines and dots here; nothing reaches the canvas until paint runs
  // after the switch.
  const auto line = [&](float ax, float ay, float bx, float by) { lines.push_back({ax, ay, bx, by}); };
  const auto dot = [&](float px, float py, float r) { dots.push_back({px, py, r}); };
  const auto paint = [&] {
    // The dark pass covers the complete sign before the white pass begins. Finishing one stroke at
    // a time would let the outline of a later stroke cut through the white of an earlier one.
    // Lines are 2.1 in half width in the dark pass and 1.1 in the white one.
    for (const float grow : {1.0f, 0.0f}) {
      const Rgb colour = grow > 0 ? outline : ink;
      for (const auto& l : lines) Stroke(c, l[0], l[1], l[2], l[3], 1.1f + grow, colour);
      for (const auto& d : dots)
        c.Fill([=](float x, float y) { return CircleDistance(x, y, d[0], d[1], d[2] + grow); },
               [=](float, float) { return colour; });
    }
  };
  // A letter takes precedence over the sign. Its offset of (12, 3) puts the 8 x 10 letter at 12 to
  // 20 by 3 to 13, centred on the capsule.
  if (letter != 0) {
    DrawLetter(c, letter, 12, 3, Rgb8(60, 36, 8));
    return c;
  }
  switch (effectCode) {
    case 0:
      line(8, 8, 24, 8);
      line(8, 8, 11, 5);
      line(8, 8, 11, 11);
      line(24, 8, 21, 5);
      line(24, 8, 21, 11);
      break;
    case 16:
      line(8, 8, 13, 8);
      line(19, 8, 24, 8);
      line(13, 8, 10, 5);
      line(13, 8, 10, 11);
      line(19, 8, 22, 5);
      line(19, 8, 22, 11);
      break;
    case 1:
      dot(10, 8, 2);
      dot(16, 8, 2);
      dot(22, 8, 2);
      break;
    case 2:
      dot(16, 8, 4);
      break;
    case 3:
      line(12, 12, 12, 4);
      line(20, 12, 20, 4);
      line(10, 6, 12, 3);
      line(14, 6, 12, 3);
      line(18, 6, 20, 3);
      line(22, 6, 20, 3);
      break;
    case 4:
      line(10, 8, 22, 8);
      line(16, 3, 16, 13);
      break;
    case 5:
      line(16, 13, 16, 4);
      line(12, 8, 16, 4);
      line(20, 8, 16, 4);
      break;
    // Drawn straight to the canvas, because a ring is neither a line nor a dot; the lists stay
    // empty and paint then adds nothing.
    case 6:
      c.Fill([=](float x, float y) { return std::abs(CircleDistance(x, y, cx, cy, 4)) - 0.9f; },
             [](float, float) { return Rgb8(255, 130, 20); });
      break;
    case 7:
      dot(12, 7, 2.5f);
      dot(20, 9, 2.5f);
      break;
    case 8:
      line(9, 11, 23, 11);
      line(12, 5, 20, 5);
      break;
    case 9:
      for (const float gx : {10.0f, 16.0f, 22.0f}) line(gx, 4, gx, 12);
      line(7, 8, 25, 8);
      break;
    case 10:
    case 15:
      line(11, 4, 21, 12);
      line(21, 4, 11, 12);
      break;
    case 11:
      line(9, 4, 14, 8);
      line(14, 8, 12, 8);
      line(12, 8, 17, 12);
      line(17, 4, 22, 8);
      line(22, 8, 20, 8);
      line(20, 8, 25, 12);
      break;
    case 17:
      line(11, 4, 14, 12);
      line(14, 12, 17, 4);
      line(17, 4, 20, 12);
      break;
    case 19:
    case 20:
      line(10, 6, 22, 6);
      line(22, 10, 10, 10);
      line(20, 4, 22, 6);
      line(12, 12, 10, 10);
      break;
    case 21:
      line(9, 5, 13, 8);
      line(13, 8, 9, 11);
      line(15, 5, 19, 8);
      line(19, 8, 15, 11);
      line(21, 5, 25, 8);
      line(25, 8, 21, 11);
      break;
    case 23:
      line(22, 5, 18, 8);
      line(18, 8, 22, 11);
      break;
    case 22:
      line(11, 12, 21, 4);
      line(21, 4, 17, 4);
      line(21, 4, 21, 8);
      break;
    case 24:
      line(8, 8, 11, 4);
      line(11, 4, 14, 12);
      line(14, 12, 18, 4);
      line(18, 4, 21, 12);
      line(21, 12, 24, 8);
      break;
    case 25:
    case 35:
      dot(16, 8, 3.5f);
      line(10, 13, 13, 10);
      line(22, 13, 19, 10);
      break;
    case 26:
      dot(16, 7, 4);
      line(13, 12, 19, 12);
      break;
    case 27:
      line(16, 3, 16, 13);
      line(10, 6, 13, 8);
      line(22, 6, 19, 8);
      break;
    case 28:
      line(11, 4, 21, 4);
      line(11, 4, 11, 12);
      line(21, 4, 21, 12);
      dot(19, 8, 1.2f);
      break;
    // These codes share one sign, and the capsule colour sets 34 apart: it is in the Neutral
    // group, while 29 and 32 are Good. In the same way 25 and 35 share a sign in blue and red.
    case 29:
    case 32:
    case 34:
      dot(11, 6, 1.6f);
      dot(16, 10, 1.6f);
      dot(21, 6, 1.6f);
      dot(13, 11, 1.2f);
      dot(19, 4, 1.2f);
      break;
    case 30:
      line(18, 4, 13, 8);
      line(13, 8, 18, 12);
      break;
    case 31:
      line(11, 4, 15, 8);
      line(15, 8, 11, 12);
      line(17, 4, 21, 8);
      line(21, 8, 17, 12);
      break;
    case 50:
      c.Fill(
          [=](float x, float y) {
            // Adding 5 puts the lower right quarter outside the shape, leaving three quarters of a
            // ring. On the ring's centre line the distance there becomes 4.2 where it was -0.8.
            return std::abs(CircleDistance(x, y, 18, 8, 4)) - 0.8f + (x > 18 && y > 8 ? 5 : 0);
          },
          [=](float, float) { return ink; });
      break;
    case 52:
    case 53:
    case 54:
      line(10, 8, 22, 8);
      break;
    // A code without a sign of its own still gets a plain dot, so a prize is never blank.
    default:
      dot(16, 8, 3.5f);
      break;
  }
  paint();
  return c;
}

Canvas DrawExitToken(Mood mood, float turn) {
  Canvas c(24, 24);
  const float cx = 12, cy = 12;
  c.Fill([=](float x, float y) { return std::abs(CircleDistance(x, y, cx, cy, 10)) - 1.4f; },
         [=](float x, float y) { return Moody(Sphere(Rgb8(250, 220, 120), x, y, cx, cy, 11, 20), mood); });
  c.Fill(
      [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        // The star repeats every fifth of a circle, and turn moves it by just that much, so the
        // frame for turn 1 matches turn 0 and the animation loops without a jump.
        const float a = std::atan2(dy, dx) + turn * 2 * kPi / 5;
        const float r = std::hypot(dx, dy);
        // The edge radius swings between 4 and 7.5. The absolute cosine of 2.5 times the angle
        // peaks five times round the circle, and the cube narrows those peaks into points.
        const float star = 4 + 3.5f * std::pow(std::abs(std::cos(2.5f * a)), 3.0f);
        return r - star;
      },
      [=](float x, float y) {
        return Moody(Mix(Rgb8(255, 250, 200), Rgb8(240, 150, 30), std::hypot(x - cx, y - cy) / 8), mood);
      });
  return c;
}

Canvas DrawBuilder(const Look& look, float phase) {
  Canvas c(look.BrickWidth, look.BrickWidth / 2);
  ScaledPen pen{c, static_cast<float>(look.BrickWidth) / 64};
  const float cx = 32, cy = 16;
  // The brick's outline draws itself from the middle outwards...
  const float reach = 31 * phase;
  pen.Fill(
      [=](float x, float y) {
        const float d = std::abs(RoundRectDistance(x, y, cx, cy, 31, 15, 4)) - 0.9f;
        // Columns beyond the reach get a positive distance and stay empty. At phase 0.5 the reach
        // is 15.5, so the outline shows between x 16.5 and 47.5; at phase 1 it is complete.
        return std::abs(x - cx) <= reach ? d : 1.0f;
      },
      [=](float, float) {
        return Mix(look.Bricks[0], Rgb{1, 1, 1}, 0.5f);
      });
  // ...around a spark that burns brightest at the start.
  const float r = 7 * (1 - 0.6f * phase) + 1;
  pen.Fill([=](float x, float y) { return CircleDistance(x, y, cx, cy, r); },
           [=](float x, float y) {
             return Mix(Rgb8(255, 255, 230), look.Bricks[0], std::hypot(x - cx, y - cy) / r);
           });
  return c;
}

Canvas DrawDeflector(Mood mood, float phase) {
  Canvas c(64, 64);
  const float cx = 32, cy = 32;
  for (int arm = 0; arm < 4; ++arm) {
    // The arms stand a quarter turn apart and phase turns them by up to a quarter, so phase 1
    // looks like phase 0 and the spin can repeat.
    const float start = arm * kPi / 2 + phase * kPi / 2;
    c.Fill(
        [=](float x, float y) {
          const float dx = x - cx, dy = y - cy;
          const float radius = std::hypot(dx, dy);
          // Limits the arms to a ring from 3 to 28. The hole in the middle is hidden by the hub of
          // radius 4 drawn last.
          if (radius > 28 || radius < 3) return 1.0f;
          // The term that grows with radius bends the arm into a spiral. The remainder brings the
          // difference into -pi to pi; without it an arm would break where atan2 jumps from pi to
          // -pi.
          const float angle = std::remainder(std::atan2(dy, dx) - start - radius * 0.12f, 2 * kPi);
          // Angle times radius is a length along the arc, which keeps the arm about 4.4 wide from
          // hub to tip and not spreading like a wedge.
          return std::abs(angle) * radius - 2.2f;
        },
        [=](float x, float y) {
          return Moody(Mix(Rgb8(230, 250, 255), Rgb8(60, 120, 230), std::hypot(x - cx, y - cy) / 28), mood);
        },
        0.75f);
  }
  c.Fill([=](float x, float y) { return CircleDistance(x, y, cx, cy, 4); },
         [=](float x, float y) { return Sphere(Rgb8(200, 230, 255), x, y, cx, cy, 4, 20); });
  return c;
}

// The eight limbs all start at the centre, so the body must be drawn after them to cover their
// inner ends, and the eye after the body. A dying one gets a duller skin and is darkened by Moody
// as well; the eye ignores the mood.
Canvas DrawHunter(Mood mood) {
  Canvas c(32, 32);
  const float cx = 16, cy = 16, r = 10;
  const Rgb skin = mood == Mood::Dying ? Rgb8(110, 90, 90) : Rgb8(220, 70, 80);
  for (int i = 0; i < 8; ++i) {
    const float a = i * kPi / 4;
    const float tx = cx + 15 * std::cos(a), ty = cy + 15 * std::sin(a);
    c.Fill([=](float x, float y) { return SegmentDistance(x, y, cx, cy, tx, ty, 1.6f); },
           [=](float x, float y) { return Moody(Sphere(skin * 0.8f, x, y, cx, cy, 15, 6), mood); });
  }
  c.Fill([=](float x, float y) { return CircleDistance(x, y, cx, cy, r); },
         [=](float x, float y) { return Moody(Sphere(skin, x, y, cx, cy, r, 18), mood); });
  c.Fill([=](float x, float y) { return CircleDistance(x, y, cx, cy - 1, 4); },
         [](float, float) { return Rgb8(255, 240, 120); });
  c.Fill([=](float x, float y) { return RoundRectDistance(x, y, cx, cy - 1, 1, 3.2f, 1); },
         [](float, float) { return Rgb8(20, 10, 10); });
  return c;
}

Canvas DrawShot(Mood mood) {
  Canvas c(8, 16);
  c.Fill([](float x, float y) { return RoundRectDistance(x, y, 4, 8, 2.5f, 7, 2.5f); },
         [=](float, float y) { return Moody(Mix(Rgb8(255, 255, 220), Rgb8(255, 120, 40), y / 16), mood); });
  return c;
}

Canvas DrawNetRope(float phase) {
  Canvas c(64, 10);
  // The rope is straight at phases 0, 0.5 and 1 and bends most at 0.25 and 0.75. One full wave
  // spans the 64 units, so both ends stay at height 5 and pieces set side by side join up.
  const float sway = std::sin(phase * 2 * kPi) * 1.2f;
  c.Fill([=](float x, float y) { return std::abs(y - 5 - sway * std::sin(x / 64 * 2 * kPi)) - 1.1f; },
         [=](float x, float) {
           return Mix(Rgb8(120, 240, 255), Rgb8(40, 140, 220), 0.5f + 0.5f * std::sin(x * 0.3f + phase * 6));
         });
  // The knots use the rope's own formula at their x, so they ride on it. At phase 0.25 the knot at
  // 8 sits at about 5.85. A change to the wave has to be made in both places.
  for (const float kx : {8.0f, 24.0f, 40.0f, 56.0f})
    c.Fill([=](float x,
               float y) { return CircleDistance(x, y, kx, 5 + sway * std::sin(kx / 64 * 2 * kPi), 2.2f); },
           [=](float x, float y) { return Sphere(Rgb8(200, 250, 255), x, y, kx, 5, 2.2f, 20); });
  return c;
}

Canvas DrawSpark(float phase) {
  Canvas c(32, 32);
  // Each ray is 4 units long and travels outwards, its tip going from 4 to 15 while its opacity
  // falls from 1 to 0.2.
  const float reach = 4 + 11 * phase, fade = 1 - 0.8f * phase;
  for (int i = 0; i < 8; ++i) {
    const float a = i * kPi / 4 + 0.3f;
    const float ax = 16 + (reach - 4) * std::cos(a), ay = 16 + (reach - 4) * std::sin(a);
    const float bx = 16 + reach * std::cos(a), by = 16 + reach * std::sin(a);
    c.Fill([=](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by, 1.1f); },
           [=](float, float) { return Mix(Rgb8(255, 250, 200), Rgb8(255, 120, 30), phase); }, fade);
  }
  // The central flash fades out at twice the speed of the phase and reaches 0 at 0.5; the test
  // keeps a negative opacity from being passed on after that.
  if (phase < 0.5f)
    c.Fill([](float x, float y) { return CircleDistance(x, y, 16, 16, 4); },
           [=](float x, float y) {
             return Mix(Rgb8(255, 255, 255), Rgb8(255, 200, 80), std::hypot(x - 16, y - 16) / 4);
           },
           1 - 2 * phase);
  return c;
}

// Draws only the overlay, centred at x 64 in a frame 128 wide, for laying over a bat of the same
// length. A mark without a case leaves the canvas empty.
Canvas DrawBatMark(BatMark mark, float length, float phase) {
  Canvas c(128, 16);
  const float cx = 64, hw = length / 2;
  switch (mark) {
    case BatMark::Free:
      // A cyan halo around the bat that breathes.
      c.Fill([=](float x,
                 float y) { return std::abs(RoundRectDistance(x, y, cx, 8, hw + 1, 7.5f, 7.5f)) - 0.8f; },
             [](float, float) { return Rgb8(120, 240, 255); }, 0.6f + 0.4f * std::sin(phase * 2 * kPi));
      break;
    // Drops stand 12 apart, starting 10 in from the left end. For length 40 that is dx -10 and 2,
    // or x 54 and 66; a bat shorter than 20 gets none. Adding dx to the sine's angle keeps the
    // drops from moving in step.
    case BatMark::Glue:
      // Green drops along the top.
      for (float dx = -hw + 10; dx <= hw - 10; dx += 12) {
        const float drip = 1.5f + 1.5f * std::sin(phase * 2 * kPi + dx);
        c.Fill([=](float x, float y) { return CircleDistance(x, y, cx + dx, 2 + drip * 0.4f, 2.2f); },
               [=](float x, float y) { return Sphere(Rgb8(110, 230, 90), x, y, cx + dx, 2, 2.2f, 20); });
      }
      break;
    case BatMark::Slow:
      // Frost crystals at both ends.
      for (const float ex : {cx - hw + 3, cx + hw - 3})
        for (int i = 0; i < 3; ++i) {
          // Three strokes through one centre, 60 degrees apart, make a star of six points. Phase
          // turns it by 60 degrees, after which it looks the same again.
          const float a = i * kPi / 3 + phase * kPi / 3;
          Stroke(c, ex - 4 * std::cos(a), 8 - 4 * std::sin(a), ex + 4 * std::cos(a), 8 + 4 * std::sin(a),
                 0.6f, Rgb8(200, 230, 255));
        }
      break;
  }
  return c;
}

// The board and the width of its wells follow the given size, but the wells' heights are fixed at
// 60, 132 and 195. The last one reaches down to 213, so a lower board would cut it off.
Canvas DrawPanelBoard(const Look& look, int32_t w, int32_t h) {
  Canvas c(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const auto board = [=](float x, float y) {
    return RoundRectDistance(x, y, fw / 2, fh / 2, fw / 2 - 1, fh / 2 - 1, 12);
  };
  c.Fill(board, [=](float x, float y) {
    const float inner = -board(x, y);
    Rgb glass =
        Mix(look.FieldTop * 1.3f, look.FieldBottom, y / fh) * (0.9f + 0.1f * Noise(x / 14, y / 14, 9));
    if (inner < 5) glass = Mix(look.Pattern, glass, inner / 5);  // a lit rim
    // A sheen over the top 12 percent of the height that fades to nothing at its lower end. The
    // test on inner keeps it off the rim.
    if (inner >= 5 && y < fh * 0.12f) glass = Mix(glass, Rgb{1, 1, 1}, 0.12f * (1 - y / (fh * 0.12f)));
    return Clamp(glass);
  });
  // Wells for the level, the player and the score.
  for (const float wy : {60.0f, 132.0f, 195.0f})
    c.Fill([=](float x, float y) { return RoundRectDistance(x, y, fw / 2, wy, fw / 2 - 16, 18, 7); },
           [=](float, float y) { return Mix(look.FieldBottom * 0.6f, look.FieldBottom, (y - wy + 18) / 36); },
           0.85f);
  return c;
}

Canvas DrawBatBadge(const Look& look) {
  Canvas c(32, 32);
  c.Fill([](float x, float y) { return CircleDistance(x, y, 16, 16, 15); },
         [&](float x, float y) { return Sphere(look.BatCaps, x, y, 16, 16, 15, 18); });
  c.Fill([](float x, float y) { return RoundRectDistance(x, y, 16, 19, 10, 3, 3); },
         [](float, float y) { return Mix(Rgb8(240, 240, 250), Rgb8(110, 115, 130), (y - 16) / 6); });
  c.Fill([](float x, float y) { return CircleDistance(x, y, 16, 11, 3); },
         [](float x, float y) { return Sphere(Rgb8(235, 238, 245), x, y, 16, 11, 3, 30); });
  return c;
}

Canvas DrawCoin() {
  Canvas c(20, 20);
  c.Fill([](float x, float y) { return CircleDistance(x, y, 10, 10, 9); },
         [](float x, float y) { return Sphere(Rgb8(250, 200, 60), x, y, 10, 10, 9, 24); });
  c.Fill([](float x, float y) { return std::abs(CircleDistance(x, y, 10, 10, 6)) - 0.7f; },
         [](float, float) { return Rgb8(170, 110, 20); });
  return c;
}

Canvas DrawLifeBall() {
  Canvas c(18, 18);
  c.Fill([](float x, float y) { return CircleDistance(x, y, 9, 9, 7); },
         [](float x, float y) { return Sphere(Rgb8(235, 238, 245), x, y, 9, 9, 7, 30); });
  return c;
}

// A letter of 0 draws the dark, empty slot. Otherwise the slot is gold and the letter sits at 6 to
// 14 by 5 to 15, centred in the 20 x 20 canvas.
Canvas DrawLetterSlot(char letter) {
  Canvas c(20, 20);
  c.Fill([](float x, float y) { return RoundRectDistance(x, y, 10, 10, 9, 9, 4); },
         [=](float x, float y) {
           return letter == 0 ? Rgb8(40, 44, 60) : Sphere(Rgb8(250, 210, 70), x, y, 10, 10, 13, 20);
         });
  if (letter != 0) DrawLetter(c, letter, 6, 5, Rgb8(60, 40, 10));
  return c;
}

// The fill is cut straight at x = 3 + 154 * fill, which is 80, the middle, at 0.5 and 157, the
// right end, at 1. Larger values change nothing, as the rounded shape still bounds it. Colour
// depends on x and not on fill, so a given spot keeps its hue as the bar grows. With fill at 0 or
// below only the track is drawn.
Canvas DrawChargeBar(float fill) {
  Canvas c(160, 14);
  c.Fill([](float x, float y) { return RoundRectDistance(x, y, 80, 7, 79, 6, 6); },
         [](float, float) { return Rgb8(20, 22, 36); });
  if (fill > 0)
    c.Fill([=](float x,
               float y) { return std::max(RoundRectDistance(x, y, 80, 7, 77, 4, 4), x - (3 + 154 * fill)); },
           [](float x, float y) {
             return Mix(Mix(Rgb8(255, 210, 60), Rgb8(255, 70, 40), x / 160), Rgb{1, 1, 1}, y < 6 ? 0.3f : 0);
           });
  return c;
}

Canvas DrawStars(int count) {
  Canvas c(120, 36);
  for (int i = 0; i < 3; ++i) {
    const float cx = 24 + 36.0f * static_cast<float>(i), cy = 18;
    // The first count stars are gold and the rest grey; 0 or less lights none, and more than 3
    // lights all three.
    const bool lit = i < count;
    c.Fill(
        [=](float x, float y) {
          // The added quarter turn makes the angle 0 straight up, where y is smallest, so one
          // point of the star faces upwards. The radius runs from 7 in the notches to 14 at the
          // points.
          const float a = std::atan2(y - cy, x - cx) + kPi / 2;
          const float r = std::hypot(x - cx, y - cy);
          return r - (7 + 7 * std::pow(std::abs(std::cos(2.5f * a)), 4.0f));
        },
        [=](float x, float y) {
          return lit ? Sphere(Rgb8(255, 210, 60), x, y, cx, cy, 14, 16) : Rgb8(60, 64, 84);
        });
  }
  return c;
}

// Paints an opaque ground first and then one faint pattern over it. The variant shifts the top
// colour, seeds the noise and selects the pattern, and must not be negative, since % would then
// give a negative index.
Canvas DrawTexturedField(const Look& look, int variant, int32_t width, int32_t height) {
  Canvas c(width, height);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Variants lie 17 seeds apart, and the largest offset added below is 12, so no two variants use
  // the same seed.
  const auto seed = static_cast<uint32_t>(variant * 17 + 5);
  const float hue = 0.12f * static_cast<float>(variant);
  const Rgb top = Mix(look.FieldTop, Rgb8(90, 60, 110), hue);
  // A constant negative distance counts as inside everywhere, so this fill covers the entire
  // canvas.
  c.Fill([](float, float) { return -1.0f; },
         [=](float x, float y) {
           const float dx = x / w - 0.5f, dy = y / h - 0.45f;
           // Darkens away from a point slightly above the middle. In the lower corners the squares
           // add up to about 0.55, which leaves roughly half the brightness.
           const float vignette = 1 - 0.9f * (dx * dx + dy * dy);
           const Rgb base = Mix(top, look.FieldBottom, y / h);
           // Layers of noise on turned axes, so the grain shows no square grid.
           const float u = 0.8f * x + 0.6f * y, v = -0.6f * x + 0.8f * y;
           // The factors 0.8 and 0.6 form a pure rotation, so the grain keeps its size. The second
           // layer also swaps the axes, and each layer has its own seed so that they do not repeat
           // one another.
           const float grain = 0.82f + 0.16f * Noise(u / 23, v / 23, seed) +
                               0.1f * Noise(v / 9, u / 9, seed + 1) + 0.05f * Noise(x / 3, y / 3, seed + 2);
           return Clamp(base * (vignette * grain));
         });
  // Each group of levels has its own pattern drawn faintly over the ground.
  switch (look.Patterns[variant % 4]) {
    case 0:  // tiles
      c.Fill(
          [=](float x, float y) {
            // The remainder gives the distance to the nearest multiple of 48. Every other column
            // is moved by 24, so its cross lines fall at 24 and 72 where its neighbour's fall at 0
            // and 48, as in a brick wall. The move changes exactly on a vertical line, which hides
            // the break.
            const float gx = std::abs(std::remainder(x, 48.0f)),
                        gy = std::abs(std::remainder(y + (static_cast<int>(x / 48) % 2) * 24, 48.0f));
            return std::min(gx, gy) - 0.6f;
          },
          [=](float, float) { return look.Pattern; }, 0.18f);
      break;
    case 1:  // diagonal weave
      c.Fill(
          [=](float x, float y) {
            return std::min(std::abs(std::remainder(x + y, 40.0f)), std::abs(std::remainder(x - y, 40.0f))) -
                   0.7f;
          },
          [=](float, float) { return look.Pattern; }, 0.15f);
      break;
    case 2:  // rings
      c.Fill(
          [=](float x, float y) {
            return std::abs(std::remainder(std::hypot(x - w / 2, y - h * 0.35f), 36.0f)) - 0.8f;
          },
          [=](float, float) { return look.Pattern; }, 0.16f);
      break;
    case 4:  // cracks in cooling rock, glowing from beneath
      c.Fill(
          [=](float x, float y) {
            const float n = Noise(x / 40, y / 40, seed + 11) + 0.5f * Noise(x / 17, y / 17, seed + 12);
            // Follows the contour where the summed noise equals 0.75, which wanders like a crack.
            // The factor 40 turns noise into rough pixels: values within 0.0225 of the contour are
            // inside. A larger factor makes the cracks thinner.
            return std::abs(n - 0.75f) * 40 - 0.9f;
          },
          [=](float x, float y) { return Mix(look.Pattern, Rgb8(255, 220, 120), Noise(x / 9, y / 9, seed)); },
          0.35f);
      break;
    case 5:  // drifting bands of ash
      c.Fill(
          [=](float x, float y) {
            return std::abs(
                       std::remainder(y + 14 * std::sin(x / 53 + 2 * Noise(x / 90, y / 90, seed)), 34.0f)) -
                   1.2f;
          },
          [=](float, float) { return look.Pattern; }, 0.14f);
      break;
    case 6:  // hexagonal tesserae
      c.Fill(
          [=](float x, float y) {
            const float r = 18, qx = x / (r * 1.5f),
                        qy = y / (r * 1.732f) - 0.5f * std::fmod(std::floor(qx), 2.0f);
            const float fx = (qx - std::round(qx)) * r * 1.5f, fy = (qy - std::round(qy)) * r * 1.732f;
            // Takes the larger of the offsets measured along the hexagon's side directions, so
            // points of equal value form a hexagon with a flat top and bottom. The next line draws
            // the one at 14.4, that is 0.8 of r.
            const float hex = std::max(std::abs(fx) * 0.866f + std::abs(fy) * 0.5f, std::abs(fy));
            return std::abs(hex - r * 0.8f) - 0.8f;
          },
          [=](float, float) { return look.Pattern; }, 0.2f);
      break;
    case 7:  // small square tesserae, each a shade of its own
      c.Fill(
          [=](float x, float y) {
            const float gx = std::abs(std::remainder(x, 16.0f)), gy = std::abs(std::remainder(y, 16.0f));
            // The sign is the reverse of the tile case: here the squares are filled and the grid
            // lines between them, 1.6 wide, stay bare.
            return 0.8f - std::min(gx, gy);
          },
          [=](float x, float y) {
            // Rounding down gives one noise sample for a complete 16 x 16 cell, so each tessera
            // has a single flat shade.
            return Mix(look.FieldTop, look.Pattern,
                       Noise(std::floor(x / 16) * 3.3f, std::floor(y / 16) * 3.3f, seed));
          },
          0.22f);
      break;
    // Taken for 3 and any other number without a case. Place and radius come from noise seeded by
    // the variant, and each light blends from the pattern colour in its middle to the field's top
    // colour at its edge, which softens the rim.
    default:  // scattered soft lights
      for (int i = 0; i < 24; ++i) {
        const float px = Noise(static_cast<float>(i) * 3.1f, 0.5f, seed) * w;
        const float py = Noise(0.5f, static_cast<float>(i) * 2.7f, seed + 3) * h;
        const float pr = 6 + 18 * Noise(static_cast<float>(i), 1.5f, seed + 7);
        c.Fill([=](float x, float y) { return CircleDistance(x, y, px, py, pr); },
               [=](float x, float y) {
                 return Mix(look.Pattern, look.FieldTop, std::hypot(x - px, y - py) / pr);
               },
               0.12f);
      }
      break;
  }
  return c;
}
