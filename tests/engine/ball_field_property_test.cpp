// Balls flying for a long time through a closed field of random bricks never leave the field and
// never stay inside a brick.
#include <gtest/gtest.h>

#include <vector>

#include "support/engine_world.h"

namespace {

class BallField : public OrdersWorld, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(BallField, BallsStayInTheFieldAndOutOfBricks) {
  constexpr int32_t kTicks = 100000;
  constexpr int32_t kBall = 16;
  // A ball may graze a brick's edge for a while, but its centre gets into a brick only for the
  // tick before the collision pass answers; anything longer means it is stuck.
  constexpr int32_t kMostTicksInsideABrick = 1;

  DefineClass(clBallNormal, kBall, kBall);
  DefineClass(12, 48, 24);
  Record(nnBricks, 12).Toughness = kIndestructible;
  map->SetKind(kdNet);          // closed at the bottom
  GameValues().Difficulty = 3;  // balls meet each other too
  SetRandomSeed(GetParam());

  std::vector<TGPObject*> bricks;
  for (int32_t row = 1; row < 6; ++row) {
    for (int32_t col = 0; col < 11; ++col) {
      if (Random(3) != 0) continue;
      bricks.push_back(&Place(12, col * 52 + Random(8), row * 60 + Random(20)));
    }
  }
  std::vector<TGPObject*> balls;
  std::vector<int32_t> inside;
  while (balls.size() < 3) {
    const int32_t x = 20 + Random(500);
    const int32_t y = 380 + Random(40);
    TGPObject& ball = Ball(x, y, 160 + Random(60), 3 + Random(4));
    balls.push_back(&ball);
    inside.push_back(0);
  }
  const int32_t bottom = GameValues().BatLine + 10;
  for (int32_t tick = 0; tick < kTicks; ++tick) {
    Tick();
    for (size_t i = 0; i < balls.size(); ++i) {
      const TRect r = balls[i]->GetRect();
      ASSERT_GE(r.Left, 0) << "tick " << tick << " ball " << i;
      ASSERT_GE(r.Top, 0) << "tick " << tick << " ball " << i;
      ASSERT_LE(r.Right, kFieldWidth) << "tick " << tick << " ball " << i;
      ASSERT_LE(r.Bottom, bottom) << "tick " << tick << " ball " << i;
      const TPoint centre{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
      bool inBrick = false;
      for (const TGPObject* brick : bricks) inBrick |= PtInRect(brick->GetRect(), centre);
      inside[i] = inBrick ? inside[i] + 1 : 0;
      ASSERT_LE(inside[i], kMostTicksInsideABrick) << "tick " << tick << " ball " << i;
    }
  }
  EXPECT_EQ(kernel->GetNation(nnBalls)->Objects.Count(), 3);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BallField, ::testing::Values(1u, 77u, 4242u));

}  // namespace
