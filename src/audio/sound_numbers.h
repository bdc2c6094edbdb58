#pragma once
#include <cstdint>

// The sound indices the game and its data agree on, per group of sender classes. A sound queued
// for an object of a group plays that group's base plus the index; a sound without a sender (or
// of a class in no group) plays the index itself. The content generator makes a wave for each.
namespace sound {

// Group bases of the "ListWave" table in the order bat, bricks, targets, prizes, balls, shots,
// interface.
inline constexpr int32_t kBases[7] = {10, 40, 100, 150, 200, 250, 300};

// Without a sender: events of the whole game.
enum TGameSound : uint16_t {
  gsBounce = 0,
  gsBounceWall = 1,
  gsLifeLost = 2,
  gsLevelCleared = 3,
  gsGameOver = 4,
  gsExtraLife = 5,
  gsExplosion = 6,
};

// The bat (7 and 8 are the orders' fast hits of a wall and the ceiling; weapons name theirs in
// SoundID).
enum TBatSound : uint16_t {
  bsBall = 0,
  bsTap = 1,
  bsLaser = 2,
  bsCannon = 3,
  bsFireball = 4,
  bsGrow = 5,
  bsShrink = 6,
  bsSide = 7,
  bsTop = 8,
};

enum TBrickSound : uint16_t { rsHit = 0, rsBreak = 1, rsMetal = 2, rsShake = 3, rsExplode = 4 };
enum TTargetSound : uint16_t { tsBounce = 0, tsWall = 1, tsHit = 2, tsDestroyed = 3 };
// 0 and 1 are the falling prize's bounces off the ceiling and the walls.
enum TPrizeSound : uint16_t { psBounce = 0, psWall = 1, psCaught = 2, psAppear = 3, psLetter = 4 };
// 0 and 1 are the ball's bounces off the ceiling and the walls.
enum TBallSound : uint16_t { blCeiling = 0, blWall = 1, blBat = 2, blBrick = 3, blFast = 4 };
enum TShotSound : uint16_t { ssBounce = 0, ssWall = 1, ssLaser = 2, ssHit = 3 };
// 0 and 1 are the buttons' pointer-enters and pointer-leaves-or-pressed sounds.
enum TInterfaceSound : uint16_t { isEnter = 0, isPress = 1, isToggle = 2, isMessage = 3 };

}  // namespace sound
