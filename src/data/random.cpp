/*
 * Keeps one 32-bit state that each draw advances by a multiply and an add, so the seed fixes the
 * whole sequence.
 */
#include "data/random.h"

#include <chrono>

namespace {
uint32_t g_seed = 0;

uint32_t NextSeed() {
  g_seed = g_seed * 0x08088405u + 1u;
  return g_seed;
}
}  // namespace

void SetRandomSeed(uint32_t seed) { g_seed = seed; }
uint32_t RandomSeed() { return g_seed; }

void Randomize() {
  auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  g_seed = static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32);
}

int32_t Random(int32_t range) {
  uint32_t draw = NextSeed();
  if (range <= 0) return 0;
  // The high half of the 64-bit product: draw 0x80000000 with range 10 gives 5.
  return static_cast<int32_t>((static_cast<uint64_t>(draw) * static_cast<uint32_t>(range)) >> 32);
}

double RandomFloat() { return NextSeed() / 4294967296.0; }
