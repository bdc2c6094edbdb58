#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// Values of the running game that the objects' motion, the orders and the play rules read
// every tick; the game session sets them when a game or a level starts. Index 0 of the
// per-difficulty tables is unused, so they are indexed by the difficulty (1..3) directly.
struct TGameValues {
  int32_t Difficulty = 1;
  int32_t BatLine = 490;      // the bat's resting Y
  double SpeedFactor = 1.0;   // the level's speed factor for the difficulty
  int32_t LevelValueA = 100;  // stun length in ticks
  bool MirrorMode = false;    // the field is shown upside down
  // The level's play field in pixels: the game's own size, read when it is created.
  int32_t FieldWidth = 576;
  int32_t FieldHeight = 512;
  std::array<double, 4> SuperSpeedup{1.0, 1.1, 1.3, 1.5};
  std::array<double, 4> FastBatDivisor{1.0, 1.3, 1.6, 2.0};
  double BatSpeedCap = 20;
  double TargetSpeedCap = 5;

  // Chances are out of ChanceScale.
  int32_t ChanceScale = 1000;
  int32_t PrizeChance = 990;   // a hit brick drops a prize when a draw is at most this
  int32_t TargetChance = 990;  // a moving target appears when a draw is below this
  int32_t NetDuration = 300;   // ticks the net lasts
  int32_t ChargeMaximum = 600;
  int32_t BrickCheckInterval = 50;
  int32_t AutoLaunchBase = 520;
  // (target cap, bat cap) per difficulty, taken at a new game.
  std::array<std::array<int32_t, 2>, 4> SpeedDifficulty{{{5, 20}, {8, 30}, {12, 30}, {16, 30}}};
  int32_t InitialLives = 3;
  int32_t TimerInterval = 17;
  int32_t MinCountForTopList = 200;
  int32_t SizeLevel = 10;
  int32_t AverageFactor = 1000000;
  // Medal thresholds.
  int32_t SS = 300000, CCP = 5, SGCB = 5, FH = 10, TL = 10, SA = 5, UF = 5, SKB = 5;
  int32_t ExtraLivesEarned = 0;

  // SuperSpeedup of the current difficulty, 1 outside 1..3.
  double SuperSpeedupNow() const {
    return Difficulty >= 1 && Difficulty <= 3 ? SuperSpeedup[static_cast<size_t>(Difficulty)] : 1.0;
  }
};

TGameValues& GameValues();
