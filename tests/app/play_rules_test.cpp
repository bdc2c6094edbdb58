// The play rules on the shipped Testfield subject: keys act when released, the charged shot,
// velocity caps, bricks taking damage and shaking too long, and balls splitting.
#include "session_world.h"

namespace {

constexpr uint16_t kVkShift = 16;
constexpr uint16_t kVkEscape = 27;
constexpr uint16_t kVkP = 80;
constexpr uint16_t kVkF1 = 112;

TEST_F(SessionWorld, CommandsActWhenTheirKeysAreReleased) {
  NewGame(1);
  // While this is true, the fixture answers each message at once by calling its OK and hide
  // callbacks. Switched off, question 9 is recorded and left unanswered, so the menu flag can be
  // checked with the question still open.
  confirmMessages = false;
  messages.clear();
  Key(kVkEscape, true);
  Ticks(5);
  EXPECT_TRUE(messages.empty()) << "nothing while held";
  Key(kVkEscape, false);
  Ticks(1);
  EXPECT_EQ(messages, std::vector<int32_t>{9}) << "the end-game question";
  EXPECT_TRUE(session->MenuDuringPlay);

  // Cleared by hand, since the Escape part left it true and the checks below must see only what P
  // and F1 do.
  session->MenuDuringPlay = false;
  Key(kVkP, true);
  Key(kVkF1, true);
  Ticks(1);
  Key(kVkP, false);
  Key(kVkF1, false);
  Ticks(1);
  EXPECT_FALSE(session->MenuDuringPlay) << "P and F1 together are no command";
  Key(kVkP, true);
  Ticks(1);
  Key(kVkP, false);
  Ticks(1);
  EXPECT_TRUE(session->MenuDuringPlay) << "P alone toggles the pause screen";
}

TEST_F(SessionWorld, SecondFireChargesTheSpecialWeaponAndFiresAtTheMaximum) {
  NewGame(1);
  TGPObject* bat = kernel->Player;
  ASSERT_NE(bat, nullptr);
  ASSERT_NE(bat->ClassInfo, nullptr);
  bat->ClassInfo->SizeWeapon = 1;
  bat->ClassInfo->Weapons[0] = 8;
  // No ball: every touch of a ball on the bat would take the weapon's readiness away.
  Nation(nnBalls).ReleaseChildren();
  // Charging adds one per tick while second fire is held, so 600 ticks reach the maximum and tick
  // 601 fires and resets the field to 0. Holding on for 300 ticks gives 300, and 150 ticks after
  // release leave 150.
  GameValues().ChargeMaximum = 600;
  TGPField* charge = GameFields().ChargeField;
  Key(kVkShift, true);
  Ticks(600);
  EXPECT_EQ(Field(charge), 600);
  EXPECT_EQ(session->GildedCannonBalls, 0);
  Ticks(1);
  EXPECT_EQ(Field(charge), 0) << "fired on the 601st tick";
  EXPECT_EQ(session->GildedCannonBalls, 1);
  Ticks(300);
  EXPECT_EQ(Field(charge), 300) << "and charges again";
  Key(kVkShift, false);
  Ticks(150);
  EXPECT_EQ(Field(charge), 150) << "released, the charge runs down";
  EXPECT_FALSE(BatState().SpecialWeaponReady);
  // Pressing again during the run-down must not turn it round: ten more ticks take 150 to 140, not
  // 160.
  Key(kVkShift, true);
  Ticks(10);
  EXPECT_EQ(Field(charge), 140) << "second fire does not charge while it runs down";
}

TEST_F(SessionWorld, VelocityCapsKeepTheSign) {
  NewGame(1);
  TGPObject* bat = kernel->Player;
  ASSERT_NE(bat, nullptr);
  // The caps limit the size of a speed and leave its sign alone. With the bat at 20, -40 becomes
  // -20 and 15 passes; with the ball at 5, 9 becomes 5 and -3 passes.
  GameValues().BatSpeedCap = 20;
  GameValues().TargetSpeedCap = 5;
  struct Case {
    TGPObject* object;
    double value, expected;
  };
  TGPObject* ball = FirstBall();
  ASSERT_NE(ball, nullptr);
  for (const Case& c : {Case{bat, -40, -20}, Case{bat, 15, 15}, Case{ball, 9, 5}, Case{ball, -3, -3}}) {
    double v = c.value;
    session->CheckVelocity(v, c.object, vaX);
    EXPECT_DOUBLE_EQ(v, c.expected) << c.object->IDClass << " " << c.value;
  }
  // For this kind the limit is twice the bat's own MaxSpeed, a fixed-point number converted before
  // comparing, and the bat cap of 20 set above no longer applies.
  bat->SetKind(kdFastBat);
  double v = 100;
  session->CheckVelocity(v, bat, vaX);
  EXPECT_DOUBLE_EQ(v, 2 * FixedToDouble(bat->MaxSpeed));
}

TEST_F(SessionWorld, BricksTakeTheBallsDamageTimesItsSize) {
  NewGame(1);
  GameValues().PrizeChance = -1;  // no prize draws in the way
  TGPObject* ball = FirstBall();
  ASSERT_NE(ball, nullptr);
  ASSERT_NE(ball->ClassInfo, nullptr);
  ball->ClassInfo->MaxDamage = 1;
  TGPObject* tough = nullptr;
  TGPObject* stone = nullptr;
  // Takes the first brick of class 14 and the first of class 15; the asserts after the loop stop
  // the test if the level has none of either.
  for (TGPStructure* item : Nation(nnBricks).Objects) {
    auto* brick = static_cast<TGPObject*>(item);
    if (brick->IDClass == 14 && tough == nullptr) tough = brick;
    if (brick->IDClass == 15 && stone == nullptr) stone = brick;
  }
  ASSERT_NE(tough, nullptr);
  ASSERT_NE(stone, nullptr);
  // Column 2 makes the ball count as size 3, so each hit costs 1 x 3. The first leaves 5 - 3 = 2,
  // and the second takes more than the 2 left, which kills the brick.
  tough->Strength = 5;
  ball->Column = 2;  // three sizes up: three times the damage
  // BrickHit receives only the brick, so the ball that struck it has to be named here before each
  // call.
  tough->Vibration.Source = ball;
  session->BrickHit(tough);
  EXPECT_EQ(tough->Strength, 2);
  stone->Vibration.Source = ball;
  session->BrickHit(stone);
  EXPECT_EQ(stone->Strength, kIndestructible);
  EXPECT_FALSE(stone->Dead);
  tough->Vibration.Source = ball;
  session->BrickHit(tough);
  EXPECT_TRUE(tough->Dead);
}

TEST_F(SessionWorld, ABrickLaidDuringPlayBreaksWhenHit) {
  NewGame(1);
  TGPObject* ball = FirstBall();
  ASSERT_NE(ball, nullptr);
  // A builder lays its row through the brick nation, like this.
  TGPObject* laid = Nation(nnBricks).PlaceObject(0, 0, false, 12);
  ASSERT_NE(laid, nullptr);
  laid->Strength = 1;
  // The hit alone only starts the shaking; the brick's one point of strength is lost when the
  // switch parameter goes to 0.
  Hit(*laid, *ball);
  laid->SetParameter(vbSwitch, 0);  // the shaking ends: the damage is dealt
  EXPECT_TRUE(laid->Dead);
}

TEST_F(SessionWorld, ABrickHitElevenTimesWhileShakingBreaks) {
  NewGame(1);
  auto* brick = static_cast<TGPObject*>(Nation(nnBricks).Objects[0]);
  int32_t hits = 0;
  // The caller owns the counter and BrickRehit raises it through the reference. Ten hits in one
  // shaking leave the brick whole; the eleventh breaks it.
  for (int32_t i = 0; i < 10; ++i) session->BrickRehit(brick, true, hits, 1);
  EXPECT_EQ(hits, 10);
  EXPECT_FALSE(brick->Dead);
  // Passing false reports that the shaking stopped, which zeroes the counter. Without that, the
  // first hit of the next loop would already be the eleventh.
  session->BrickRehit(brick, false, hits, 0);
  EXPECT_EQ(hits, 0) << "a stop starts the count again";
  for (int32_t i = 0; i < 11; ++i) session->BrickRehit(brick, true, hits, 1);
  EXPECT_TRUE(brick->Dead);
}

TEST_F(SessionWorld, ABallSplitIntoThreeFansOut) {
  NewGame(1);
  TGPObject* ball = FirstBall();
  ASSERT_NE(ball, nullptr);
  session->WorldStep(kernel.get());
  Launch(*kernel->Player, true);
  ball->SetY(200);
  ball->SetX(200);
  // Both lists run in parallel, one entry per new ball. The new balls join the nation beside the
  // old one, which is left out below, and they must point 50 apart around 190.
  const int32_t classes[] = {62, 62, 62};
  const int32_t kinds[] = {2, 2, 2};
  session->BallSplit(&Nation(nnBalls), ball, classes, kinds);
  std::vector<int32_t> directions;
  for (TGPStructure* item : Nation(nnBalls).Objects)
    if (item != ball) directions.push_back(static_cast<TGPObject*>(item)->DGCDirection);
  EXPECT_EQ(directions, (std::vector<int32_t>{140, 190, 240}));
}

}  // namespace
