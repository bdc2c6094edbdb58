#pragma once
#include <cstdint>

// The order types an object can be given (Order's first argument, a slide's default order),
// each the index of its handler in the world's order table.
enum TOrderKind : int32_t {
  okThrust = 0,
  okProjectile = 1,
  okOrbit = 2,
  okBat = 3,
  okBall = 4,
  okFall = 5,  // a prize falls
  okShot = 6,
  okWander = 7,
  okHelper = 8,
  okHunt = 9,
  okCircle = 10,
  okAppear = 11,
  okBuild = 12,
  okExpire = 13,
  okDeflect = 14,
};
constexpr int32_t kOrderTypeCount = okDeflect + 1;
