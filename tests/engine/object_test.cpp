/*
 * Checks how one object moves, animates, takes orders and is carried, mostly on a ball the fixture
 * places before each test. Speeds and positions are stored in 16.16 fixed point and compared
 * exactly, while values read back as double get a tolerance. With kernel->OnCheckVelocity set, the
 * speed setters take the handler's answer in place of their own clamp, so several tests run the
 * same setter both ways. Loops that redefine a class id release the object and clear the pool and
 * classes between cases.
 */
#include "engine/object.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/errors.h"
#include "engine/game_values.h"
#include "support/engine_world.h"

namespace {

// 1.0 in 16.16 fixed point, so 12.25 is held exactly as 12 * kOne + kOne / 4.
constexpr int32_t kOne = 65536;

class ObjectTest : public WorldTest {
 protected:
  // Does not call the base SetUp, so all that DefineClass and Place need must be ready once
  // WorldTest is constructed.
  void SetUp() override {
    DefineClass(62, SlideSpec{});
    ball = Place(100, 100);
    // The later clamps come back to this range of 8 to 30: a speed of 50 becomes 30 and a speed of
    // 2 becomes 8.
    ball->SetDGCMaxSpeed(30);
    ball->SetDGCMinSpeed(8);
  }

  TGPObject* ball = nullptr;
};

// A full turn is 256 steps: 0 points right, 64 down, 128 left and 192 up. Other values wrap by
// their low byte, so 300 becomes 44 and -10 becomes 246.
TEST_F(ObjectTest, DirectionIsAByteAndSetsTheVelocityFromTheSpeed) {
  struct Case {
    int32_t given;
    int32_t stored;
    int32_t vx;
    int32_t vy;
  };
  const Case cases[] = {
      {0, 0, 10 * kOne, 0},   {64, 64, 0, 10 * kOne}, {128, 128, -10 * kOne, 0}, {192, 192, 0, -10 * kOne},
      {256, 0, 10 * kOne, 0}, {300, 44, 0, 0},        {-10, 246, 0, 0},
  };
  ball->SetDGCSpeed(10);
  for (const Case& c : cases) {
    ball->SetDGCDirection(c.given);
    EXPECT_EQ(ball->DGCDirection, c.stored) << c.given;
    // Zero in both components marks a case that checks the wrap alone; at speed 10 no direction
    // gives that velocity.
    if (c.vx != 0 || c.vy != 0) {
      EXPECT_EQ(ball->VX, c.vx) << c.given;
      EXPECT_EQ(ball->VY, c.vy) << c.given;
    }
  }
  // The X and Y scales stretch the two components independently.
  ball->DGCA = 0.5;
  ball->DGCB = 2.0;
  // 32 is an eighth of a turn, so both components start from 10 * 0.7071 and the scales make them
  // about 3.54 and 14.14.
  ball->SetDGCDirection(32);
  EXPECT_NEAR(ball->DGCVelocityX(), 10 * 0.5 * 0.70710678, 1e-4);
  EXPECT_NEAR(ball->DGCVelocityY(), 10 * 2.0 * 0.70710678, 1e-4);
}

TEST_F(ObjectTest, SpeedIsClampedUnlessAVelocityCheckDecides) {
  ball->SetDGCDirection(0);
  ball->SetDGCSpeed(50);
  EXPECT_EQ(ball->Speed, 30 * kOne);
  EXPECT_EQ(ball->VX, 30 * kOne);
  ball->SetDGCSpeed(2);
  EXPECT_EQ(ball->Speed, 8 * kOne);

  std::vector<TVelocityAxis> axes;
  // The handler changes v in place: 50 becomes 51 and stays there, although MaxSpeed is 30.
  kernel->OnCheckVelocity = TCheckVelocityEvent([&axes](double& v, TObject*, TVelocityAxis axis) {
    axes.push_back(axis);
    v += 1;
  });
  ball->SetDGCSpeed(50);
  EXPECT_EQ(ball->Speed, 51 * kOne);  // the handler's value, no clamp
  EXPECT_EQ(ball->VX, 51 * kOne);
  ball->SetSpeedOnly(40);
  EXPECT_EQ(ball->Speed, 41 * kOne);
  EXPECT_EQ(ball->VX, 51 * kOne);  // velocity untouched
  EXPECT_EQ(axes, (std::vector<TVelocityAxis>{vaSpeed, vaSpeed}));
}

TEST_F(ObjectTest, VelocityComponentsAreClampedToMaxSpeedKeepingTheirSign) {
  ball->SetDGCVelocityX(-45.5);
  EXPECT_EQ(ball->VX, -30 * kOne);
  ball->SetDGCVelocityY(12.25);
  EXPECT_EQ(ball->VY, 12 * kOne + kOne / 4);

  std::vector<TVelocityAxis> axes;
  // This handler leaves the value alone, yet having one is enough to switch the clamp off.
  kernel->OnCheckVelocity =
      TCheckVelocityEvent([&axes](double&, TObject*, TVelocityAxis axis) { axes.push_back(axis); });
  ball->SetDGCVelocityX(-45.5);
  ball->SetDGCVelocityY(45.5);
  EXPECT_EQ(ball->VX, -45 * kOne - kOne / 2);
  EXPECT_EQ(ball->VY, 45 * kOne + kOne / 2);
  EXPECT_EQ(axes, (std::vector<TVelocityAxis>{vaX, vaY}));
}

// A step up is acceleration times SpeedFactor, 5 * 2 = 10, so the speed goes 8, 18, 28 and then 30
// in place of 38. A step down is the plain acceleration, 30 - 5 = 25.
TEST_F(ObjectTest, AccelerateStepsTowardsMaxSpeedAndDecelerateUsesTheAcceleration) {
  GameValues().SpeedFactor = 2.0;
  ball->SetDGCDirection(64);
  ball->SetDGCSpeed(8);
  ball->SetAcceleration(5);
  ball->SetDecceleration(1);  // not used by Decelerate

  ball->Accelerate();
  EXPECT_EQ(ball->Speed, 18 * kOne);
  EXPECT_EQ(ball->VY, 18 * kOne);
  ball->Accelerate();
  EXPECT_EQ(ball->Speed, 28 * kOne);
  ball->Accelerate();
  EXPECT_EQ(ball->Speed, 30 * kOne);  // clamped
  ball->Accelerate();
  EXPECT_EQ(ball->Speed, 30 * kOne);

  ball->Decelerate();
  EXPECT_EQ(ball->Speed, 25 * kOne);
  EXPECT_EQ(ball->VY, 25 * kOne);
  // From 25 the calls give 20, 15, 10, 8 and 8: the minimum holds once 5 would be reached.
  for (int i = 0; i < 5; ++i) ball->Decelerate();
  EXPECT_EQ(ball->Speed, 8 * kOne);
}

TEST_F(ObjectTest, AccelerateWithAVelocityCheckUsesTheSpeedKinds) {
  struct Case {
    int32_t kinds;
    double expected;
  };
  GameValues().Difficulty = 3;  // SuperSpeedup 1.5
  GameValues().SpeedFactor = 2.0;
  // The kind picks the step: SpeedFactor counts for the plain case (12), five times SuperSpeedup
  // for kdSuperSpeed (17.5), and a fifth of the acceleration for kdSlowSpeed (10.2).
  const Case cases[] = {
      {0, 10 + 1 * 2.0},
      {kdSuperSpeed, 10 + 1 * 5 * 1.5},
      {kdSlowSpeed, 10 + 1.0 / 5},
  };
  std::vector<TVelocityAxis> axes;
  kernel->OnCheckVelocity =
      TCheckVelocityEvent([&axes](double&, TObject*, TVelocityAxis axis) { axes.push_back(axis); });
  for (const Case& c : cases) {
    ball->Kinds = c.kinds;
    ball->Speed = 10 * kOne;
    ball->SetAcceleration(1);
    // Drops whatever the set-up recorded, so that the list compared below holds the checks of
    // Accelerate alone.
    axes.clear();
    ball->Accelerate();
    EXPECT_NEAR(ball->DGCSpeed(), c.expected, 1e-4) << c.kinds;
    // No clamp to MaxSpeed here, and both components are checked after the speed.
    EXPECT_EQ(axes, (std::vector<TVelocityAxis>{vaSpeed, vaX, vaY}));
  }
}

TEST_F(ObjectTest, Reflections) {
  struct Case {
    int32_t from;
    int32_t horizontal;
    int32_t vertical;
  };
  // Horizontal is 128 - d and vertical is 256 - d, both modulo 256: 200 gives -72, which wraps to
  // 184, and 56.
  const Case cases[] = {{32, 96, 224}, {0, 128, 0}, {64, 64, 192}, {200, 184, 56}};
  for (const Case& c : cases) {
    ball->SetDGCDirection(c.from);
    ball->ReflectHorizontal();
    EXPECT_EQ(ball->DGCDirection, c.horizontal) << c.from;
    ball->SetDGCDirection(c.from);
    ball->ReflectVertical();
    EXPECT_EQ(ball->DGCDirection, c.vertical) << c.from;
  }
}

TEST_F(ObjectTest, PositionRoundsHalvesUpAndStepsKeepTheCell) {
  struct Case {
    int32_t fixed;
    int32_t whole;
  };
  // The rule is floor(x + 0.5), also below zero: -10.25 gives -10 and -10.75 gives -11.
  const Case cases[] = {{10 * kOne + kOne / 2, 11},
                        {10 * kOne + kOne / 2 - 1, 10},
                        {-10 * kOne - kOne / 4, -10},
                        {-10 * kOne - kOne * 3 / 4, -11}};
  for (const Case& c : cases) {
    ball->X = c.fixed;
    EXPECT_EQ(ball->GetX(), c.whole) << c.fixed;
  }

  ball->SetX(120);
  ball->SetY(60);
  ball->VX = 10 * kOne;
  ball->VY = 5 * kOne;
  // The steps add the velocity and keep the cell in line with the position: X 130 lies in cell 2
  // and Y 65 in cell 1, at 64 pixels a cell. OLDY holds the value from before the step.
  ball->StepX();
  ball->StepY();
  EXPECT_EQ(ball->CellX, 2);
  EXPECT_EQ(ball->CellY, 1);
  EXPECT_EQ(FixedToInt(ball->OLDY), 60);
  ball->StepBackX();
  EXPECT_EQ(ball->GetX(), 120);
  EXPECT_EQ(ball->CellX, 1);

  GameValues().MirrorMode = true;
  // Mirroring changes what GetY reports; StepBackX left Y at 65.
  EXPECT_EQ(ball->GetY(), 512 - 65);
  GameValues().MirrorMode = false;
}

// The whole part of a 16.16 number has sixteen signed bits, so 32768 would overflow the field and
// must be refused.
TEST_F(ObjectTest, PositionParametersMustFitSixteenBits) {
  ball->SetParameter(2, 32767);
  EXPECT_EQ(ball->GetX(), 32767);
  ball->SetParameter(3, -32768);
  EXPECT_EQ(ball->GetY(), -32768);
  EXPECT_THROW(ball->SetParameter(2, 32768), ERangeError);
  EXPECT_THROW(ball->SetParameter(3, -32769), ERangeError);
  // Parameter 7 is given in hundredths.
  ball->SetParameter(7, 250);
  EXPECT_DOUBLE_EQ(ball->Param7, 2.5);
}

// The picture sequence of ComputePicture over a number of calls.
std::vector<int32_t> Pictures(TGPObject& o, int calls) {
  std::vector<int32_t> out;
  for (int i = 0; i < calls; ++i) out.push_back(o.ComputePicture());
  return out;
}

TEST_F(ObjectTest, AnimationPacing) {
  struct Case {
    const char* name;
    TStyleAniSprite style;
    uint8_t ticks;
    std::vector<int32_t> pictures;  // 2 columns x 3 rows, column 1
  };
  // A picture is row * columns + column, so column 1 of a two-column slide runs 1, 3, 5. With
  // ticks of 3 or 4 the row changes on every (ticks - 1)th call: 4 gives changes on calls 3, 6 and
  // 9. The values 0, 1 and 255 change it on each call, the first included.
  const Case cases[] = {
      {"loop, every third call", swAll, 4, {1, 1, 3, 3, 3, 5, 5, 5, 1}},
      {"loop, every second call", swAll, 3, {1, 3, 3, 5, 5, 1}},
      {"loop, every call (0)", swAll, 0, {3, 5, 1, 3}},
      {"loop, every call (1)", swAll, 1, {3, 5, 1, 3}},
      {"loop, every call (255)", swAll, 255, {3, 5, 1, 3}},
      {"once holds the last row", swOnce, 0, {3, 5, 5, 5}},
      {"no style plays once too", swNo, 0, {3, 5, 5}},
  };
  for (const Case& c : cases) {
    DefineClass(
        70,
        SlideSpec{.linesWidth = 2, .linesHeight = 3, .style = c.style, .ticks = c.ticks, .defaultColumn = 1});
    TGPObject* o = Place(0, 0, 70);
    EXPECT_EQ(Pictures(*o, static_cast<int>(c.pictures.size())), c.pictures) << c.name;
    // Class 70 is defined anew for the next case, which must not meet an object or a slide left
    // from this one.
    kernel->ReleaseObject(pkObject, o);
    ObjectPool().Clear();
    ClearGameClasses();
  }
}

TEST_F(ObjectTest, AnimationEdgeStates) {
  DefineClass(70, SlideSpec{.linesWidth = 4, .linesHeight = 3, .style = swNo, .defaultColumn = 2});
  TGPObject* o = Place(0, 0, 70);
  o->Row = 7;  // beyond the rows: swNo starts over from row 0
  EXPECT_EQ(o->ComputePicture(), 2);
  EXPECT_EQ(o->Row, 0);
  o->Rotating = true;  // a rotating picture follows its column only
  EXPECT_EQ(Pictures(*o, 3), (std::vector<int32_t>{2, 2, 2}));
}

TEST_F(ObjectTest, BoxRuleGrowsWithTheColumnForSizeSteps) {
  struct Case {
    const char* name;
    TStyleAniSprite style;
    int32_t linesWidth;
    int32_t linesHeight;
    int32_t column;
    TRect box;
  };
  const TRect base{10, 4, 90, 20};
  // The box grows when there are several columns and either the style is swSize or there are
  // several rows. Each column moves left and right out by incSize and top and bottom by incSizeH:
  // column 2 turns 10, 4, 90, 20 into -2, 2, 102, 22.
  const Case cases[] = {
      {"single column", swAll, 1, 3, 0, base},
      {"single row", swAll, 4, 1, 3, base},
      {"size steps", swSize, 4, 1, 2, TRect{10 - 2 * 6, 4 - 2 * 1, 90 + 2 * 6, 20 + 2 * 1}},
      {"grid grows too", swAll, 4, 2, 3, TRect{10 - 3 * 6, 4 - 3 * 1, 90 + 3 * 6, 20 + 3 * 1}},
  };
  for (const Case& c : cases) {
    DefineClass(1, SlideSpec{.width = 100,
                             .height = 24,
                             .box = base,
                             .linesWidth = c.linesWidth,
                             .linesHeight = c.linesHeight,
                             .style = c.style,
                             .incSize = 6,
                             .incSizeH = 1});
    TGPObject* bat = Place(0, 0, 1);
    bat->SetColumn(c.column);
    EXPECT_EQ(bat->Box, c.box) << c.name;
    EXPECT_EQ(bat->GetRect(), c.box) << c.name;
    kernel->ReleaseObject(pkObject, bat);
    ObjectPool().Clear();
    ClearGameClasses();
  }
}

TEST_F(ObjectTest, SetColumnIgnoresColumnsOutsideTheSlide) {
  DefineClass(1, SlideSpec{.box = {0, 0, 10, 10}, .linesWidth = 3, .style = swSize, .incSize = 1});
  TGPObject* bat = Place(0, 0, 1);
  bat->SetColumn(2);
  for (int32_t bad : {-1, 3, 100}) {
    bat->SetColumn(bad);
    EXPECT_EQ(bat->Column, 2) << bad;
  }
  EXPECT_EQ(bat->Box, (TRect{-2, 0, 12, 10}));
}

TEST_F(ObjectTest, SizeInCellsRoundsHalvesToEven) {
  struct Case {
    int32_t width;
    uint8_t cells;
  };
  // Sizes are divided by 64: 96 is 1.5 and goes to 2, 160 is 2.5 and also goes to 2, 224 is 3.5
  // and goes to 4. A width of 20 would round to 0, but the least is one cell.
  const Case cases[] = {{96, 2}, {160, 2}, {100, 2}, {40, 1}, {20, 1}, {224, 4}};
  int32_t idClass = 80;
  for (const Case& c : cases) {
    DefineClass(idClass, SlideSpec{.width = c.width, .height = c.width});
    TGPObject* o = Place(0, 0, idClass++);
    EXPECT_EQ(o->CellsWide, c.cells) << c.width;
    EXPECT_EQ(o->CellsHigh, c.cells) << c.width;
  }
}

TEST_F(ObjectTest, OrdersComeFromTheOrderPoolAndGoBack) {
  // Static, so that the handler lambda can count without a capture; it is set to 0 below because
  // it outlives a single run of the test.
  static int handled = 0;
  OrderTypes()[4] = TOrderType{[](TGPObject&, TOrder&, uint8_t, const TRect&, TListStructure*) { ++handled; },
                               [](TGPObject&, TOrder& order, int32_t p1, int32_t p2) {
                                 order.Param1 = p1;
                                 order.Param2 = p2;
                               }};
  handled = 0;
  // The last two arguments reach the init handler in reverse, so 9 lands in Param1 and 7 in
  // Param2. The value keeps its low seven bits: 200 becomes 72.
  ball->Order(4, 255, 200, 7, 9);
  ASSERT_NE(ball->Action, nullptr);
  EXPECT_EQ(ball->Action->Value, 200 & 127);
  EXPECT_EQ(ball->ActionValue, 200 & 127);
  EXPECT_EQ(ball->Action->State, 3);
  EXPECT_EQ(ball->Action->Param1, 9);
  EXPECT_EQ(ball->Action->Param2, 7);
  EXPECT_EQ(kernel->Orders.InUse, 1);

  ball->Move(0, TRect{}, nullptr);
  EXPECT_EQ(handled, 1);

  // A new order replaces the chain: the pool holds one record in use, reused.
  ball->Order(4, 255, 1, 0, 0);
  EXPECT_EQ(kernel->Orders.InUse, 1);
  EXPECT_EQ(kernel->Orders.Count(), 2);
  // An unknown type does nothing.
  ball->Order(15, 255, 1, 0, 0);
  ball->Order(7, 255, 1, 0, 0);  // no handler installed
  EXPECT_EQ(kernel->Orders.InUse, 1);

  ball->ClearOrders();
  EXPECT_EQ(ball->Action, nullptr);
  EXPECT_EQ(kernel->Orders.InUse, 0);
  // The order table is not part of the fixture, so the entry is emptied again for the tests that
  // follow.
  OrderTypes()[4] = TOrderType{};
}

TEST_F(ObjectTest, CarriedObjectsFollowTheCarrierAndAreSetDown) {
  DefineClass(1, SlideSpec{.width = 80, .height = 16, .box = {4, 0, 76, 16}});
  TGPObject* bat = Place(200, 490, 1);
  ball->SetX(230);
  ball->SetY(470);
  EXPECT_EQ(bat->Carry(ball), 1);
  EXPECT_EQ(bat->Carry(ball), 1);  // already carried: its place in the list
  // The offset is measured from the left edge of the bat's box, 26 here, but applied from the
  // bat's X, which puts the ball at 200 + 26 = 226.
  EXPECT_DOUBLE_EQ(ball->CarryX, 230 - 200 - 4);
  EXPECT_DOUBLE_EQ(ball->CarryY, 470 - 490);
  EXPECT_EQ(ball->GetX(), 226);
  EXPECT_EQ(ball->Parent, bat);
  EXPECT_NE(ball->Kinds & kdCarried, 0);
  EXPECT_NE(bat->Kinds & kdCarrier, 0);

  bat->Drop(ball);
  EXPECT_EQ(ball->Kinds & kdCarried, 0);
  // The ball was the last one carried, so the bat loses its carrier flag as well.
  EXPECT_EQ(bat->Kinds & kdCarrier, 0);
}

TEST_F(ObjectTest, ACarriedObjectThatLeavesPlayLeavesItsCarrier) {
  DefineClass(1, SlideSpec{});
  TGPObject* bat = Place(200, 490, 1);
  bat->Carry(ball);
  ball->Kill(true);
  EXPECT_TRUE(bat->Carried->Empty());
  EXPECT_EQ(bat->Kinds & kdCarrier, 0);
}

}  // namespace
