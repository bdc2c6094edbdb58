/*
 * Moves a player's bat one tick at a time and checks where it stands and what the tick left
 * behind. Steer hands the input to the bat's order and then ticks once, so a test can read the
 * result right after it. A bare Tick is a step without new input. Positions are compared in whole
 * pixels, while VX is a fixed-point speed.
 */
#include <gtest/gtest.h>

#include "script/execute_line.h"
#include "support/engine_world.h"

namespace {

// The horizontal input of a key press: a step of 1 from the keyboard (source 0).
constexpr int32_t kRight = 1;
constexpr int32_t kLeft = 0xFFFF;  // -1 in the low half
// The source sits above the low 16 bits, so it can be joined to a step with OR: kMouse | kRight is
// 0x20001.
constexpr int32_t kMouse = 2 << 16;

class BatOrder : public OrdersWorld {
 protected:
  BatOrder() { DefineClass(12, 64, 32); }

  void Steer(TGPObject& bat, int32_t horizontal, int32_t vertical = 0) {
    bat.Order(okBat, 255, 128, vertical, horizontal);
    Tick();
  }
};

TEST_F(BatOrder, InputAcceleratesAndTheBatStopsWithoutIt) {
  TGPObject& bat = Bat(200);
  Steer(bat, kRight);
  EXPECT_EQ(bat.GetX(), 202);
  // The speed builds up by 2 per step of input: the first step moves 2 (200 to 202), the second 4
  // (202 to 206).
  Steer(bat, kRight);
  EXPECT_EQ(bat.GetX(), 206);
  // No new input: the order runs out on the floor and the bat stands.
  Tick();
  EXPECT_EQ(bat.Action, nullptr);
  EXPECT_EQ(bat.VX, 0);
  const int32_t x = bat.GetX();
  Tick();
  EXPECT_EQ(bat.GetX(), x);
}

TEST_F(BatOrder, MouseInputAcceleratesTwiceAsFastAndInvertedControlsSteerTheOtherWay) {
  TGPObject& bat = Bat(200);
  Steer(bat, kMouse | kRight);
  EXPECT_EQ(bat.GetX(), 204);
  Record(nnBat, 1).AddParamInt1 = 100;  // the inverted controls last 100 steps
  bat.Kinds |= kdInvertX;
  Steer(bat, kLeft);
  EXPECT_GT(bat.GetX(), 204);
}

TEST_F(BatOrder, TheFieldEdgesStopTheBatWithASoundWhenFast) {
  TGPObject& bat = Bat(576 - 80 - 1);
  bat.SetDGCSpeed(1);
  bat.VX = IntToFixed(6);
  // At speed 6 the bat would pass the edge from 495, so it is set exactly on 496 and loses its
  // speed.
  Steer(bat, kRight);
  EXPECT_EQ(bat.GetX(), 576 - 80);
  EXPECT_EQ(bat.VX, 0);
  EXPECT_EQ(Queued(TExecuteLine::cmd_Sound), 1);
  EXPECT_NE(bat.Vibration.Vibrating, 0);

  TGPObject& other = *kernel->GetNation(nnBat)->PlaceObject(1, GameValues().BatLine, false, 1);
  other.SetDGCMaxSpeed(12);
  other.SetAcceleration(2);
  Steer(other, kLeft);
  EXPECT_EQ(other.GetX(), 0);
}

TEST_F(BatOrder, ABatPushedIntoABrickStepsBackOutInTheSameTick) {
  Record(nnBricks, 12).Toughness = kIndestructible;
  TGPObject& brick = Place(12, 185, GameValues().BatLine - 10);
  TGPObject& bat = Bat(104);
  Steer(bat, kRight);
  EXPECT_FALSE(Overlap(bat.GetRect(), brick.GetRect()));
  EXPECT_LT(bat.GetX(), 106);
}

TEST_F(BatOrder, AStunnedBatShakesAndIgnoresInputForTheStunLength) {
  GameValues().LevelValueA = 5;
  TGPObject& bat = Bat(200);
  bat.Kinds |= kdStunned;
  for (int tick = 0; tick < 5; ++tick) {
    Steer(bat, kRight);
    EXPECT_EQ(bat.GetX(), 200) << "tick " << tick;
  }
  EXPECT_NE(bat.Vibration.Vibrating, 0);
  // Five ticks used up the stun, so this one clears the flag and moves the bat. It moves by 2, as
  // from rest: the input given during the stun built up no speed.
  Steer(bat, kRight);
  EXPECT_EQ(bat.Kinds & kdStunned, 0);
  EXPECT_EQ(bat.GetX(), 202);
}

TEST_F(BatOrder, AFreeBatClimbsUnderTheCeilingAndFallsBack) {
  TGPObject& bat = Bat(200);
  bat.Kinds |= kdFreeBat;
  for (int tick = 0; tick < 200; ++tick) Steer(bat, 0, -1);
  EXPECT_EQ(bat.GetY(), 24) << "the bat stops under the ceiling";
  // The limit of 200 ticks lets the test fail instead of hanging if the bat does not come down.
  for (int tick = 0; tick < 200 && bat.GetY() < GameValues().BatLine; ++tick) Tick();
  EXPECT_EQ(bat.GetY(), GameValues().BatLine);
}

TEST_F(BatOrder, TouchingTheExitTokenEndsTheLevel) {
  DefineClass(clExitToken, 16, 16);
  TGPObject& token = Place(clExitToken, 285, GameValues().BatLine);
  TGPObject& bat = Bat(204);
  Steer(bat, kRight);
  EXPECT_EQ(Queued(TExecuteLine::cmd_EndGame), 1);
  EXPECT_EQ(Queued(TExecuteLine::cmd_NextLevel), 1);
  EXPECT_TRUE(ObjectPool().Holds(&token));
}

}  // namespace
