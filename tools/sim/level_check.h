// --check-levels: every level of a subject played by the autopilot, each from a fresh game, with
// what it took to clear it, and how well the levels' order follows that difficulty.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/simulation.h"

// What the autopilot needed for one level, over its rounds.
struct TLevelResult {
  int32_t Level = 0;
  bool Cleared = false;    // most rounds cleared it
  int64_t Ticks = 0;       // median ticks to clear, over the rounds
  int32_t LivesLost = 0;   // lives lost, over all rounds
  int32_t Attempts = 0;    // games started, over all rounds
  int64_t Difficulty = 0;  // median of ticks + kTicksPerLife x lives lost, over the rounds
};

// Spearman's rank correlation of two equally long series (ties take their mean rank); 0 when
// either series is constant or shorter than two.
double RankCorrelation(const std::vector<double>& a, const std::vector<double>& b);

// Plays every level and prints one JSON line per level, then one for the subject with the rank
// correlation between level number and difficulty.
void CheckLevels(TSimulation& sim, uint32_t seed);
