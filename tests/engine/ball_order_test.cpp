/*
 * Puts balls beside walls, bricks, targets, a bat or one another at worked-out positions, then
 * checks how the engine answers. Most checks go through Tick, which moves the ball and settles its
 * contacts; the scoring tests call Hit directly, so position plays no part there. What a ball or
 * brick does depends on its own fields and on the record of its class, which tests set up before
 * the contact. Directions run in 256 steps round the circle: 0 is right, 64 down, 128 left and 192
 * up. Bounces with a random nudge are checked against a range, the others against an exact value.
 */
#include <gtest/gtest.h>

#include "script/execute_line.h"
#include "support/engine_world.h"

namespace {

constexpr int32_t kBall = 16;  // balls are 16 x 16 with the box the whole picture

// The positions in the tests are worked out from these sizes, so changing one moves the contacts.
// A brick 64 wide at x 300 has its centre at 332, which is also the centre of a ball placed at 300
// + 32 - 8 = 324.
class BallOrder : public OrdersWorld {
 protected:
  BallOrder() {
    for (int32_t c : {62, 63, 64, 65}) DefineClass(c, kBall, kBall, 2);
    DefineClass(12, 64, 32);   // a brick
    DefineClass(32, 32, 32);   // a target
    DefineClass(112, 32, 32);  // a pass-through object
  }

  // Writes the toughness twice: into the record, which is looked up by class and so serves every
  // brick of class 12, and into the brick's own Strength. A later call with another toughness or
  // price therefore changes the record for bricks already placed, while their Strength stays as it
  // was.
  TGPObject& Brick(int32_t x, int32_t y, int32_t toughness = 3, int32_t price = 10) {
    TGPGeneralObject& record = Record(nnBricks, 12);
    record.Toughness = toughness;
    record.PriceForDeath = price;
    TGPObject& brick = Place(12, x, y);
    brick.Strength = toughness;
    return brick;
  }
};

// Within [low, high] on the circle of directions.
::testing::AssertionResult DirectionIn(int32_t d, int32_t low, int32_t high) {
  // The range may cross zero, so each candidate is wrapped before the comparison. C++ keeps the
  // sign in %, hence the added 256: -4 becomes 252, and the range -4 to 2 accepts 252 to 255 and 0
  // to 2. The direction d itself is not wrapped and must already lie in 0 to 255.
  for (int32_t v = low; v <= high; ++v) {
    if (((v % 256) + 256) % 256 == d) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "direction " << d << " not in [" << low << ", " << high << "]";
}

struct WallCase {
  const char* name;
  int32_t x, y, direction;
  int32_t low, high;  // the direction after the bounce and its nudge
  // A negative value means that this coordinate is not checked.
  int32_t expectedX, expectedY;
};

class BallWalls : public BallOrder, public ::testing::WithParamInterface<WallCase> {};

TEST_P(BallWalls, BounceQueuesTheWallSoundAndNudges) {
  const WallCase& c = GetParam();
  // Each start lies one pixel from its wall, so a single tick carries the ball across it. On the
  // left, x 1 would go below 0, and the ball is set back to exactly 0.
  TGPObject& ball = Ball(c.x, c.y, c.direction);
  Tick();
  EXPECT_TRUE(DirectionIn(ball.DGCDirection, c.low, c.high));
  if (c.expectedX >= 0) {
    EXPECT_EQ(ball.GetX(), c.expectedX);
  }
  if (c.expectedY >= 0) {
    EXPECT_EQ(ball.GetY(), c.expectedY);
  }
  EXPECT_EQ(Queued(TExecuteLine::cmd_Sound), 1);
}

// The last argument builds the test names from the name field, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryWall, BallWalls,
                         ::testing::Values(
                             // Left: reflected to 0, then pushed 6 steps off the horizontal.
                             WallCase{"left", 1, 200, 128, 6, 6, 0, -1},
                             // Right: reflected to 128, then 6 steps back.
                             WallCase{"right", 576 - kBall - 1, 200, 0, 122, 122, 576 - kBall, -1},
                             // Ceiling: reflected to 64, then nudged by round(RandomShake(80) / 10).
                             WallCase{"top", 300, 1, 192, 56, 68, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BallOrder, TheNetThrowsTheBallBackWithAFlashAndNoSound) {
  map->SetKind(kdNet);
  const int32_t line = GameValues().BatLine;
  // The ball's bottom starts at line + 9, one pixel short of the net's limit at line + 10. After
  // the throw its bottom is at line - 10.
  TGPObject& ball = Ball(300, line + 10 - kBall - 1, 64);
  Tick();
  EXPECT_EQ(ball.GetY(), line - kBall - 10);
  EXPECT_TRUE(DirectionIn(ball.DGCDirection, 186, 195));
  EXPECT_EQ(Queued(TExecuteLine::cmd_Sound), 0);
  EXPECT_NE(ball.Vibration.Vibrating, 0) << "the net hits the ball";
  bool flash = false;
  for (TGPStructure* child : *kernel->Children) flash |= child->IDClass == 1 && child->Visible;
  EXPECT_TRUE(flash);
  EXPECT_EQ(kernel->GetNation(nnBalls)->Objects.Count(), 1);
}

TEST_F(BallOrder, LosingOneOfTwoBallsKillsItAndTheLastOneEndsTheLife) {
  int32_t endLives = 0;
  kernel->OnGPEndLife = TNotifyEvent([&](TObject*) { ++endLives; });
  const int32_t line = GameValues().BatLine;
  // The bottom starts at line + 18, and this tick takes it past the limit at line + 19 where a
  // ball is lost. The second ball is far above and keeps the life going.
  TGPObject& first = Ball(100, line + 19 - kBall - 1, 64);
  TGPObject& second = Ball(300, 100, 0);
  Tick();
  TGPNation& balls = *kernel->GetNation(nnBalls);
  EXPECT_EQ(balls.Objects.Count(), 1);
  // The lost ball is already back in the pool, so only its address is used here.
  EXPECT_TRUE(ObjectPool().Holds(&first));
  EXPECT_EQ(endLives, 0);

  second.SetX(300);
  second.SetY(line + 19 - kBall - 1);
  second.SetDGCDirection(64);
  Tick();
  EXPECT_EQ(endLives, 1);
  EXPECT_EQ(balls.Objects.Count(), 1) << "the last ball stays for the session to reset";
  EXPECT_FALSE(ObjectPool().Holds(&second));
}

TEST_F(BallOrder, StraightDownOntoABrickTopLeavesUpwardsWithASmallNudge) {
  TGPObject& brick = Brick(300, 200);
  // The ball already overlaps the brick's top by 2 pixels, centred on it. The plain reflection of
  // 64 is 192; the range below allows for the nudge.
  TGPObject& ball = Ball(300 + 32 - kBall / 2, 200 - kBall + 2, 64);
  Tick();
  EXPECT_TRUE(DirectionIn(ball.DGCDirection, 188, 194));
  EXPECT_FALSE(Overlap(ball.GetRect(), brick.GetRect()));
  EXPECT_NE(brick.Vibration.Vibrating, 0);
  EXPECT_EQ(brick.Vibration.Source, &ball);
}

TEST_F(BallOrder, ACornerHitLeavesAlongTheDiagonalNotMirrored) {
  Brick(300, 200);
  // Coming in at 40 onto the brick's top-left corner: the contact lies exactly on the
  // diagonal (160). A mirror would give 2 * 160 - 40 - 128 = 152.
  TGPObject& ball = Ball(300 - kBall + 2, 200 - kBall + 2, 40);
  Tick();
  // The range leaves out 152, so a mirrored bounce fails here.
  EXPECT_TRUE(DirectionIn(ball.DGCDirection, 156, 162));
}

TEST_F(BallOrder, APiercingBallPassesDestructibleBricksAndBouncesOffIndestructibleOnes) {
  struct Case {
    int32_t toughness;
    int32_t low, high;
  } cases[] = {{3, 60, 66}, {kIndestructible, 188, 194}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toughness);
    Record(nnBalls, clBallPiercing).AddParamInt1 = 1000;  // stays piercing throughout
    TGPObject& brick = Brick(300, 200, c.toughness);
    TGPObject& ball = Ball(300 + 32 - kBall / 2, 200 - kBall + 2, 64, 4, clBallPiercing);
    Tick();
    EXPECT_TRUE(DirectionIn(ball.DGCDirection, c.low, c.high));
    EXPECT_NE(brick.Vibration.Vibrating, 0) << "it is hit either way";
    // Both are released because the next case places its own pair on the same spot.
    kernel->ReleaseObject(pkObject, &ball);
    kernel->ReleaseObject(pkObject, &brick);
  }
}

TEST_F(BallOrder, BallsMeetFromDifficultyTwoUnlessOneIgnoresOthers) {
  struct Case {
    int32_t difficulty;
    bool ignoring;
    bool meet;
  } cases[] = {{1, false, false}, {2, false, true}, {3, false, true}, {2, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " ignoring " << c.ignoring);
    GameValues().Difficulty = c.difficulty;
    TGPObject& left = Ball(100, 100, 0);
    // The boxes overlap by 6 pixels from the start: the left ball covers 100 to 116 and the right
    // one begins at 110.
    TGPObject& right = Ball(100 + kBall - 6, 100, 128);
    if (c.ignoring) {
      right.Kinds |= kdNoBallContact;
      right.TimeShow = 100;
    }
    Tick();
    if (c.meet) {
      EXPECT_TRUE(DirectionIn(left.DGCDirection, 124, 130)) << "left turns back";
    } else {
      // With no contact there is no nudge either: the direction stays exactly 0 and the ball flies
      // on by its 4 pixels. One ignoring ball is enough to spare both.
      EXPECT_EQ(left.DGCDirection, 0);
      EXPECT_EQ(left.GetX(), 104);
    }
    kernel->ReleaseObject(pkObject, &left);
    kernel->ReleaseObject(pkObject, &right);
  }
}

TEST_F(BallOrder, HittingTheBatTwentyPixelsLeftOfItsCentreSendsItUpLeft) {
  TGPObject& bat = Bat(200, 80);
  // Ball centre at 220 on a bat centred at 240: 192 - trunc(20 * 100 / 80) = 167.
  TGPObject& ball = Ball(220 - kBall / 2, GameValues().BatLine - kBall + 2, 64);
  Tick();
  EXPECT_EQ(ball.DGCDirection, 167);
  EXPECT_EQ(BatState().BounceCount, 1);
  EXPECT_FALSE(Overlap(ball.GetRect(), bat.GetRect()));
}

TEST_F(BallOrder, ReversedBallsAreDeflectedTheOtherWay) {
  Bat(200, 80);
  Record(nnBalls, clBallNormal).AddParamInt1 = 1000;  // the reversal lasts
  TGPObject& ball = Ball(220 - kBall / 2, GameValues().BatLine - kBall + 2, 64);
  ball.Kinds |= kdReverse;
  Tick();
  // The same hit as in the test above, with the 25 steps added instead of taken away: 217, up and
  // to the right.
  EXPECT_EQ(ball.DGCDirection, 192 + 25);
}

TEST_F(BallOrder, AContactExactlyRightOfTheBatLeavesDirectionZero) {
  Bat(200, 80);
  // Same height as the bat, overlapping its right end by 4 pixels: the normal is 256.
  TGPObject& ball = Ball(276, GameValues().BatLine, 128);
  Tick();
  // The normal of 256 is one full turn, and the ball holds it wrapped to 0.
  EXPECT_EQ(ball.DGCDirection, 0);
}

TEST_F(BallOrder, AFastBatGivesTheBallSpin) {
  TGPObject& bat = Bat(200, 80);
  // The threshold is about 8.5, so 12 is clearly over it.
  bat.SetDGCVelocityX(12);  // above 20 / 1.8 / 1.3
  TGPObject& ball = Ball(220 - kBall / 2, GameValues().BatLine - kBall + 2, 64);
  Tick();
  EXPECT_NE(ball.Kinds & kdCurveSpin, 0);
  EXPECT_EQ(ball.TimeShow, 30);
  // Only the low half is compared, as the upper bytes of the word carry the strength and length of
  // the curve.
  EXPECT_EQ(ball.Slide->CurveWord & 0xFFFF, 2) << "the bat's centre lies right of the ball";
}

TEST_F(BallOrder, AGluedBatCatchesTheBall) {
  TGPObject& bat = Bat(200, 80);
  bat.Kinds |= kdGlue;
  TGPObject& ball = Ball(232, GameValues().BatLine - kBall + 2, 64);
  Tick();
  EXPECT_EQ(ball.Parent, &bat);
  EXPECT_NE(ball.Kinds & kdCarried, 0);
  EXPECT_EQ(ball.Action, nullptr) << "a caught ball has no order";
}

TEST_F(BallOrder, HitScoresBricksByPowerAndDifficulty) {
  TGPObject& brick = Brick(300, 200, 3, 10);
  TGPObject& ball = Ball(100, 100, 0);
  SetFieldValue(difficulty, 2);
  Hit(brick, ball);
  EXPECT_EQ(Score(), 10 * 1 * 2);
  EXPECT_EQ(brick.Vibration.Source, &ball);
  ball.SetColumn(1);  // a bigger ball hits twice as hard
  Hit(brick, ball);
  // The score adds up over both hits: 20 from the first and 40 from the second, 60 in all.
  EXPECT_EQ(Score(), 20 + 10 * 2 * 2);
}

TEST_F(BallOrder, TargetsScoreOnlyForBallsAndHiddenObjectsAreOnlyUncovered) {
  Record(nnTargets, 32).PriceForDeath = 7;
  TGPObject& target = Place(32, 300, 100);
  TGPObject& brick = Brick(100, 300);
  target.Row = 3;
  Hit(target, brick);
  EXPECT_EQ(Score(), 0);
  // The row goes back from 3 to 0, so the brick's hit did reach the target although it paid
  // nothing.
  EXPECT_EQ(target.Row, 0);

  TGPObject& ball = Ball(100, 100, 0);
  Hit(target, ball);
  EXPECT_EQ(Score(), 7);

  TGPObject& hidden = Brick(400, 300);
  hidden.Kinds |= kdHidden;
  hidden.SetParameter(vbSwitchQuiet, 0);
  Hit(hidden, ball);
  EXPECT_EQ(hidden.Kinds & kdHidden, 0);
  EXPECT_EQ(hidden.Vibration.Vibrating, 0);
  // Still 7: uncovering the brick pays nothing of its price of 10.
  EXPECT_EQ(Score(), 7);
}

TEST_F(BallOrder, AnExplosiveBallShakesTheBreakableBricksAroundWhatItHits) {
  Record(nnBalls, clBallExplosive).AddParamInt1 = 1000;
  Record(nnBalls, clBallExplosive).AddParamInt2 = 80;  // blast radius
  TGPObject& hit = Brick(300, 200);
  TGPObject& nearby = Brick(364, 200);
  TGPObject& far = Brick(300, 80);
  // Lies as far to the left of the hit brick as the nearby one lies to the right, so only its
  // toughness can spare it.
  TGPObject& stone = Brick(236, 200, kIndestructible);
  TGPObject& ball = Ball(300 + 32 - kBall / 2, 200 - kBall + 2, 64, 4, clBallExplosive);
  Tick();
  EXPECT_EQ(hit.Vibration.Source, &ball);
  EXPECT_EQ(nearby.Vibration.Source, &ball);
  EXPECT_EQ(far.Vibration.Vibrating, 0) << "out of the blast";
  EXPECT_EQ(stone.Vibration.Vibrating, 0) << "unbreakable bricks are spared";
}

TEST_F(BallOrder, ObstaclesSendTheBallDownOrBendIt) {
  struct Case {
    int32_t curveWord;
    int32_t low, high;
    int32_t kind;
  } cases[] = {
      {3, 64 - 10 - 4, 64 + 5 + 2, 0},                   // sent down with a spread, then nudged
      {4, -4, 2, 0},                                     // sent right, then nudged
      {(5 << 24) | (20 << 16) | 2, 0, 255, kdCurveTop},  // bent by 5 steps a tick for 20 ticks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.curveWord);
    TGPObject& target = Place(32, 300, 200);
    target.Slide->CurveWord = c.curveWord;
    TGPObject& ball = Ball(300 + 16 - kBall / 2, 200 - kBall + 2, 64);
    Tick();
    EXPECT_TRUE(DirectionIn(ball.DGCDirection, c.low, c.high));
    // A kind of 0 demands that the flag is absent. In the bent case the range 0 to 255 accepts
    // every direction, and the flag, the time and the curve word are what is tested.
    EXPECT_EQ(ball.Kinds & kdCurveTop, c.kind);
    if (c.kind != 0) {
      EXPECT_EQ(ball.TimeShow, 20);
      EXPECT_EQ(ball.Slide->CurveWord, c.curveWord) << "the ball's slide takes the curve";
    }
    // Cleared before the release so that the slide does not keep this case's curve.
    target.Slide->CurveWord = 0;
    kernel->ReleaseObject(pkObject, &ball);
    kernel->ReleaseObject(pkObject, &target);
  }
}

TEST_F(BallOrder, TimedBallClassesTurnBackIntoTheNormalBall) {
  // Length 4 in the low half of the class timer: runs out after 4 steps (difficulty 1: 4 / 1.1).
  Record(nnBalls, clBallFast).AddParamInt1 = 4;
  TGPObject& ball = Ball(100, 100, 0, 4, clBallFast);
  ball.SetColumn(1);
  // 4 / 1.1 is about 3.6, so the fourth step uses the time up; the ball is still fast then and
  // changes on the fifth tick.
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(ball.IDClass, clBallFast);
  Tick();
  EXPECT_EQ(ball.IDClass, clBallNormal);
  EXPECT_EQ(ball.Column, 1) << "the size is kept";
  EXPECT_EQ(ball.ClassInfo->AddParamInt1, 4) << "the counter restarts";
}

}  // namespace
