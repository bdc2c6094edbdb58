#pragma once
#include <string>

#include "sprites.h"

// The drawings of the shipped subjects. Every subject has a look: the colours of its bricks,
// its background textures and the tint of its bat, so that two subjects never look alike.
struct Look {
  std::string Name;
  Rgb Bricks[5];  // toughness 1..5
  Rgb Stone;      // unbreakable bricks
  Rgb BatBody;    // the bat's metal
  Rgb BatCaps;    // its glowing ends
  Rgb FieldTop;   // the background's light and dark ends
  Rgb FieldBottom;
  Rgb Pattern;                     // the texture lines drawn over the background
  int BrickWidth = 64;             // bricks are twice as wide as high: 64 x 32, or 32 x 16 on a finer grid
  int Patterns[4] = {0, 1, 2, 3};  // the pattern drawn over each of its four grounds
};

Look MeadowLook();
Look GlacierLook();
Look EmberLook();
Look MosaicLook();
// The look of the subject folder `name` (Meadow's for an unknown one).
Look LookOf(const std::string& name);

// A glossy bevelled brick, w x h, whose colour and fittings tell its toughness (256 is stone).
// `grown` (0..1) draws it smaller and fainter for the appearing animation, `broken` (0..1)
// cracked and falling apart for the breaking one. A brick with `hitsLeft` below its toughness
// shows fewer studs and cracks.
Canvas DrawGlossyBrick(const Look& look, int toughness, int hitsLeft, Mood mood, float grown, float broken);
// The same brick in any colour: the tiles that levels draw pictures with.
Canvas DrawGlossyTile(const Look& look, Rgb face, bool stone, int toughness, int hitsLeft, Mood mood,
                      float grown, float broken);
// The bat at one of its sizes: a capsule `length` pixels long centred in a w x 16 frame.
Canvas DrawSizedBat(const Look& look, int32_t frameWidth, float length, Mood mood, bool helper);
// Whether catching a prize helps, harms or changes the rules for a while; letters are their own.
enum class PrizeGroup { Good, Bad, Neutral, Letter };
PrizeGroup PrizeGroupOf(int effectCode);
// A falling capsule in its group's colour with the sign of its effect; letters carry their letter.
Canvas DrawEffectPrize(int effectCode, char letter, Mood mood);
// The exit token: a glowing golden star in a ring (24 x 24).
Canvas DrawExitToken(Mood mood, float turn);
// The builder: a bright spark growing into a brick outline (brick-sized), phase 0..1.
Canvas DrawBuilder(const Look& look, float phase);
// The deflector: a slowly turning vortex (64 x 64), phase 0..1.
Canvas DrawDeflector(Mood mood, float phase);
// The hunting target: a spiky creature that aims at the ball (32 x 32).
Canvas DrawHunter(Mood mood);
// The bat's shot (8 x 16).
Canvas DrawShot(Mood mood);
// Effects: a piece of the rescue net under the bat (64 x 10, shimmering with `phase`), a burst
// of sparks (32 x 32, `phase` 0..1 from flash to embers), and the marks the bat carries while
// it is free, glued or slowed, drawn around a bat `length` pixels long in its 128 x 16 frame.
Canvas DrawNetRope(float phase);
Canvas DrawSpark(float phase);
enum class BatMark { Free, Glue, Slow };
Canvas DrawBatMark(BatMark mark, float length, float phase);
// The side panel: a framed glass board (w x h) in the subject's colours, and the pictures of its
// gauges: a bat badge for the player, a coin for the score, a ball for each life, a letter slot
// (`letter` 0 for an empty one), the charge bar filled to `fill` (0..1) and the difficulty as
// one to three stars.
Canvas DrawPanelBoard(const Look& look, int32_t w, int32_t h);
Canvas DrawBatBadge(const Look& look);
Canvas DrawCoin();
Canvas DrawLifeBall();
Canvas DrawLetterSlot(char letter);
Canvas DrawChargeBar(float fill);
Canvas DrawStars(int count);
// A background texture for one group of levels (`variant` 0..3), with the look's pattern for it.
Canvas DrawTexturedField(const Look& look, int variant, int32_t width, int32_t height);
