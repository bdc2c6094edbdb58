#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// Values of the running game that the objects' motion and orders read every tick; the game
// session sets them when a game or a level starts. Index 0 of the per-difficulty tables is unused,
// so they are indexed by the difficulty (1..3) directly.
struct TGameValues {
  int32_t Difficulty = 1;
  int32_t BatLine = 490;        // the bat's resting Y
  double SpeedFactor = 1.0;     // the level's speed factor for the difficulty
  int32_t LevelValueA = 100;    // stun length in ticks
  bool MirrorMode = false;      // the field is shown upside down
  std::array<double, 4> SuperSpeedup{1.0, 1.1, 1.3, 1.5};
  std::array<double, 4> FastBatDivisor{1.0, 1.3, 1.6, 2.0};
  double BatSpeedCap = 20;

  // SuperSpeedup of the current difficulty, 1 outside 1..3.
  double SuperSpeedupNow() const {
    return Difficulty >= 1 && Difficulty <= 3 ? SuperSpeedup[static_cast<size_t>(Difficulty)] : 1.0;
  }
};

TGameValues& GameValues();
