#pragma once
#include <cstdint>

// What a class number means: the fixed groups of the game's classes and the nation each group
// lives in. Everything that asks "is this a brick, a ball, a prize ..." asks here.
enum TClassGroup : uint8_t {
  cgNone,         // in no group (interface elements, effects, classes the data adds)
  cgBat,          // 1
  cgHelperBat,    // 2
  cgTarget,       // 3, 32..41, 100..111
  cgShot,         // 4..10: shots, in the nation of the other figures
  cgPrize,        // 11, 42..61, 91..99, 120..130
  cgBrick,        // 12..31, 71..90, 118, 119, 131..156
  cgBall,         // 62..69
  cgPassThrough,  // 112..117: balls fly through these; explosions and piercing shots spare them
};

namespace class_groups {
struct TRange {
  int32_t First;
  int32_t Last;
  TClassGroup Group;
};
inline constexpr TRange kRanges[] = {
    {1, 1, cgBat},
    {2, 2, cgHelperBat},
    {3, 3, cgTarget},
    {4, 10, cgShot},
    {11, 11, cgPrize},
    {12, 31, cgBrick},
    {32, 41, cgTarget},
    {42, 61, cgPrize},
    {62, 69, cgBall},
    {71, 90, cgBrick},
    {91, 99, cgPrize},
    {100, 111, cgTarget},
    {112, 117, cgPassThrough},
    {118, 119, cgBrick},
    {120, 130, cgPrize},
    {131, 156, cgBrick},
};
}  // namespace class_groups

constexpr TClassGroup ClassGroupOf(int32_t c) {
  for (const class_groups::TRange& r : class_groups::kRanges)
    if (c >= r.First && c <= r.Last) return r.Group;
  return cgNone;
}

constexpr bool IsBatClass(int32_t c) { return ClassGroupOf(c) == cgBat; }
constexpr bool IsHelperBatClass(int32_t c) { return ClassGroupOf(c) == cgHelperBat; }
constexpr bool IsBallClass(int32_t c) { return ClassGroupOf(c) == cgBall; }
constexpr bool IsBrickClass(int32_t c) { return ClassGroupOf(c) == cgBrick; }
constexpr bool IsPrizeClass(int32_t c) { return ClassGroupOf(c) == cgPrize; }
constexpr bool IsTargetClass(int32_t c) { return ClassGroupOf(c) == cgTarget; }
constexpr bool IsShotClass(int32_t c) { return ClassGroupOf(c) == cgShot; }
constexpr bool IsPassThroughClass(int32_t c) { return ClassGroupOf(c) == cgPassThrough; }
// Bats, prizes, targets and shots: what a bat passes and a catching effect spares.
constexpr bool IsFigureClass(int32_t c) {
  const TClassGroup g = ClassGroupOf(c);
  return g == cgBat || g == cgHelperBat || g == cgTarget || g == cgShot || g == cgPrize;
}

// The seven letters towards three extra lives: prizes 124..130, letter index = class - 124.
constexpr int32_t kFirstLetterClass = 124;
constexpr int32_t kLetterCount = 7;
constexpr bool IsLetterClass(int32_t c) {
  return c >= kFirstLetterClass && c < kFirstLetterClass + kLetterCount;
}

enum TNationNumber : int32_t {
  nnBricks = 0,
  nnPrizes = 1,
  nnTargets = 2,
  nnBat = 3,
  nnBalls = 4,
  nnOther = 5,
};

// The nation a group lives in; -1 (the nation keeps its number) for classes in no such group.
constexpr int32_t NationNumberOfClass(int32_t c) {
  switch (ClassGroupOf(c)) {
    case cgBrick:
      return nnBricks;
    case cgPrize:
      return nnPrizes;
    case cgTarget:
      return nnTargets;
    case cgBat:
    case cgHelperBat:
      return nnBat;
    case cgBall:
      return nnBalls;
    case cgShot:
      return nnOther;
    default:
      return -1;
  }
}
