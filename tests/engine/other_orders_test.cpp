/*
 * Runs the order types through a table of small scenes in one shared world. Each case builds its
 * scene and gives the order in make, the loop ticks the world, and check reads the result from the
 * returned object or from the nations. The nations are emptied before each case, while the class
 * definitions stay, so a case sets the record parameters it relies on. Borrowed weapons are kept
 * until TearDown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/engine_world.h"

namespace {

constexpr int32_t kBrick = 12;
constexpr int32_t kTarget = 32;
constexpr int32_t kOther = 70;  // belongs to no group
// Given the same order and weapon, a shot of kOther ends at the first brick while one of this
// class goes on.
constexpr int32_t kPiercingShot = 10;

class OtherOrders : public OrdersWorld {
 public:
  // The cases of the table below reach into the world.
  using OrdersWorld::kernel;
  using OrdersWorld::Place;
  using OrdersWorld::Record;

 protected:
  OtherOrders() {
    DefineClass(kBrick, 60, 20);
    DefineClass(kTarget, 30, 30);
    DefineClass(kOther, 20, 20);
    DefineClass(kPiercingShot, 4, 8);
    DefineClass(clBallNormal, 16, 16);
    DefineClass(2, 60, 16);
  }
  // The stand-in owners go back to their pool at the next case without their weapons; the
  // weapons go back to theirs here, so that the world's teardown frees them.
  void TearDown() override {
    // Must happen in TearDown, because ~OrdersWorld clears WeaponPool after it.
    for (TGPStructure* weapon : weapons_) WeaponPool().Release(weapon);
    OrdersWorld::TearDown();
  }

 public:
  // Equal speed limits and no acceleration keep the speed constant, so positions can be worked out
  // from the tick count. The direction is left to the caller.
  TGPObject& Mover(int32_t idClass, int32_t x, int32_t y, double speed = 2) {
    TGPObject& o = Place(idClass, x, y);
    o.SetDGCMaxSpeed(speed);
    o.SetDGCMinSpeed(speed);
    o.SetAcceleration(0);
    o.SetDGCSpeed(speed);
    return o;
  }

  // Needs class 1, which the fixture does not define; the test has to do so first. Damage of
  // exactly 1 makes hits predictable: a brick of Strength 1 falls to a single one.
  TGPStructure* AWeapon() {
    TGPObject& owner = Place(1, 10, GameValues().BatLine);
    auto* weapon = static_cast<TGPWeapon*>(kernel->AcquireObject(pkWeapon, &owner, true, 2));
    weapon->Structure->MinDamage = 1;
    weapon->Structure->MaxDamage = 1;
    weapons_.push_back(weapon);
    return weapon;
  }

  int32_t Count(int32_t nation) { return kernel->GetNation(nation)->Objects.Count(); }

 private:
  std::vector<TGPStructure*> weapons_;
};

struct OrderCase {
  std::string name;
  std::function<TGPObject&(OtherOrders&)> make;  // the object, its order given
  int32_t ticks;
  // The object may have left play by now, so several checks read Dead from it.
  std::function<void(OtherOrders&, TGPObject&)> check;
};

TEST_F(OtherOrders, EachOrderDoesItsJob) {
  DefineClass(1, 60, 16);
  const std::vector<OrderCase> cases = {
      {"thrust moves by its spin and uses its input once",
       [](OtherOrders& w) -> TGPObject& {
         TGPObject& o = w.Mover(kOther, 200, 200);
         // The two trailing ones are input for a single tick: they move the object by one pixel
         // each way and are zeroed once used.
         o.Order(0, 255, 0, 1, 1);
         return o;
       },
       1,
       [](OtherOrders&, TGPObject& o) {
         EXPECT_EQ(o.GetX(), 201);
         EXPECT_EQ(o.GetY(), 199);
         EXPECT_NEAR(o.Spin3, 0.05, 1e-9);
         EXPECT_EQ(o.Action->Param1, 0);
         EXPECT_EQ(o.Action->Param2, 0);
       }},
      {"a projectile flies by its spin until it leaves the field",
       [](OtherOrders& w) -> TGPObject& {
         TGPObject& o = w.Mover(kOther, 200, 30);
         o.Order(1, 255, 0, 0, 0);
         o.Spin1 = 0;
         // Six ticks of 5 pixels bring it from Y 30 to the top edge at 0.
         o.Spin2 = -5;
         return o;
       },
       6, [](OtherOrders&, TGPObject& o) { EXPECT_TRUE(o.Dead); }},
      {"a projectile without speed stops at once",
       [](OtherOrders& w) -> TGPObject& {
         TGPObject& o = w.Mover(kOther, 200, 200);
         o.Order(1, 255, 0, 0, 0);
         // Both spins are below one pixel a tick and count as standing still. The order ends, but
         // the object stays in play.
         o.Spin1 = 0.2;
         o.Spin2 = -0.3;
         return o;
       },
       1,
       [](OtherOrders&, TGPObject& o) {
         EXPECT_EQ(o.Action, nullptr);
         EXPECT_FALSE(o.Dead);
       }},
      {"a projectile at the left margin is gone",
       [](OtherOrders& w) -> TGPObject& {
         // One tick takes it to X 20, which is already past the margin although still inside the
         // field.
         TGPObject& o = w.Mover(kOther, 24, 200);
         o.Order(1, 255, 0, 0, 0);
         o.Spin1 = -4;
         o.Spin2 = 0;
         return o;
       },
       1, [](OtherOrders&, TGPObject& o) { EXPECT_TRUE(o.Dead); }},
      {"a projectile with a weapon damages what it meets",
       [](OtherOrders& w) -> TGPObject& {
         TGPObject& brick = w.Place(kBrick, 180, 100);
         brick.Strength = 1;
         // The brick's lower edge is at 120. The top of the projectile goes 130, 124, 118, so they
         // first overlap on the second tick.
         TGPObject& o = w.Mover(kOther, 200, 130);
         o.Weapon = w.AWeapon();
         o.Order(1, 255, 0, 0, 0);
         o.Spin1 = 0;
         o.Spin2 = -6;
         return o;
       },
       2,
       [](OtherOrders& w, TGPObject& o) {
         EXPECT_TRUE(o.Dead);
         EXPECT_EQ(w.Count(nnBricks), 0);
       }},
      {"orbit goes round its centre",
       [](OtherOrders& w) -> TGPObject& {
         TGPObject& o = w.Mover(kOther, 0, 0);
         o.Order(2, 255, 0, 0, 0);
         o.OrbitX = 200;
         o.OrbitY = 200;
         o.CarryX = 50;
         o.CarryY = 50;
         // Param1 is the angle and Param7 its step for each tick: 64 + 64 = 128.
         o.Param1 = 64;
         o.Param7 = 64;
         return o;
       },
       1,
       [](OtherOrders&, TGPObject& o) {
         EXPECT_EQ(o.GetX(), 200 + 50 + 10);
         EXPECT_EQ(o.GetY(), 200 - 50 + 10);
         EXPECT_EQ(o.Param1, 128);
       }},
      {"a shot hits the first brick and stops",
       [](OtherOrders& w) -> TGPObject& {
         w.Place(kBrick, 180, 100);
         // At 6 pixels a tick the top goes from 140 to 116 in four ticks, past the brick's lower
         // edge at 120. The brick has to outlive the hit, as the check reads it from the nation.
         TGPObject& o = w.Mover(kOther, 200, 140, 6);
         o.Weapon = w.AWeapon();
         o.Order(6, 255, 0, 0, 0);
         o.SetDGCDirection(192);
         return o;
       },
       5,
       [](OtherOrders& w, TGPObject& o) {
         EXPECT_TRUE(o.Dead);
         auto* brick = static_cast<TGPObject*>(w.kernel->GetNation(nnBricks)->Objects[0]);
         EXPECT_NE(brick->Vibration.Vibrating, 0) << "hit";
       }},
      {"a piercing shot destroys a line of bricks",
       [](OtherOrders& w) -> TGPObject& {
         w.Place(kBrick, 180, 100);
         w.Place(kBrick, 180, 60);
         // Twelve ticks cover 72 pixels, from 140 to 68, enough to reach the second brick, which
         // ends at 80.
         TGPObject& o = w.Mover(kPiercingShot, 200, 140, 6);
         o.Weapon = w.AWeapon();
         o.Order(6, 255, 0, 0, 0);
         o.SetDGCDirection(192);
         return o;
       },
       12, [](OtherOrders& w, TGPObject&) { EXPECT_EQ(w.Count(nnBricks), 0); }},
      {"a wanderer turns at once and stays above the bat",
       [](OtherOrders& w) -> TGPObject& {
         TGPObject& o = w.Mover(kTarget, 200, 300, 4);
         o.Order(7, 255, 0, 0, 0);
         // Starts it down towards the bat. The limit is 450 - 40 = 410 for its lower edge, and 300
         // ticks at speed 4 give it ample distance to cross that line if nothing turned it.
         o.SetDGCDirection(64);
         return o;
       },
       300,
       [](OtherOrders&, TGPObject& o) {
         EXPECT_LE(o.GetY() + o.PatternHeight, GameValues().BatLine - 40);
         EXPECT_GE(o.GetY(), 0);
       }},
      {"the helper follows the nearest ball",
       [](OtherOrders& w) -> TGPObject& {
         // A lifetime far above the single tick, so that the helper does not expire here.
         w.Record(nnBat, 2).AddParamInt1 = 500;
         TGPObject& ball = w.Place(clBallNormal, 400, 380);
         ball.Kinds |= kdCarried;  // still, so the helper's aim is known
         // Y is given as 0 on purpose of the check: the first tick puts the helper at its own
         // height of 436, while X moves by the speed, 100 + 20.
         TGPObject& o = w.Mover(2, 100, 0, 20);
         o.Order(8, 255, 0, 0, 0);
         return o;
       },
       1,
       [](OtherOrders&, TGPObject& o) {
         EXPECT_EQ(o.GetY(), GameValues().BatLine - 4 - 10);
         EXPECT_EQ(o.GetX(), 120);
       }},
      {"the helper leaves when its class's time is up",
       [](OtherOrders& w) -> TGPObject& {
         // Counts ticks: with 3 the helper is gone by the fourth.
         w.Record(nnBat, 2).AddParamInt1 = 3;
         TGPObject& o = w.Mover(2, 100, 0);
         o.Order(8, 255, 0, 0, 0);
         return o;
       },
       4, [](OtherOrders&, TGPObject& o) { EXPECT_TRUE(o.Dead); }},
      {"a hunter aims at the ball after its warm-up",
       [](OtherOrders& w) -> TGPObject& {
         w.Place(clBallNormal, 300, 100);
         // Hardly any speed, so the hunter stays where it is and the tick shows its turning alone.
         TGPObject& o = w.Mover(kTarget, 100, 100, 0.001);
         o.RotatePeriod = 150;
         o.Order(9, 255, 0, 0, 0);
         return o;
       },
       1, [](OtherOrders&, TGPObject& o) { EXPECT_EQ(o.DGCDirection, 40); }},
      {"a circler keeps turning at its rate",
       [](OtherOrders& w) -> TGPObject& {
         TGPObject& o = w.Mover(kTarget, 200, 200, 2);
         // The shift is done unsigned because 200 << 24 does not fit a signed 32-bit integer.
         o.Slide->CurveWord = static_cast<int32_t>((200u << 24) | (9u << 16));
         o.Order(10, 255, 0, 0, 0);
         // Five ticks at 3 steps each turn direction 0 into 15.
         o.Facing = 3;
         o.SetDGCDirection(0);
         return o;
       },
       5, [](OtherOrders&, TGPObject& o) { EXPECT_EQ(o.DGCDirection, 15); }},
      {"an object appears at its last row",
       [](OtherOrders& w) -> TGPObject& {
         TGPObject& o = w.Place(kOther, 200, 200);
         o.Kinds |= kdHidden;
         // The slides made by DefineClass have one row, so the first tick is already at the last
         // one.
         o.Order(11, 255, 0, 0, 0);
         return o;
       },
       1,
       [](OtherOrders&, TGPObject& o) {
         EXPECT_EQ(o.Slide->IDCondition, 4);
         EXPECT_EQ(o.Kinds & kdHidden, 0);
       }},
      {"a builder lays a row of its class up to the field's edge",
       [](OtherOrders& w) -> TGPObject& {
         TGPGeneralObject& r = w.Record(nnOther, kOther);
         // The record names the class to lay. Its bricks are 60 wide and the field 576.
         r.AddParamInt1 = kBrick;
         r.AddParamInt2 = 1;
         TGPObject& o = w.Place(kOther, 400, 100);
         o.Order(12, 255, 0, 0, 0);
         return o;
       },
       1,
       [](OtherOrders& w, TGPObject& o) {
         EXPECT_TRUE(o.Dead);
         EXPECT_EQ(w.Count(nnBricks), 2) << "400 and 460 fit; 520 would end at 580";
       }},
      {"a builder without a class and without bricks builds nothing",
       [](OtherOrders& w) -> TGPObject& {
         w.Record(nnOther, kOther).AddParamInt1 = 0;
         TGPObject& o = w.Place(kOther, 400, 100);
         o.Order(12, 255, 0, 0, 0);
         return o;
       },
       1, [](OtherOrders& w, TGPObject&) { EXPECT_EQ(w.Count(nnBricks), 0); }},
      {"objects of one class expire together",
       [](OtherOrders& w) -> TGPObject& {
         // The timer sits in the class record, not in the objects, so both share it; after the
         // fourth tick it reads 4 again.
         w.Record(nnOther, kOther).AddParamInt1 = 4;
         TGPObject& a = w.Place(kOther, 100, 100);
         TGPObject& b = w.Place(kOther, 300, 100);
         a.Order(13, 255, 0, 0, 0);
         b.Order(13, 255, 0, 0, 0);
         return b;
       },
       4,
       [](OtherOrders& w, TGPObject&) {
         EXPECT_EQ(w.Count(nnOther), 0);
         EXPECT_EQ(w.Record(nnOther, kOther).AddParamInt1, 4) << "the last one restarts the timer";
       }},
      {"a deflector bends a ball passing through it",
       [](OtherOrders& w) -> TGPObject& {
         w.Record(nnOther, kOther).AddParamInt2 = 0;
         TGPObject& o = w.Place(kOther, 200, 200);
         // The top byte sets how long the ball is bent and arrives as its TimeShow of 30.
         o.Slide->CurveWord = static_cast<int32_t>(30u << 24);
         o.Order(14, 255, 0, 0, 0);
         TGPObject& ball = w.Place(clBallNormal, 205, 205);
         ball.Kinds |= kdCarried;  // keeps still
         return o;
       },
       1,
       [](OtherOrders& w, TGPObject& o) {
         auto* ball = static_cast<TGPObject*>(w.kernel->GetNation(nnBalls)->Objects[0]);
         EXPECT_NE(ball->Kinds & kdCurveObstacle, 0);
         EXPECT_EQ(ball->TimeShow, 30);
         EXPECT_NE(o.Vibration.Vibrating, 0) << "the deflector is hit";
         EXPECT_EQ(o.Action->State, 10) << "survives ClearOrders";
       }},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Leftover bricks or balls would be hit, followed or counted by the next case.
    for (int32_t n : {nnBricks, nnPrizes, nnTargets, nnBalls, nnOther, nnBat})
      kernel->GetNation(n)->ReleaseChildren();
    TGPObject& o = c.make(*this);
    for (int32_t i = 0; i < c.ticks; ++i) Tick();
    c.check(*this, o);
  }
}

// ClearOrders passes over an order in state 10, whereas the order in state 3 of the object tests
// is dropped by it.
TEST_F(OtherOrders, LastingOrdersSurviveClearOrders) {
  TGPObject& o = Place(kOther, 100, 100);
  o.Order(13, 255, 0, 0, 0);
  o.ClearOrders();
  ASSERT_NE(o.Action, nullptr);
  EXPECT_EQ(o.Action->State, 10);
}

}  // namespace
