#pragma once
#include "canvas.h"

// The moods a sprite is drawn in: its usual look, lit up while it strikes or is struck, and
// broken or fading as it dies.
enum class Mood { Calm, Moving, Struck, Dying };

// The colour the field behind the sprites mostly has; the borders are softened towards it.
Rgb FieldColour();

// The player's bat: a chrome capsule with glowing red ends (80 x 16).
Canvas DrawBat(Mood mood);
// Bricks whose colour and fittings tell how many hits they take; 256 is unbreakable stone
// (64 x 32, times the scale).
Canvas DrawBrick(int toughness, Mood mood, float scale = 1);
// The four balls (16 x 16): "plain", "blast", "pierce" and "fast".
enum class BallKind { Plain, Blast, Pierce, Fast };
Canvas DrawBall(BallKind kind, Mood mood);
// The wandering target: a glossy creature with eyes (32 x 32).
Canvas DrawWanderer(Mood mood);
// The play-field's background, seen through every sprite (not transparent).
Canvas DrawField(int32_t width, int32_t height);
// The gate balls fly through: a glowing ring around a swirl (32 x 32).
Canvas DrawGate(Mood mood);
// The falling prizes (32 x 16): a capsule whose colour and sign tell what catching it does.
enum class PrizeLook { Split, Glue, SlowBalls, Net, Pierce, Blast, FastBalls, Score };
Canvas DrawPrize(PrizeLook look, Mood mood);
