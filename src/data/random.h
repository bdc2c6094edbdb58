#pragma once
#include <cstdint>

// The one random generator of the process. Every random draw of the game goes through it, so
// a run started with the same seed and the same input repeats frame for frame. It is a 32-bit
// linear congruential generator: small, fast and identical on every machine.

// Sets the seed; the sequence of draws after it is fixed.
void SetRandomSeed(uint32_t seed);
uint32_t RandomSeed();
// Seeds from the clock (a run that need not repeat).
void Randomize();
// A whole number drawn uniformly from 0 .. range - 1; 0 when range <= 0.
int32_t Random(int32_t range);
// A number drawn uniformly from [0, 1).
double RandomFloat();
