/*
 * Checks the prize rules in a small world with one bat: drawing a prize or target class from
 * interval tables, dropping and falling, the effect of each caught prize, and the launch of
 * carried balls. The fixture Prizes sets up data fields, class sizes and the bat; PrizeEffects
 * derives from it and adds the steps of a catch. A typical test puts an entry in PrizeRules(),
 * places the matching prize on the bat, passes both to CollectPrize and then reads the bat, the
 * nations, the map and the score. The tables, BatState() and GameValues() are shared state, so
 * tests that loop over several effects reset what they depend on before each catch.
 */
#include "engine/prizes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/engine_world.h"

namespace {

// Class ids. They mean something only together with a nation, and the fixture gives each a size
// before a test places one.
constexpr int32_t kPrize = 42;
constexpr int32_t kOtherPrize = 43;
constexpr int32_t kBrick = 12;
constexpr int32_t kTarget = 32;

// The world shared by all tests here: three lives, an array field for the letters held, and a bat
// of class 1 at x 200 on the bat line that is also the kernel's player.
class Prizes : public OrdersWorld {
 public:
  // The cases of the tables below reach into the world.
  using OrdersWorld::kernel;
  using OrdersWorld::map;
  using OrdersWorld::Place;
  using OrdersWorld::Record;

 protected:
  Prizes() {
    // Both fields are added before the first value is written to one of them.
    kernel->Data->AddField(nullptr, ftInteger, GameFields().LivesField);
    kernel->Data->AddField(nullptr, ftArray, GameFields().PrizesField);
    SetFieldValue(GameFields().LivesField, 3);
    // Prizes are 16 by 16. The last seven ids, 124 to 130, are the letter prizes, in the order in
    // which the draw hands them out.
    for (int32_t c : {kPrize, kOtherPrize, 46, 61, 99, 124, 125, 126, 127, 128, 129, 130})
      DefineClass(c, 16, 16);
    // Expected positions further down are worked out from these sizes, so a change here moves them
    // too.
    DefineClass(kBrick, 60, 20);
    DefineClass(kTarget, 30, 30);
    DefineClass(3, 30, 30);
    DefineClass(clBallNormal, 20, 20, 3, 2);
    for (int32_t c : {clBallExplosive, clBallPiercing, clBallFast, clExitToken}) DefineClass(c, 20, 20, 3, 2);
    DefineClass(1, 100, 16, 3, 10);
    DefineClass(2, 60, 16);
    bat = &Place(1, 200, GameValues().BatLine);
    kernel->Player = bat;
  }

  // A prize with the effect code, lying on the bat.
  TGPObject& PrizeOnBat(int32_t code, int32_t idClass = kPrize) {
    // The table entry links the class to its effect code, and the price of 7 is the score a catch
    // must add. Entries pile up: a test that wants another code for the same class clears
    // PrizeTable first, or the older entry for that class is still there.
    PrizeRules().PrizeTable.push_back(TPrizeEntry{1, 0, 500, code, idClass});
    Record(nnPrizes, idClass).PriceForDeath = 7;
    // The prize starts 8 above the bat's top and is 16 high, so its lower half overlaps the bat.
    return Place(idClass, bat->GetX() + 20, bat->GetY() - 8);
  }

 public:
  // std::get throws if the field holds another type, so a lives field of the wrong type fails the
  // test instead of reading as some number.
  int32_t Lives() const { return std::get<int32_t>(GetFieldValue(GameFields().LivesField)); }
  int32_t Count(int32_t nation) { return kernel->GetNation(nation)->Objects.Count(); }

  TGPObject* bat = nullptr;
};

// ---- the draw

TEST_F(Prizes, SharesFromWeightsLeaveTheLastDrawsEmpty) {
  // One part of three is worth 330, so three such parts end at 990 and the draws above belong to
  // no entry. A weight total of 0 gives a share of 0 instead of a division by zero.
  EXPECT_EQ(PrizeShare(1, 3), 330);
  EXPECT_EQ(PrizeShare(2, 3), 660);
  EXPECT_EQ(PrizeShare(1, 0), 0);
  // Target weights need no total: 25 becomes 250, and four such shares fill 1000.
  EXPECT_EQ(TargetShare(25), 250);
}

TEST_F(Prizes, DrawFindsTheEntryWhoseOpenIntervalHoldsIt) {
  // The two entries meet at 330, but both bounds are left out. So 329 picks the first, 331 the
  // second and 330 neither. The outer bounds 0 and 990 give nothing either, and 999 lies beyond
  // the last entry.
  PrizeRules().PrizeTable = {{1, 0, 330, 0, kPrize}, {1, 330, 990, 0, kOtherPrize}};
  TGPObject& brick = Place(kBrick, 100, 100);
  const struct {
    int32_t draw;
    int32_t expected;
  } cases[] = {{0, -1},   {1, kPrize}, {329, kPrize}, {330, -1}, {331, kOtherPrize}, {989, kOtherPrize},
               {990, -1}, {999, -1}};
  for (const auto& c : cases) EXPECT_EQ(PickPrizeClass(brick, c.draw), c.expected) << "draw " << c.draw;
}

TEST_F(Prizes, DrawGivesNothingForToughBricksTargetsAndPrizesAlreadyFalling) {
  PrizeRules().PrizeTable = {{1, 0, 990, 0, kPrize}};
  TGPObject& stone = Place(kBrick, 100, 100);
  // Toughness belongs to the class record, not to the placed brick. The same stone answers
  // differently after the record changes, so the draw reads the record each time.
  Record(nnBricks, kBrick).Toughness = kIndestructible;
  EXPECT_EQ(PickPrizeClass(stone, 10), -1);
  Record(nnBricks, kBrick).Toughness = 1;
  EXPECT_EQ(PickPrizeClass(stone, 10), kPrize);
  // The draw of 10 lies well inside 0 to 990, so the -1 comes from the object being a target.
  EXPECT_EQ(PickPrizeClass(Place(kTarget, 300, 100), 10), -1);
  Place(kPrize, 10, 10);
  EXPECT_EQ(PickPrizeClass(stone, 10), -1) << "the same prize never falls twice at once";
}

TEST_F(Prizes, LettersComeInOrderAndTheNetPrizeWaitsWhileTheNetIsLaid) {
  // All three entries contain the draw 10, so the table order decides: the first entry that may be
  // given at that moment wins. The steps below rule out one entry after the other.
  PrizeRules().PrizeTable = {{1, 0, 500, 33, 124}, {1, 0, 900, 0, 99}, {1, 0, 990, 0, kPrize}};
  TGPObject& brick = Place(kBrick, 100, 100);
  EXPECT_EQ(PickPrizeClass(brick, 10), 124);
  // Writing to the array field adds a letter and keeps those already there. With letters 0 and 2
  // held, the first gap is letter 1, which is class 124 + 1 = 125, although the table entry names
  // 124.
  SetFieldValue(GameFields().PrizesField, 0);
  SetFieldValue(GameFields().PrizesField, 2);
  EXPECT_EQ(PickPrizeClass(brick, 10), 125) << "the first letter not yet held";
  for (int32_t letter = 0; letter < kLetterCount; ++letter) SetFieldValue(GameFields().PrizesField, letter);
  EXPECT_EQ(PickPrizeClass(brick, 10), 99) << "all letters held: the next entry";
  // With the net laid, class 99 is passed over and the search goes on to the third entry.
  map->SetKind(kdNet);
  EXPECT_EQ(PickPrizeClass(brick, 10), kPrize);
  // 950 is past the second entry's end of 900, so the third is the sole entry that contains it.
  EXPECT_EQ(PickPrizeClass(brick, 950), kPrize);
}

TEST_F(Prizes, TargetDrawUsesClosedIntervals) {
  // Unlike the prize draw, the bounds count here. 250 is the end of the first entry and the start
  // of the second, and the earlier entry wins; 251 goes to the second and 501 to none.
  PrizeRules().TargetTable = {{2, 0, 250, 0, kTarget}, {2, 250, 500, 0, 3}};
  EXPECT_EQ(PickTargetClass(0), kTarget);
  EXPECT_EQ(PickTargetClass(250), kTarget);
  EXPECT_EQ(PickTargetClass(251), 3);
  EXPECT_EQ(PickTargetClass(501), -1);
}

// ---- dropping and falling

TEST_F(Prizes, SplinterDropsAPrizeUnderTheBrick) {
  TGPObject& brick = Place(kBrick, 100, 100);
  // The two lists are read in pairs by index, and despite the name this one carries the class ids.
  // 42 with 2 drops a prize; -1 is no class, 43 is paired with 1, and 62 is not a prize class.
  const std::vector<int32_t> kinds{kPrize, -1, kOtherPrize, 62};
  const std::vector<int32_t> classes{2, 2, 1, 2};
  brick.Splinter(kinds, classes);
  TGPNation& prizes = *kernel->GetNation(nnPrizes);
  ASSERT_EQ(prizes.Objects.Count(), 1) << "only prize classes of kind 2";
  auto* prize = static_cast<TGPObject*>(prizes.Objects[0]);
  EXPECT_EQ(prize->IDClass, kPrize);
  // The prize is centred under the brick: 100 plus half of the brick's 60, less half of the
  // prize's 16, is 122. Its top lies 2 below the brick's lower edge, 100 + 20 + 2 = 122.
  EXPECT_EQ(prize->GetX(), 100 + 30 - 8);
  EXPECT_EQ(prize->GetY(), 100 + 20 + 2);
  EXPECT_EQ(prize->Spin1, 0);
  brick.Splinter(kinds, classes);
  EXPECT_EQ(prizes.Objects.Count(), 1) << "not while one of the class falls";
}

TEST_F(Prizes, AFallingPrizeTurnsDownAndLeavesAtTheBottom) {
  TGPObject& prize = Place(kPrize, 300, 300);
  prize.SetDGCMaxSpeed(3);
  prize.SetDGCMinSpeed(3);
  // Directions run round a circle with 64 straight down and 192 straight up. The order throws the
  // prize upwards first, somewhere from 155 to 210, and the fall turns it down over the following
  // ticks.
  prize.Order(okFall, 255, 0, 0, 0);
  const int32_t start = prize.DGCDirection;
  EXPECT_GE(start, 192 - 37);
  EXPECT_LE(start, 192 + 18);
  prize.SetDGCSpeed(3);
  // The limit of 400 ticks makes a prize that never leaves the field fail the test instead of
  // hanging it.
  for (int32_t i = 0; i < 400 && !prize.Dead; ++i) Tick();
  EXPECT_TRUE(prize.Dead) << "nothing caught it";
  EXPECT_EQ(prize.DGCDirection, 64) << "straight down by the end";
}

TEST_F(Prizes, TheNetThrowsAPrizeBackUp) {
  map->SetKind(kdNet);
  // At x 20 the prize is well left of the bat, which starts at 200, so the net alone can hold it.
  TGPObject& prize = Place(kPrize, 20, GameValues().BatLine - 20);
  prize.SetDGCMaxSpeed(3);
  prize.SetDGCMinSpeed(3);
  prize.Order(okFall, 255, 0, 0, 0);
  // The order starts a prize upwards, so it is turned straight down here to reach the net within
  // the ten ticks.
  prize.SetDGCDirection(64);
  prize.SetDGCSpeed(3);
  for (int32_t i = 0; i < 10; ++i) Tick();
  EXPECT_FALSE(prize.Dead);
  EXPECT_LE(prize.GetY() + prize.PatternHeight, GameValues().BatLine + 15);
}

TEST_F(Prizes, TheBatCatchesAFallingPrize) {
  TGPObject& prize = PrizeOnBat(16);
  // Starting from column 2 leaves room to shrink, so effect 16 shows as a step to 1.
  bat->SetColumn(2);
  prize.SetDGCMaxSpeed(2);
  prize.SetDGCMinSpeed(2);
  prize.Order(okFall, 255, 0, 0, 0);
  prize.SetDGCDirection(64);
  for (int32_t i = 0; i < 20 && !prize.Dead; ++i) Tick();
  EXPECT_TRUE(prize.Dead);
  EXPECT_EQ(bat->Column, 1) << "effect 16 shrinks the bat";
  EXPECT_EQ(Score(), 7);
}

// ---- catching: the effect table

struct EffectCase {
  // Effect code written to the prize table. It also labels the failure messages of its case.
  int32_t code;
  // Sets up the state the effect must change. It runs before the prize is placed and may be null
  // when the fresh field is enough.
  std::function<void(Prizes&)> prepare;
  // Looks at the world after the catch, when the prize is already marked dead.
  std::function<void(Prizes&, TGPObject& bat)> check;
};

// Adds the steps of one catch to the world. Cases receive a Prizes&, and some cast it down to
// PrizeEffects to reach FirstOf; that holds because Run passes its own object.
class PrizeEffects : public Prizes {
 public:
  void Run(const EffectCase& c) {
    SCOPED_TRACE(c.code);
    // Calling an empty std::function throws, so a null prepare must be skipped.
    if (c.prepare) c.prepare(*this);
    TGPObject& prize = PrizeOnBat(c.code);
    EXPECT_TRUE(CollectPrize(nullptr, bat, prize));
    EXPECT_TRUE(prize.Dead);
    c.check(*this, *bat);
  }

  // The nation must not be empty. The table's loop places a ball first, and the target case
  // asserts the count before it asks.
  TGPObject& FirstOf(int32_t nation) {
    return *static_cast<TGPObject*>(kernel->GetNation(nation)->Objects[0]);
  }
  TGPObject& Ball() {
    TGPObject& ball = Place(clBallNormal, 100, 200);
    ball.SetDGCMaxSpeed(10);
    ball.SetDGCMinSpeed(4);
    ball.SetDGCSpeed(4);
    return ball;
  }
};

TEST_F(PrizeEffects, EachCodeChangesWhatItShould) {
  // Kinds is a set of bit flags. SetKind with a positive value sets a flag and with its negative
  // clears it. The checks mask the bits an effect may touch, so unrelated flags do not disturb
  // them; for example code 5 must leave the free bat set and glue clear.
  const std::vector<EffectCase> cases = {
      {0, [](Prizes& w) { w.Place(kBrick, 200 - 10, w.bat->GetY() - 4); },
       [](Prizes& w, TGPObject& b) {
         // The loop starts the bat at column 0, so 1 is one size up. The brick covers x 190 to 250
         // and begins 4 above the bat, so the bat overlaps it.
         EXPECT_EQ(b.Column, 1);
         EXPECT_EQ(w.Count(nnBricks), 0) << "the grown bat clears what it covers";
       }},
      {2, [](Prizes&) {},
       [](Prizes& w, TGPObject&) { EXPECT_EQ(static_cast<PrizeEffects&>(w).FirstOf(nnBalls).Column, 1); }},
      {5, nullptr, [](Prizes&, TGPObject& b) { EXPECT_EQ(b.Kinds & (kdFreeBat | kdGlue), kdFreeBat); }},
      {7, [](Prizes& w) { w.bat->SetKind(kdFreeBat | kdSlowBat); },
       [](Prizes&, TGPObject& b) { EXPECT_EQ(b.Kinds & (kdFreeBat | kdGlue | kdSlowBat), kdGlue); }},
      {9, nullptr,
       [](Prizes& w, TGPObject&) {
         EXPECT_NE(w.map->Kinds & kdNet, 0);
         EXPECT_EQ(PrizeRules().NetCounter, 0);
       }},
      {10,
       [](Prizes& w) {
         // Two targets tell code 10, which removes both, from code 15, which leaves one.
         w.Place(kTarget, 100, 100);
         w.Place(kTarget, 300, 100);
       },
       [](Prizes& w, TGPObject&) { EXPECT_EQ(w.Count(nnTargets), 0); }},
      {15,
       [](Prizes& w) {
         w.Place(kTarget, 100, 100);
         w.Place(kTarget, 300, 100);
       },
       [](Prizes& w, TGPObject&) { EXPECT_EQ(w.Count(nnTargets), 1); }},
      {16, [](Prizes& w) { w.bat->SetColumn(2); }, [](Prizes&, TGPObject& b) { EXPECT_EQ(b.Column, 1); }},
      {17, [](Prizes&) { BatState().StunCounter = 50; },
       [](Prizes&, TGPObject& b) {
         EXPECT_NE(b.Kinds & kdStunned, 0);
         // The counter was set to 50 beforehand, so 0 shows that a new catch restarts the count.
         EXPECT_EQ(BatState().StunCounter, 0);
       }},
      {19, nullptr, [](Prizes&, TGPObject& b) { EXPECT_NE(b.Kinds & kdInvertX, 0); }},
      {20, nullptr, [](Prizes&, TGPObject& b) { EXPECT_NE(b.Kinds & kdInvertY, 0); }},
      {21, nullptr, [](Prizes&, TGPObject& b) { EXPECT_EQ(b.Kinds & (kdFastBat | kdSlowBat), kdFastBat); }},
      {21, [](Prizes& w) { w.bat->SetKind(kdSlowBat); },
       [](Prizes&, TGPObject& b) {
         // Opposite effects cancel out: a fast-bat prize on a slow bat leaves neither flag, and it
         // takes a second one to make the bat fast.
         EXPECT_EQ(b.Kinds & (kdFastBat | kdSlowBat), 0) << "undoes the slow bat";
       }},
      {23, [](Prizes& w) { w.bat->SetKind(kdGlue); },
       [](Prizes&, TGPObject& b) { EXPECT_EQ(b.Kinds & (kdFastBat | kdSlowBat | kdGlue), kdSlowBat); }},
      {23, [](Prizes& w) { w.bat->SetKind(kdFastBat); },
       [](Prizes&, TGPObject& b) {
         // The same cancelling the other way round. On a bat that is not fast, code 23 sets the
         // slow flag and takes the glue away, as the case before this one checks.
         EXPECT_EQ(b.Kinds & (kdFastBat | kdSlowBat), 0) << "undoes the fast bat";
       }},
      {24, nullptr, [](Prizes& w, TGPObject&) { EXPECT_NE(w.map->Vibration.Vibrating, 0); }},
      {28, nullptr,
       [](Prizes& w, TGPObject&) {
         EXPECT_NE(w.kernel->GetNation(nnBalls)->FindObject(clExitToken), nullptr);
       }},
      {29, nullptr,
       [](Prizes& w, TGPObject&) {
         TGPNation& prizes = *w.kernel->GetNation(nnPrizes);
         // All six are of class 46, so the caught prize of class 42 has already left the nation.
         // Six of one class may fall together here, unlike prizes that come from the draw.
         ASSERT_EQ(prizes.Objects.Count(), 6);
         for (TGPStructure* p : prizes.Objects) {
           auto* o = static_cast<TGPObject*>(p);
           EXPECT_EQ(o->IDClass, 46);
           EXPECT_GE(o->GetX(), 30);
           EXPECT_LT(o->GetX(), 430);
           EXPECT_GE(o->Spin2, 1);
         }
       }},
      {34, nullptr,
       [](Prizes& w, TGPObject&) { EXPECT_EQ(w.kernel->GetNation(nnPrizes)->Objects.Count(), 6); }},
      {35, nullptr,
       [](Prizes& w, TGPObject&) {
         ASSERT_EQ(w.Count(nnTargets), 1);
         EXPECT_EQ(static_cast<PrizeEffects&>(w).FirstOf(nnTargets).IDClass, 3);
       }},
      {52, [](Prizes& w) { w.bat->SetKind(kdGlue | kdFreeBat); },
       [](Prizes&, TGPObject& b) { EXPECT_EQ(b.Kinds & (kdGlue | kdFreeBat), kdGlue | kdFreeBat); }},
      {53, [](Prizes& w) { w.bat->SetKind(kdGlue | kdFreeBat); },
       [](Prizes&, TGPObject& b) { EXPECT_EQ(b.Kinds & (kdGlue | kdFreeBat), kdGlue); }},
      {54, [](Prizes& w) { w.bat->SetKind(kdGlue | kdFreeBat); },
       [](Prizes&, TGPObject& b) { EXPECT_EQ(b.Kinds & (kdGlue | kdFreeBat), kdFreeBat); }},
      {77, nullptr,
       [](Prizes&, TGPObject& b) { EXPECT_EQ(b.Kinds & ~(kdCarrier), 0) << "no effect of its own"; }},
  };
  for (const EffectCase& c : cases) {
    // Every case starts from a fresh field: one bat, one ball, no prizes.
    PrizeRules().PrizeTable.clear();
    // The bat's nation is left out on purpose: the bat pointer and the kernel's player must stay
    // valid for all cases.
    for (int32_t n : {nnBricks, nnPrizes, nnTargets, nnBalls}) kernel->GetNation(n)->ReleaseChildren();
    bat->SetKind(kdResetAll);
    bat->SetColumn(0);
    map->SetKind(-kdNet);
    map->SetParameter(vbSwitchQuiet, 0);
    Ball();
    // The score runs on from case to case, so each catch is measured against the value just before
    // it.
    const int32_t before = Score();
    Run(c);
    EXPECT_EQ(Score(), before + 7) << "code " << c.code << " scores the prize's price";
  }
}

TEST_F(PrizeEffects, BallEffectsChangeEveryBall) {
  const struct {
    int32_t code;
    int32_t ballClass;
    // Flags that must be set afterwards. Other flags are not looked at, and 0 asks for none.
    int32_t kinds;
  } cases[] = {{4, clBallPiercing, 0},
               {6, clBallExplosive, kdNoBallContact},
               {22, clBallNormal, kdReverse},
               {30, clBallNormal, kdSlowSpeed},
               {31, clBallFast, kdSuperSpeed | kdNoBallContact},
               {50, clBallNormal, kdCurveObstacle}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    PrizeRules().PrizeTable.clear();
    kernel->GetNation(nnBalls)->ReleaseChildren();
    kernel->GetNation(nnPrizes)->ReleaseChildren();
    TGPObject& a = Ball();
    TGPObject& b = Ball();
    // The two balls differ in size, so a change of class that also reset the column would show on
    // this one.
    b.SetColumn(2);
    TGPObject& prize = PrizeOnBat(c.code);
    ASSERT_TRUE(CollectPrize(nullptr, bat, prize));
    for (TGPObject* ball : {&a, &b}) {
      EXPECT_EQ(ball->IDClass, c.ballClass);
      EXPECT_EQ(ball->Kinds & c.kinds, c.kinds);
    }
    EXPECT_EQ(b.Column, 2) << "a ball keeps its size";
  }
}

TEST_F(PrizeEffects, SplitRaisesTheBallSplinterEventForThreeBalls) {
  TGPObject& ball = Ball();
  std::vector<int32_t> kinds;
  std::vector<int32_t> classes;
  TObject* source = nullptr;
  // The handler hangs on the ball, but the sender it gets is the balls' nation. It just records
  // its arguments, so the test checks the request for three balls and not the balls themselves.
  ball.OnGPSplinterEvent =
      TSplinterEvent([&](TObject* s, TObject*, std::span<const int32_t> k, std::span<const int32_t> c) {
        source = s;
        // A span does not own its elements, so they are copied while the call is still running.
        kinds.assign(k.begin(), k.end());
        classes.assign(c.begin(), c.end());
      });
  ASSERT_TRUE(CollectPrize(nullptr, bat, PrizeOnBat(1)));
  EXPECT_EQ(source, kernel->GetNation(nnBalls));
  EXPECT_EQ(kinds, (std::vector<int32_t>{clBallNormal, clBallNormal, clBallNormal}));
  EXPECT_EQ(classes, (std::vector<int32_t>{2, 2, 2}));
}

TEST_F(PrizeEffects, HitAllBricksShakesEveryBrickWithThePrizeAsSource) {
  TGPObject& a = Place(kBrick, 0, 0);
  TGPObject& b = Place(kBrick, 100, 0);
  // Each brick must keep this very prize as the source of its shaking, so the address is compared,
  // not the class.
  TGPObject& prize = PrizeOnBat(11);
  ASSERT_TRUE(CollectPrize(nullptr, bat, prize));
  for (TGPObject* brick : {&a, &b}) {
    EXPECT_NE(brick->Vibration.Vibrating, 0);
    EXPECT_EQ(brick->Vibration.Source, &prize);
  }
}

TEST_F(PrizeEffects, NewTargetNeedsATargetTable) {
  TGPObject& prize = PrizeOnBat(25);
  // The refusal comes before any other step: the prize stays alive and unscored, and so the same
  // object can be caught again once the table has an entry.
  EXPECT_FALSE(CollectPrize(nullptr, bat, prize));
  EXPECT_FALSE(prize.Dead) << "no target table: nothing happens at all";
  EXPECT_EQ(Score(), 0);
  PrizeRules().TargetTable = {{2, 0, 999, 0, kTarget}};
  ASSERT_TRUE(CollectPrize(nullptr, bat, prize));
  ASSERT_EQ(Count(nnTargets), 1);
  auto* target = static_cast<TGPObject*>(kernel->GetNation(nnTargets)->Objects[0]);
  EXPECT_EQ(target->IDClass, kTarget);
  // Either x or x + 150 must be a multiple of 64. An x of 42 passes, for example, since 42 + 150 =
  // 192 = 3 * 64.
  EXPECT_EQ((target->GetX() + 150) % 64 == 0 || target->GetX() % 64 == 0, true) << "snapped to the grid";
}

TEST_F(PrizeEffects, HelperBatComesOnceAndThenStaysLonger) {
  // Two numbers share this field: 100 in the low 16 bits and 40 above them. The second catch must
  // clear the upper part, which leaves plain 100.
  Record(nnBat, 2).AddParamInt1 = 100 | (40 << 16);
  ASSERT_TRUE(CollectPrize(nullptr, bat, PrizeOnBat(8)));
  TGPObject* helper = kernel->GetNation(nnBat)->FindObject(2);
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->Kinds, 0);
  ASSERT_TRUE(CollectPrize(nullptr, bat, PrizeOnBat(8)));
  // The two are the player's bat and the one helper.
  EXPECT_EQ(Count(nnBat), 2) << "no second helper";
  EXPECT_EQ(Record(nnBat, 2).AddParamInt1, 100) << "its timer starts again";
}

TEST_F(PrizeEffects, LosingALifeStillScores) {
  int32_t ended = 0;
  // The handler does nothing but count, so the test sees that the event is raised once and that
  // the prize's price is still paid.
  kernel->OnGPEndLife = TNotifyEvent([&](TObject*) { ++ended; });
  TGPObject& prize = PrizeOnBat(26);
  ASSERT_TRUE(CollectPrize(nullptr, bat, prize));
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(Score(), 7);
}

TEST_F(PrizeEffects, MirrorClearsTheFieldOnce) {
  // A target, a net and a glued bat are put in place first, so that each has something for the
  // effect to remove.
  Place(kTarget, 100, 100);
  map->SetKind(kdNet);
  bat->SetKind(kdGlue);
  ASSERT_TRUE(CollectPrize(nullptr, bat, PrizeOnBat(27)));
  EXPECT_TRUE(GameValues().MirrorMode);
  EXPECT_EQ(Count(nnTargets), 0);
  EXPECT_EQ(map->Kinds & kdNet, 0);
  EXPECT_EQ(bat->Kinds, 0);
}

TEST_F(PrizeEffects, SevenDifferentLettersGiveThreeLives) {
  for (int32_t letter = 0; letter < kLetterCount; ++letter) {
    PrizeRules().PrizeTable.clear();
    ASSERT_TRUE(CollectPrize(nullptr, bat, PrizeOnBat(33, kFirstLetterClass + letter)));
    if (letter == 2) {
      // A letter already held only scores.
      ASSERT_TRUE(CollectPrize(nullptr, bat, PrizeOnBat(33, kFirstLetterClass + letter)));
      // One bit per letter: after letters 0, 1 and 2 the mask is 111, and catching letter 2 again
      // leaves it as it was.
      EXPECT_EQ(CollectedLetters(), 0b111u);
    }
  }
  // Three lives from the fixture plus three for the full set. The seventh letter pays out and
  // empties the set in the same catch.
  EXPECT_EQ(Lives(), 6);
  EXPECT_EQ(PrizeRules().BonusLives, 3);
  EXPECT_EQ(CollectedLetters(), 0u) << "the set starts again";
}

TEST_F(PrizeEffects, RainOfDrawnPrizesStopsAtTenFalling) {
  PrizeRules().PrizeTable = {{1, 0, 999, 0, kOtherPrize}};
  // The ten prizes stay on the field while an eleventh is caught, so a count of 10 afterwards
  // means that the rain added nothing.
  for (int32_t i = 0; i < 10; ++i) Place(kPrize, 10 * i, 10);
  TGPObject& prize = PrizeOnBat(32, 46);
  ASSERT_TRUE(CollectPrize(nullptr, bat, prize));
  EXPECT_EQ(Count(nnPrizes), 10) << "ten were falling (the caught one among them): no rain";
  kernel->GetNation(nnPrizes)->ReleaseChildren();
  // With the field emptied the same effect does add a prize, but a single one, since the draw
  // refuses a class that is already falling.
  ASSERT_TRUE(CollectPrize(nullptr, bat, PrizeOnBat(32, 46)));
  EXPECT_EQ(Count(nnPrizes), 1) << "the same prize never falls twice at once";
}

TEST_F(PrizeEffects, WeaponEffectTakesTheNextWeaponOfTheList) {
  TGPGeneralObject& record = Record(nnBat, 1);
  // The weapon list belongs to the bat's class record. The catch takes the first entry, and each
  // further kdWeapon moves one entry on. Class 8 is passed over, so the bat stays at 3 when the
  // list has nothing else to offer.
  record.SizeWeapon = 3;
  record.Weapons[0] = 2;
  record.Weapons[1] = 3;
  record.Weapons[2] = 8;
  ASSERT_TRUE(CollectPrize(nullptr, bat, PrizeOnBat(3)));
  ASSERT_NE(bat->Weapon, nullptr);
  EXPECT_EQ(bat->Weapon->IDClass, 2);
  bat->SetKind(kdWeapon);
  EXPECT_EQ(bat->Weapon->IDClass, 3);
  bat->SetKind(kdWeapon);
  EXPECT_EQ(bat->Weapon->IDClass, 3) << "the special weapon never comes from the list";
  bat->SetKind(-kdWeapon);
  EXPECT_EQ(bat->Weapon, nullptr);
}

TEST_F(PrizeEffects, NoBatNoCatch) {
  // The prize lies at 10, 10, far from the bat at x 200. Without a bat given, one is looked for in
  // the list, which is tried empty, without a bat, and with a bat that is out of reach.
  TGPObject& prize = Place(kPrize, 10, 10);
  TListStructure others;
  EXPECT_FALSE(CollectPrize(&others, nullptr, prize));
  others.Add(&Place(kBrick, 10, 10));
  EXPECT_FALSE(CollectPrize(&others, nullptr, prize));
  others.Add(bat);
  EXPECT_FALSE(CollectPrize(&others, nullptr, prize)) << "the bat does not touch it";
  EXPECT_FALSE(CollectPrize(nullptr, bat, *bat)) << "a bat is no prize";
}

// ---- kinds, carrying and launching

TEST_F(Prizes, SuperSpeedMultipliesEveryTime) {
  TGPObject& ball = Place(clBallNormal, 100, 100);
  // The high limit keeps the speed free to grow: 4 becomes 5.2 and then 6.76, at the factor 1.3
  // expected for difficulty 2. Setting the flag again still multiplies, although the flag is
  // already set.
  ball.SetDGCMaxSpeed(100);
  ball.SetDGCSpeed(4);
  GameValues().Difficulty = 2;
  ball.SetKind(kdSuperSpeed);
  EXPECT_NEAR(ball.DGCSpeed(), 4 * 1.3, 1e-3);
  ball.SetKind(kdSuperSpeed);
  EXPECT_NEAR(ball.DGCSpeed(), 4 * 1.3 * 1.3, 1e-3);
}

TEST_F(Prizes, ResetClearsEveryKindAndTheBatsMarks) {
  bat->SetKind(kdGlue);
  bat->SetKind(kdFreeBat | kdInvertX);
  // kdResetAll acts as a command and leaves no flag of its own, so Kinds ends at exactly 0.
  bat->SetKind(kdResetAll);
  EXPECT_EQ(bat->Kinds, 0);
}

TEST_F(Prizes, TwoCarriedBallsLeaveWithOnePress) {
  bat->SetState(4);
  std::vector<TGPObject*> balls;
  // The bat covers 200 to 300 with its centre at 250. The balls are 20 wide, so their centres at
  // 220 and 270 lie on either side of it and they must leave in different directions.
  for (int32_t x : {210, 260}) {
    TGPObject& ball = Place(clBallNormal, x, 300);
    ball.SetDGCMaxSpeed(10);
    ball.SetDGCMinSpeed(4);
    // The parent is set first, so that the carried kind has a bat to put the ball on. The ball
    // moves from y 300 to the bat's top and joins its Carried list.
    ball.SetParent(bat);
    ball.SetKind(kdCarried);
    balls.push_back(&ball);
  }
  ASSERT_EQ(bat->Carried->Count(), 2);
  for (TGPObject* ball : balls)
    EXPECT_EQ(ball->GetY(), bat->GetY() - ball->PatternHeight) << "sits on the bat";
  Launch(*bat, true);
  EXPECT_EQ(bat->Carried->Count(), 0);
  EXPECT_EQ(bat->Kinds & kdCarrier, 0);
  for (TGPObject* ball : balls) {
    EXPECT_EQ(ball->Kinds & kdCarried, 0);
    // Upwards is the half circle above 128, with 192 straight up; lower values lean left and
    // higher ones right.
    EXPECT_GT(ball->DGCDirection, 128) << "upwards";
    EXPECT_NEAR(ball->DGCSpeed(), 4, 1e-3);
  }
  EXPECT_LT(balls[0]->DGCDirection, 192) << "left of the centre: to the left";
  EXPECT_GT(balls[1]->DGCDirection, 192) << "right of the centre: to the right";
}

TEST_F(Prizes, LaunchWaitsForTheAttackState) {
  TGPObject& ball = Place(clBallNormal, 210, 300);
  ball.SetParent(bat);
  ball.SetKind(kdCarried);
  // In state 2, with false as the second argument, the ball must stay in the Carried list.
  bat->SetState(2);
  Launch(*bat, false);
  EXPECT_EQ(bat->Carried->Count(), 1);
}

TEST_F(Prizes, CatchingAPrizeReleasesTheCarriedBalls) {
  TGPObject& ball = Place(clBallNormal, 210, 300);
  ball.SetDGCMinSpeed(4);
  ball.SetParent(bat);
  ball.SetKind(kdCarried);
  // Code 77 has no effect of its own, so the release comes from the catch itself.
  ASSERT_TRUE(CollectPrize(nullptr, bat, PrizeOnBat(77)));
  EXPECT_EQ(ball.Kinds & kdCarried, 0);
}

TEST_F(Prizes, RandomPlaceSitsOnTheCarrierWithinItsWidth) {
  TGPObject& rider = Place(kTarget, 10, 10);
  rider.SetParent(bat);
  rider.SetKind(kdRandomPlace);
  const TRect r = bat->GetRect();
  EXPECT_NE(rider.Kinds & kdRandomPlace, 0);
  // The rider may stick out on the left by half the bat's width. For a bat 100 wide at x 200 the
  // range is 150 to 300.
  EXPECT_GE(rider.GetX(), r.Left - (r.Right - r.Left) / 2);
  EXPECT_LE(rider.GetX(), r.Right);
  rider.SetKind(-kdRandomPlace);
  // Taking the kind back also ends the carrying, and the bat's list is empty again.
  EXPECT_EQ(rider.Kinds & (kdRandomPlace | kdCarried), 0);
  EXPECT_TRUE(bat->Carried->Empty());
}

}  // namespace
