// The game and level flow on the shipped Testfield subject: difficulty rules, the distribution
// tables, lives lost and regained, levels cleared up to "TLC" and the way back to the menu.
#include "session_world.h"

namespace {

// Toughness is the level's 2 times the difficulty, giving 2, 4 and 6, and the target limit equals
// the difficulty. The target speed cap grows by 4 a step, while the bat's cap stays at 30.
TEST_F(SessionWorld, DifficultySetsCapsLimitsAndTargetToughness) {
  struct Case {
    int32_t difficulty;
    double targetCap, batCap;
    int32_t ballLimit, targetLimit, targetToughness;
  };
  // Testfield's first level: BaseCount 4, PerDifficulty 1, targets of toughness 2.
  for (const Case& c : {Case{1, 8, 30, 4, 1, 2}, Case{2, 12, 30, 2, 2, 4}, Case{3, 16, 30, 2, 3, 6}}) {
    SCOPED_TRACE(c.difficulty);
    NewGame(c.difficulty);
    EXPECT_EQ(GameValues().TargetSpeedCap, c.targetCap);
    EXPECT_EQ(GameValues().BatSpeedCap, c.batCap);
    EXPECT_EQ(Nation(nnBalls).MaxObjects, c.ballLimit);
    EXPECT_EQ(Nation(nnTargets).MaxObjects, c.targetLimit);
    EXPECT_TRUE(Nation(nnTargets).Objects.Empty()) << "level targets are only templates";
    // A target appears on the next world step that draws one.
    GameValues().TargetChance = GameValues().ChanceScale;
    session->FrameCounter = 100;
    session->WorldStep(kernel.get());
    // One step adds one target, even at difficulty 3 where the limit would allow three.
    ASSERT_EQ(Nation(nnTargets).Objects.Count(), 1);
    EXPECT_EQ(static_cast<TGPObject*>(Nation(nnTargets).Objects[0])->Strength, c.targetToughness);
  }
}

// The chances are counted in thousandths: 50 percent becomes 500 and 25 percent 250. The table
// gives each entry a range as wide as its share of the total weight, and each range starts where
// the one before ends.
TEST_F(SessionWorld, PrizeAndTargetTablesFollowTheWeights) {
  NewGame(1);
  // Works on a copy, so the session's current level stays unchanged while the new one is edited.
  // PlayLevel takes the copy over, so neither level nor prizes may be used after that call.
  auto level = std::make_unique<TStructureOfLevel_1>(*session->CurrentLevel);
  TStructurNation_1& prizes = level->Nations.GetNation(nnPrizes);
  prizes.Objects.clear();
  for (int32_t weight : {1, 2}) {
    TGPGObj_1 r;
    r.ClassID = 42 + weight;
    r.Weight = weight;
    r.AddParamInt1 = 5 * weight;
    prizes.Objects.push_back(r);
  }
  level->PercentA = 50;
  level->PercentB = 25;
  session->PlayLevel(std::move(level), 0, true);
  const auto& table = PrizeRules().PrizeTable;
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].Lower, 0);
  EXPECT_EQ(table[0].Upper, 330);
  EXPECT_EQ(table[1].Lower, 330);
  // Weights 1 and 2 add up to 3. Their shares, 333.3 and 666.7 of 1000, are cut to 330 and 660, so
  // the last range ends at 990 and not at 1000.
  EXPECT_EQ(table[1].Upper, 990);
  EXPECT_EQ(table[1].Param, 10);
  EXPECT_EQ(table[1].Class, 44);
  EXPECT_EQ(GameValues().PrizeChance, 500);
  EXPECT_EQ(GameValues().TargetChance, 250);
  ASSERT_EQ(PrizeRules().TargetTable.size(), 1u);
  EXPECT_EQ(PrizeRules().TargetTable[0].Upper, 1000) << "weight 100 of the level's target";
}

// Levels are counted from 0 and this subject has three, so 3 is the first number past the end and
// 2 the last valid one. A bad number falls back to level 0, not to the nearest level.
TEST_F(SessionWorld, ALevelNumberOutsideTheStreamStartsLevelZero) {
  NewGame(1);
  for (int32_t number : {3, 99, -1}) {
    session->StartLevel(number, true);
    EXPECT_EQ(Field(GameFields().LevelField), 0) << number;
  }
  session->StartLevel(2, true);
  EXPECT_EQ(Field(GameFields().LevelField), 2);
}

TEST_F(SessionWorld, TheFirstBallRestsOnTheBatUntilLaunched) {
  NewGame(3);
  TGPObject* bat = kernel->Player;
  ASSERT_NE(bat, nullptr);
  TGPObject* ball = FirstBall();
  ASSERT_NE(ball, nullptr);
  EXPECT_NE(bat->Kinds & 0x00400000, 0) << "the bat carries";
  EXPECT_EQ(ball->Parent, bat);
  // Difficulty 3: launched after 421 world steps (counter 0 to 420).
  for (int32_t i = 0; i < 420; ++i) session->WorldStep(kernel.get());
  // After 420 steps the ball is still held; the one further step below releases it. Checking both
  // sides pins the delay to the exact step.
  EXPECT_NE(bat->Kinds & 0x00400000, 0);
  session->WorldStep(kernel.get());
  // The launch has to clear both ends of the link, the carrying bit of the bat and the carried bit
  // of the ball.
  EXPECT_EQ(bat->Kinds & 0x00400000, 0);
  EXPECT_EQ(ball->Kinds & kdCarried, 0);
  EXPECT_LT(ball->VY, 0) << "launched upwards";
  EXPECT_EQ(GameValues().SpeedFactor, 1.0) << "the caps kept in the level's pairs are no speed factor";
}

TEST_F(SessionWorld, LostLivesComeBackUntilTheLastEndsTheGame) {
  NewGame(1);
  EXPECT_EQ(Field(GameFields().LivesField), 3);
  // Starting a game already brings up a message, which would spoil the check for the single
  // game-over message below.
  messages.clear();
  for (int32_t life = 2; life >= 1; --life) {
    session->LoseLife(true);
    EXPECT_EQ(Field(GameFields().LivesField), life);
    EXPECT_EQ(kernel->Condition, ck_EndLife);
    // There is no bat during the end-of-life delay, so code that runs then must expect a null
    // Player. The new bat is fetched from the kernel again afterwards.
    EXPECT_EQ(kernel->Player, nullptr);
    Ticks(81);  // the end-of-life delay, then a new life
    EXPECT_EQ(kernel->Condition, ck_Play);
    ASSERT_NE(kernel->Player, nullptr);
    ASSERT_NE(FirstBall(), nullptr);
    EXPECT_EQ(FirstBall()->Parent, kernel->Player) << "the new ball rests on the new bat";
  }
  session->LoseLife(true);
  EXPECT_EQ(messages, std::vector<int32_t>{2});
  EXPECT_TRUE(session->GameOver);
  EXPECT_EQ(kernel->Condition, ck_MainInterface) << "confirming game over leads to the menu";
  EXPECT_EQ(session->Record.Lives, 0);
  // Longer than the 81 ticks after which a new life came above, so a restart still pending would
  // show.
  Ticks(100);
  EXPECT_EQ(kernel->Condition, ck_MainInterface) << "no new life after game over";
}

TEST_F(SessionWorld, ALostBallTakesOneLifeHoweverOftenItIsReported) {
  NewGame(1);
  messages.clear();
  // The last ball below the bat line reports the loss from its order until the life is taken.
  kernel->EndLife();
  kernel->EndLife();
  // Enough ticks for the queued order to take the life, yet far fewer than the 81 until the next
  // one begins. The third report therefore arrives during the end-of-life delay and must not cost
  // another life.
  Ticks(3);
  kernel->EndLife();
  EXPECT_EQ(Field(GameFields().LivesField), 2);
  EXPECT_FALSE(session->GameOver);
  EXPECT_TRUE(messages.empty());
}

TEST_F(SessionWorld, ClearedLevelsLeadUpToTLCThenTheEndMessage) {
  NewGame(1);
  EXPECT_EQ(messages, std::vector<int32_t>{3});
  for (int32_t next = 1; next <= 3; ++next) {
    session->LevelCleared();
    // LevelCleared does not change the level itself; that happens when the kernel executes its
    // commands, which is why two calls before that count as one.
    session->LevelCleared();  // found by two rules in one tick: still one next level
    kernel->ExecuteCommands();
    if (next <= 2) {
      EXPECT_EQ(Field(GameFields().LevelField), next);
      EXPECT_EQ(kernel->Condition, ck_Play);
    }
  }
  // Message 3 comes from the new game, one 4 from each of the two moves to a next level, and 41
  // from clearing the last one. LevelsCleared stands at 3 after six calls.
  EXPECT_EQ(messages, (std::vector<int32_t>{3, 4, 4, 41}));
  EXPECT_EQ(session->LevelsCleared, 3);
  EXPECT_EQ(kernel->Condition, ck_MainInterface);
}

TEST_F(SessionWorld, BreakingTheLastBreakableBrickClearsTheLevel) {
  NewGame(1);
  std::vector<TGPObject*> breakable;
  for (TGPStructure* item : Nation(nnBricks).Objects) {
    auto* brick = static_cast<TGPObject*>(item);
    if (brick->Strength < kIndestructible) breakable.push_back(brick);
  }
  // With fewer than two breakable bricks the loop below would kill none, and the check that the
  // level goes on would prove nothing.
  ASSERT_GT(breakable.size(), 1u);
  // The bricks were collected beforehand, so none is killed while the nation's list is being
  // walked. Writing i + 1 < size() spares the last one without subtracting from an unsigned size.
  for (size_t i = 0; i + 1 < breakable.size(); ++i) breakable[i]->Kill(true);
  kernel->ExecuteCommands();
  EXPECT_EQ(Field(GameFields().LevelField), 0);
  EXPECT_TRUE(session->BricksLeft(nullptr));
  breakable.back()->Kill(true);  // unbreakable bricks remain, they do not count
  kernel->ExecuteCommands();
  EXPECT_EQ(Field(GameFields().LevelField), 1);
}

}  // namespace
