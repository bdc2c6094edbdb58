#pragma once
#include <cstdint>

// Every kind bit of structures and objects, one name for each bit. SetKind sets the bits of a
// positive value and clears those of a negative one; kdResetAll clears them all.
// Of the game rules on the bat and the balls:
constexpr int32_t kdCurveTop = 0x00000001;   // ball: turns by the curve word's top byte, timed
constexpr int32_t kdWeapon = 0x00000002;     // bat: holds a weapon
constexpr int32_t kdFreeBat = 0x00000004;    // bat: may leave the floor
constexpr int32_t kdGlue = 0x00000008;       // bat: catches balls that land on it
constexpr int32_t kdStunned = 0x00000010;    // bat: ignores input for a while
constexpr int32_t kdInvertX = 0x00000020;    // bat: horizontal steering inverted, timed
constexpr int32_t kdInvertY = 0x00000040;    // bat: vertical steering inverted, timed
constexpr int32_t kdKeepOrder = 0x00000100;  // bat: its order keeps running
constexpr int32_t kdSlowBat = 0x00000200;
constexpr int32_t kdFastBat = 0x00000400;
// Of the object's own motion:
constexpr int32_t kdSlowSpeed = 0x00000800;  // accelerates five times slower
// Of every structure:
constexpr int32_t kdNet = 0x00001000;            // on the map: the net under the bat is laid
constexpr int32_t kdNoBallContact = 0x00004000;  // ball: meets no other ball, takes no spin, timed
constexpr int32_t kdSuperSpeed = 0x00008000;     // accelerates five times faster (the speed-up prize)
constexpr int32_t kdCurveSpin = 0x00010000;      // ball: turns by the curve word, timed; walls end it
constexpr int32_t kdCurveObstacle = 0x00020000;
constexpr int32_t kdReverse = 0x00040000;  // ball: the bat's deflection is mirrored, timed
constexpr int32_t kdHidden = 0x00080000;   // not drawn; a hit uncovers instead of damaging
constexpr int32_t kdCarried = 0x00100000;  // rides on its Parent, which draws it
constexpr int32_t kdRandomPlace =
    0x00200000;                            // put on the carrier at a random spot (a ball waiting on the bat)
constexpr int32_t kdCarrier = 0x00400000;  // carries others (the bat while a ball waits on it)
// Given to SetKind: clears every kind (the bit 0x00800000 has no other use).
constexpr int32_t kdResetAll = -0x00800000;
