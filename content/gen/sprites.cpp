#include "sprites.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

// Applied last, on the already shaded colour, so highlights and shadows shift together. Despite
// the name it darkens a dying sprite: a channel of 0.4 becomes 0.22. Calm and Moving pass through
// unchanged.
Rgb Brighter(Rgb c, Mood mood) {
  if (mood == Mood::Struck) return Mix(c, Rgb{1, 1, 1}, 0.35f);
  if (mood == Mood::Dying) return c * 0.55f;
  return c;
}

}  // namespace

Rgb FieldColour() { return Rgb8(22, 27, 56); }

Canvas DrawBat(Mood mood) {
  Canvas c(80, 16);
  const float cx = 40, cy = 8, hw = 39, hh = 7;
  const auto body = [=](float x, float y) { return RoundRectDistance(x, y, cx, cy, hw, hh, hh); };
  // Brushed chrome: a cylinder lit from above, with a bright band and a dark reflection below it.
  c.Fill(body, [=](float x, float y) {
    const float ny = std::clamp((y - cy) / hh, -1.0f, 1.0f);
    const float nx = std::clamp((std::abs(x - cx) - (hw - hh)) / hh, 0.0f, 1.0f) * (x < cx ? -1 : 1);
    const float nz = std::sqrt(std::max(0.0f, 1 - ny * ny - nx * nx));
    Rgb steel = LitSphere(Rgb8(150, 160, 178), nx * 0.6f, ny, nz, 24);
    steel = steel + Rgb{0.05f, 0.05f, 0.06f} * std::sin(x * 1.7f);  // brushing marks
    if (ny > 0.15f && ny < 0.45f) steel = steel * 0.7f;             // horizon reflection
    return Brighter(steel, mood);
  });
  // Red energy caps at both ends.
  for (const float ex : {7.0f, 73.0f}) {
    c.Fill([=](float x, float y) { return RoundRectDistance(x, y, ex, cy, 6, hh - 1, 5); },
           [=](float x, float y) { return Brighter(Sphere(Rgb8(220, 40, 30), x, y, ex, cy, 7, 12), mood); });
  }
  // A thin dark groove between the caps and the body.
  for (const float gx : {13.5f, 66.5f})
    c.Fill([=](float x, float y) { return SegmentDistance(x, y, gx, 2, gx, 14, 0.5f); },
           [](float, float) { return Rgb8(40, 40, 50); }, 0.8f);
  return c;
}

Canvas DrawBrick(int toughness, Mood mood, float scale) {
  // Drawn on the 64 x 32 design grid, scaled as a whole.
  const float k = scale;
  Canvas c(static_cast<int32_t>(64 * k), static_cast<int32_t>(32 * k));
  Rgb face;
  switch (toughness) {
    case 1:
      face = Rgb8(240, 190, 60);
      break;  // soft: warm yellow
    case 2:
      face = Rgb8(220, 70, 60);
      break;  // hard: red
    case 3:
      face = Rgb8(120, 80, 210);
      break;  // tough: violet
    default:
      face = Rgb8(128, 130, 136);
      break;  // stone
  }
  const bool stone = toughness >= 256;
  const float cx = 32 * k, cy = 16 * k, hw = 31 * k, hh = 15 * k, bevel = 4 * k;
  const auto outline = [=](float x, float y) { return RoundRectDistance(x, y, cx, cy, hw, hh, 4 * k); };
  c.Fill(outline, [=](float x, float y) {
    // Bevel: the distance to the border decides the slope of the face, lit from the upper left.
    const float inner = -outline(x, y);
    Rgb colour = face * (1.05f - 0.25f * (y / (32 * k)));
    if (stone)
      colour =
          colour * (0.75f + 0.45f * Noise(x / (3 * k), y / (3 * k), 7) + 0.15f * Noise(x / k, y / k, 11));
    if (inner < bevel) {
      const float dx = x < cx ? -1.0f : 1.0f;
      const float dy = y < cy ? -1.0f : 1.0f;
      const bool horizontal = std::abs(x - cx) / hw < std::abs(y - cy) / hh;
      const float slope = horizontal ? -dy : -dx;  // +1 faces the light, -1 away from it
      colour = colour * (1 + 0.35f * slope * (1 - inner / bevel));
    }
    return Brighter(colour, mood);
  });
  // Fittings that grow with toughness: a groove, riveted plates, iron bands on stone.
  if (toughness >= 2) {
    c.Fill([=](float x,
               float y) { return std::abs(RoundRectDistance(x, y, cx, cy, 23 * k, 8 * k, 3 * k)) - 0.6f; },
           [=](float, float) { return Brighter(face * 0.6f, mood); });
  }
  if (toughness >= 3) {
    for (const float rx : {8.0f * k, 56.0f * k})
      for (const float ry : {8.0f * k, 24.0f * k})
        c.Fill([=](float x, float y) { return CircleDistance(x, y, rx, ry, 2.2f * k); },
               [=](float x, float y) {
                 return Brighter(Sphere(Rgb8(210, 210, 220), x, y, rx, ry, 2.2f * k, 16), mood);
               });
  }
  if (stone) {
    for (const float bx : {18.0f * k, 46.0f * k})
      c.Fill([=](float x, float y) { return RoundRectDistance(x, y, bx, cy, 2.5f * k, hh, 1); },
             [=](float x, float y) {
               return Brighter(
                   Sphere(Rgb8(70, 72, 80), x, cy, bx, cy, 3 * k, 10) * (0.9f + 0.1f * (y / (32 * k))), mood);
             });
  }
  if (mood == Mood::Dying && !stone) {
    // Cracks spreading from the point of the last hit.
    const float cracks[][4] = {
        {30, 14, 18, 4}, {30, 14, 44, 6}, {30, 14, 22, 28}, {30, 14, 50, 26}, {44, 6, 54, 2}};
    for (const auto& q : cracks)
      c.Fill([=](float x,
                 float y) { return SegmentDistance(x, y, q[0] * k, q[1] * k, q[2] * k, q[3] * k, 0.7f); },
             [](float, float) { return Rgb8(25, 20, 20); });
  }
  return c;
}

Canvas DrawBall(BallKind kind, Mood mood) {
  Canvas c(16, 16);
  const float cx = 8, cy = 8, r = 7;
  Rgb base;
  switch (kind) {
    case BallKind::Plain:
      base = Rgb8(225, 228, 235);
      break;
    case BallKind::Blast:
      base = Rgb8(60, 50, 55);
      break;
    case BallKind::Pierce:
      base = Rgb8(40, 150, 240);
      break;
    case BallKind::Fast:
      base = Rgb8(250, 200, 30);
      break;
  }
  c.Fill([=](float x, float y) { return CircleDistance(x, y, cx, cy, r); },
         [=](float x, float y) { return Brighter(Sphere(base, x, y, cx, cy, r, 30), mood); });
  switch (kind) {
    case BallKind::Plain:
      break;
    case BallKind::Blast:
      // A glowing orange band round a dark bomb.
      c.Fill([=](float x, float y) { return std::abs(CircleDistance(x, y, cx, cy, 4.2f)) - 0.9f; },
             [=](float, float) { return Brighter(Rgb8(255, 130, 20), mood); });
      break;
    case BallKind::Pierce:
      // A white four-pointed star: the ball that goes through.
      for (const float a : {0.0f, kPi / 2})
        c.Fill(
            [=](float x, float y) {
              return SegmentDistance(x, y, cx - 5 * std::cos(a), cy - 5 * std::sin(a), cx + 5 * std::cos(a),
                                     cy + 5 * std::sin(a), 0.6f);
            },
            [](float, float) { return Rgb8(240, 250, 255); }, 0.9f);
      break;
    case BallKind::Fast:
      // Two chevrons pointing the way.
      for (const float ox : {-2.5f, 1.5f}) {
        c.Fill(
            [=](float x, float y) {
              return SegmentDistance(x, y, cx + ox - 1.5f, cy - 3, cx + ox + 1.5f, cy, 0.7f);
            },
            [](float, float) { return Rgb8(150, 60, 0); });
        c.Fill(
            [=](float x, float y) {
              return SegmentDistance(x, y, cx + ox + 1.5f, cy, cx + ox - 1.5f, cy + 3, 0.7f);
            },
            [](float, float) { return Rgb8(150, 60, 0); });
      }
      break;
  }
  return c;
}

Canvas DrawWanderer(Mood mood) {
  Canvas c(32, 32);
  const float cx = 16, cy = 15, r = 12;
  const Rgb skin = mood == Mood::Dying ? Rgb8(110, 120, 100) : Rgb8(70, 200, 90);
  // Little feet first, so the body sits on them.
  for (const float fx : {10.0f, 22.0f})
    c.Fill([=](float x, float y) { return RoundRectDistance(x, y, fx, 27.5f, 3.5f, 2.5f, 2.4f); },
           [=](float x, float y) { return Sphere(skin * 0.7f, x, y, fx, 27, 4, 8); });
  c.Fill([=](float x, float y) { return CircleDistance(x, y, cx, cy, r); },
         [=](float x, float y) { return Brighter(Sphere(skin, x, y, cx, cy, r, 18), mood); });
  const float look = mood == Mood::Moving ? 1.5f : 0;
  for (const float ex : {11.5f, 20.5f}) {
    if (mood == Mood::Dying) {
      for (const float s : {-1.0f, 1.0f})
        c.Fill([=](float x,
                   float y) { return SegmentDistance(x, y, ex - 2, 12 - 2 * s, ex + 2, 12 + 2 * s, 0.7f); },
               [](float, float) { return Rgb8(20, 20, 20); });
      continue;
    }
    c.Fill([=](float x, float y) { return CircleDistance(x, y, ex, 12, 3.3f); },
           [](float, float) { return Rgb8(250, 250, 245); });
    c.Fill([=](float x, float y) { return CircleDistance(x, y, ex + look, 12.5f, 1.6f); },
           [=](float, float) { return mood == Mood::Struck ? Rgb8(200, 20, 20) : Rgb8(15, 15, 25); });
  }
  // A small mouth.
  c.Fill([=](float x,
             float y) { return std::abs(CircleDistance(x, y, cx, 16, 4.5f)) - 0.6f + (y < 18.5f ? 10 : 0); },
         [](float, float) { return Rgb8(20, 60, 25); });
  return c;
}

Canvas DrawGate(Mood mood) {
  Canvas c(32, 32);
  const float cx = 16, cy = 16;
  // A faint swirl inside the ring: the field shows through between its arms.
  for (int arm = 0; arm < 3; ++arm) {
    const float phase = arm * 2 * kPi / 3 + (mood == Mood::Moving ? 0.6f : 0);
    c.Fill(
        [=](float x, float y) {
          const float dx = x - cx, dy = y - cy;
          const float radius = std::hypot(dx, dy);
          if (radius > 11) return 1.0f;
          float angle = std::atan2(dy, dx) - phase - radius * 0.35f;
          angle = std::remainder(angle, 2 * kPi);
          return std::abs(angle) * radius - 1.6f;
        },
        [=](float x, float y) {
          return Mix(Rgb8(120, 240, 255), Rgb8(60, 90, 200), std::hypot(x - cx, y - cy) / 11);
        },
        0.9f);
  }
  // The ring, shaded as a torus.
  const float ring = 12.5f, tube = 2.8f;
  c.Fill([=](float x, float y) { return std::abs(CircleDistance(x, y, cx, cy, ring)) - tube; },
         [=](float x, float y) {
           const float dx = x - cx, dy = y - cy, d = std::hypot(dx, dy);
           const float across = std::clamp((d - ring) / tube, -1.0f, 1.0f);
           const float nx = dx / d * across, ny = dy / d * across;
           const float nz = std::sqrt(std::max(0.0f, 1 - across * across));
           return Brighter(LitSphere(Rgb8(170, 80, 230), nx, ny, nz, 20), mood);
         });
  return c;
}

Canvas DrawField(int32_t width, int32_t height) {
  Canvas c(width, height);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Deep blue, lighter towards the top, darker in the corners, with a faint grain.
  c.Fill([](float, float) { return -1.0f; },
         [=](float x, float y) {
           const float dx = x / w - 0.5f, dy = y / h - 0.45f;
           const float vignette = 1 - 0.9f * (dx * dx + dy * dy);
           const Rgb sky = Mix(Rgb8(34, 42, 86), Rgb8(12, 14, 30), y / h);
           return sky * (vignette * (0.92f + 0.16f * Noise(x / 6, y / 6, 3)));
         });
  // A fine grid of light lines, like a glowing floor seen from above.
  constexpr float kStep = 32;
  c.Fill(
      [=](float x, float y) {
        const float gx = std::abs(std::remainder(x, kStep)), gy = std::abs(std::remainder(y, kStep));
        return std::min(gx, gy) - 0.45f;
      },
      [=](float, float y) { return Mix(Rgb8(80, 120, 220), Rgb8(40, 60, 130), y / h); }, 0.35f);
  return c;
}

Canvas DrawPrize(PrizeLook look, Mood mood) {
  Canvas c(32, 16);
  const float cx = 16, cy = 8, hw = 15, hh = 7;
  Rgb body;
  switch (look) {
    case PrizeLook::Split:
      body = Rgb8(230, 232, 240);
      break;
    case PrizeLook::Glue:
      body = Rgb8(230, 160, 40);
      break;
    case PrizeLook::SlowBalls:
      body = Rgb8(70, 110, 220);
      break;
    case PrizeLook::Net:
      body = Rgb8(40, 200, 210);
      break;
    case PrizeLook::Pierce:
      body = Rgb8(40, 150, 240);
      break;
    case PrizeLook::Blast:
      body = Rgb8(90, 70, 75);
      break;
    case PrizeLook::FastBalls:
      body = Rgb8(250, 200, 30);
      break;
    case PrizeLook::Score:
      body = Rgb8(200, 170, 60);
      break;
  }
  // A lit capsule, the sign of its effect in dark ink on it.
  c.Fill([=](float x, float y) { return RoundRectDistance(x, y, cx, cy, hw, hh, hh); },
         [=](float x, float y) { return Brighter(Sphere(body, x, y * 1.6f, cx, cy * 1.6f, 16, 24), mood); });
  const Rgb ink = Rgb8(20, 22, 34);
  const auto line = [&](float ax, float ay, float bx, float by) {
    c.Fill([=](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by, 0.8f); },
           [=](float, float) { return ink; });
  };
  const auto dot = [&](float px, float py, float r) {
    c.Fill([=](float x, float y) { return CircleDistance(x, y, px, py, r); },
           [=](float, float) { return ink; });
  };
  switch (look) {
    case PrizeLook::Split:
      dot(10, 8, 2);
      dot(16, 8, 2);
      dot(22, 8, 2);
      break;
    case PrizeLook::Glue:
      dot(12, 7, 2.5f);
      dot(20, 9, 2.5f);
      break;
    case PrizeLook::SlowBalls:
      line(18, 4, 13, 8);
      line(13, 8, 18, 12);
      break;
    case PrizeLook::Net:
      for (const float gx : {10.0f, 16.0f, 22.0f}) line(gx, 4, gx, 12);
      line(7, 8, 25, 8);
      break;
    case PrizeLook::Pierce:
      line(10, 8, 22, 8);
      line(16, 3, 16, 13);
      break;
    case PrizeLook::Blast:
      c.Fill([=](float x, float y) { return std::abs(CircleDistance(x, y, cx, cy, 4)) - 0.9f; },
             [=](float, float) { return Brighter(Rgb8(255, 130, 20), mood); });
      break;
    case PrizeLook::FastBalls:
      line(11, 4, 15, 8);
      line(15, 8, 11, 12);
      line(17, 4, 21, 8);
      line(21, 8, 17, 12);
      break;
    case PrizeLook::Score:
      dot(16, 8, 3.5f);
      break;
  }
  return c;
}
