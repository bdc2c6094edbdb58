// Medals, ranks, the extra life for a medal already held, and the hand-over to the top list.
#include "app/awards.h"

#include <gtest/gtest.h>

#include <bitset>
#include <map>

#include "session_world.h"

namespace {

// Joins a SessionWorld with a TAwards whose host callbacks write into shown, so a test can read
// which boxes would have appeared and in what order. The base class is built first, which is why
// the constructor can already use session and call NewGame.
class Awards : public SessionWorld {
 protected:
  Awards() {
    TAwardHost host;
    // The keys end in the same "409" that is handed to TAwards below, so a lookup succeeds only if
    // TAwards appends that suffix itself. A key not listed gives an empty text, which the message
    // test uses for a medal without a name.
    host.Text = [](const std::string& key) -> std::string {
      static const std::map<std::string, std::string> texts = {
          {"Medal_1_409", "Score Stealer"},     {"Medal_3_409", "Gilded"},  {"Message_7_409", "Medal: %s"},
          {"Title_Message_7_409", "New medal"}, {"Rank_2_409", "Corporal"}, {"Message_8_409", "Rank: %s"}};
      const auto it = texts.find(key);
      return it == texts.end() ? "" : it->second;
    };
    // Picture, text and music are joined into one string so that a single comparison covers the
    // three parts and the order of the boxes.
    host.ShowAward = [this](const TAwardMessage& m) {
      shown.push_back(m.Picture + "|" + m.Text + "|" + m.Music);
    };
    host.ShowExtraLife = [this] { shown.push_back("extra life"); };
    awards = std::make_unique<TAwards>(*session, std::move(host), "409");
    NewGame(1);
    // Whatever starting the game showed is dropped, so each test begins with an empty list.
    shown.clear();
  }

  // Returns the whole set rather than one bit, so a comparison also catches a medal that was given
  // in addition to the expected one.
  std::bitset<256> Medals() const {
    std::bitset<256> m;
    GetFieldMembers(GameFields().MedalsField, m);
    return m;
  }

  std::unique_ptr<TAwards> awards;
  std::vector<std::string> shown;
};

// One check from a prepared state: what it gave.
struct Case {
  const char* rule;
  int32_t level;
  bool final;
  // A plain function pointer accepts only lambdas without captures. A preparation therefore gets
  // the session and the awards as arguments and reaches the rest through global accessors such as
  // GameValues() and BatState().
  void (*prepare)(TGameSession&, TAwards&);
  std::vector<int32_t> held;  // medals held before the check
  int32_t rank;               // rank before the check
  // The expected return value of AwardCheck. It is not the same as "something was gained": a held
  // medal at game end returns true although medals, rank and lives stay as they were.
  bool awarded;
  int32_t medalGiven;  // 0: none
  int32_t rankAfter;
  // Expected gain over the 3 lives set before each check.
  int32_t extraLives;
};

// Runs AwardCheck once per row and compares the return value, the full medal set, the rank and the
// lives. Because all four are compared in each row, a row also proves what must not happen, for
// example that a rank step brings no medal with it.
TEST_F(Awards, CheckFollowsTheMedalAndRankRules) {
  auto nothing = [](TGameSession&, TAwards&) {};
  // The score gained since the level began is 301001 - 1000 = 300001, one point more than
  // exactScore gives. The two helpers together pin the limit: 300000 earns nothing, 300001 earns
  // medal 1.
  auto bigScore = [](TGameSession&, TAwards& a) {
    a.ScoreAtLevelStart = 1000;
    SetFieldValue(GameFields().ScoreField, 1000 + 300001);
  };
  auto exactScore = [](TGameSession&, TAwards& a) {
    a.ScoreAtLevelStart = 0;
    SetFieldValue(GameFields().ScoreField, 300000);
  };
  // With SizeLevel 10 the rank steps fall on levels 9 and 19 but not on 10. On such a level the
  // rank is handled before the score: bigScore at level 9 raises rank 1 to 2 and gives no medal 1.
  // At rank 19 there is no higher rank, so medal 10 takes the place of the step. Medal 6 differs
  // from medals 1 and 10 when already held: it gives no extra life and the search goes on, so five
  // gilded shots at level 5 still earn medal 3.
  const Case cases[] = {
      {"level 0 never gives a medal", 0, false, bigScore, {}, 1, false, 0, 1, 0},
      {"more than SS points", 3, false, bigScore, {}, 1, true, 1, 1, 0},
      {"exactly SS points is not more", 3, false, exactScore, {}, 1, false, 0, 1, 0},
      {"held medal gives an extra life", 3, false, bigScore, {1}, 1, true, 0, 1, 1},
      {"held medal at game end gives nothing", 3, true, bigScore, {1}, 1, true, 0, 1, 0},
      {"rank step after level 9, no medal there", 9, false, bigScore, {}, 1, true, 0, 2, 0},
      {"rank step after level 19", 19, false, nothing, {}, 5, true, 0, 6, 0},
      {"no rank step after level 10", 10, false, nothing, {6}, 1, false, 0, 1, 0},
      {"SizeLevel 0 has no rank steps",
       9,
       false,
       [](TGameSession&, TAwards&) { GameValues().SizeLevel = 0; },
       {6},
       1,
       false,
       0,
       1,
       0},
      {"top rank earns medal 10", 9, false, nothing, {}, 19, true, 10, 19, 0},
      {"medal 10 held gives an extra life", 9, false, nothing, {10}, 19, true, 0, 19, 1},
      {"five levels without loss",
       2,
       false,
       [](TGameSession& s, TAwards&) { s.LevelsWithoutLoss = 5; },
       {},
       1,
       true,
       2,
       1,
       0},
      {"medal 2 comes before medal 4",
       2,
       false,
       [](TGameSession& s, TAwards&) {
         // Both conditions are met at once, five levels without loss and ten kills. Only medal 2
         // may appear, which fixes the order in which the conditions are tried.
         s.LevelsWithoutLoss = 5;
         s.BallKills = 10;
       },
       {},
       1,
       true,
       2,
       1,
       0},
      {"ten kills of both kinds",
       2,
       false,
       [](TGameSession& s, TAwards&) {
         // Neither count reaches ten alone; only the sum 4 + 6 = 10 does, so the row fails if the
         // two kinds are judged separately.
         s.BallKills = 4;
         s.OtherKills = 6;
       },
       {},
       1,
       true,
       4,
       1,
       0},
      {"five hunts are not more than SKB",
       2,
       false,
       [](TGameSession& s, TAwards&) { s.FamousHunter = 5; },
       {},
       1,
       false,
       0,
       1,
       0},
      {"six hunts", 2, false, [](TGameSession& s, TAwards&) { s.FamousHunter = 6; }, {}, 1, true, 7, 1, 0},
      {"ten extra lives",
       2,
       false,
       [](TGameSession&, TAwards&) { GameValues().ExtraLivesEarned = 10; },
       {},
       1,
       true,
       5,
       1,
       0},
      {"one to five bat hits",
       2,
       false,
       [](TGameSession&, TAwards&) { BatState().BounceCount = 5; },
       {},
       1,
       true,
       8,
       1,
       0},
      {"six bat hits are too many",
       2,
       false,
       [](TGameSession&, TAwards&) { BatState().BounceCount = 6; },
       {},
       1,
       false,
       0,
       1,
       0},
      {"no bat hit at all is no fortune", 2, false, nothing, {}, 1, false, 0, 1, 0},
      {"level 5 steps ahead", 5, false, nothing, {}, 1, true, 6, 1, 0},
      {"step ahead held lets the next medal through",
       5,
       false,
       [](TGameSession& s, TAwards&) { s.GildedCannonBalls = 5; },
       {6},
       1,
       true,
       3,
       1,
       0},
      {"step ahead held and nothing else", 5, false, nothing, {6}, 1, false, 0, 1, 0},
      {"five gilded shots",
       2,
       false,
       [](TGameSession& s, TAwards&) { s.GildedCannonBalls = 5; },
       {},
       1,
       true,
       3,
       1,
       0},
      {"clean sheet", 2, false, [](TGameSession& s, TAwards&) { s.CleanSheet = true; }, {}, 1, true, 9, 1, 0},
  };
  for (const Case& c : cases) {
    // Adds the rule's text to a failure message, since every row fails on the same source lines.
    SCOPED_TRACE(c.rule);
    // A fresh state for every case.
    session->LevelsWithoutLoss = 0;
    // The rows share one session, so a counter left over from an earlier row could earn a medal in
    // a later one.
    session->BallKills = session->OtherKills = session->FamousHunter = session->GildedCannonBalls = 0;
    session->CleanSheet = false;
    BatState().BounceCount = 0;
    GameValues().ExtraLivesEarned = 0;
    // One row sets SizeLevel to 0. Without this line the later rows would run without rank steps,
    // and "top rank earns medal 10" would fail.
    GameValues().SizeLevel = 10;
    awards->ScoreAtLevelStart = 0;
    SetFieldValue(GameFields().ScoreField, 0);
    // Setting a value in this field adds a member to the set and does not replace it, so medals
    // from the previous row have to be cleared before the held ones are added.
    ClearField(GameFields().MedalsField);
    for (int32_t m : c.held) SetFieldValue(GameFields().MedalsField, m);
    SetFieldValue(GameFields().RankField, c.rank);
    SetFieldValue(GameFields().LivesField, 3);
    // Comes after the reset so that the row's own values win, and before the snapshot so that the
    // snapshot shows the state AwardCheck really starts from.
    c.prepare(*session, *awards);
    const std::bitset<256> before = Medals();

    EXPECT_EQ(awards->AwardCheck(c.level, c.final), c.awarded);
    std::bitset<256> expected = before;
    // Zero means no medal, so bit 0 must not be set for it.
    if (c.medalGiven != 0) expected.set(static_cast<size_t>(c.medalGiven));
    EXPECT_EQ(Medals(), expected);
    EXPECT_EQ(Field(GameFields().RankField), c.rankAfter);
    EXPECT_EQ(Field(GameFields().LivesField), 3 + c.extraLives);
  }
}

// Follows the counters over three checks on one session. In the first, only medal 7's condition is
// met: 5 kills are below ten, 4 gilded shots below five, and 9 bat hits lie outside one to five.
TEST_F(Awards, CheckClearsThePerLevelCountersAndCountsLevelsWithoutLoss) {
  session->LevelsWithoutLoss = 1;
  session->BallKills = 3;
  session->OtherKills = 2;
  session->GildedCannonBalls = 4;
  session->FamousHunter = 6;  // medal 7, which clears its own counter
  BatState().BounceCount = 9;
  // The score at the check becomes the starting point for the next level's gain, hence the 500
  // expected in ScoreAtLevelStart.
  SetFieldValue(GameFields().ScoreField, 500);
  awards->AwardCheck(2, false);
  EXPECT_EQ(session->LevelsWithoutLoss, 2);
  // One sum covers four counters, which go back to zero although none of them earned its medal.
  EXPECT_EQ(session->BallKills + session->OtherKills + session->GildedCannonBalls + BatState().BounceCount,
            0);
  EXPECT_EQ(session->FamousHunter, 0);
  EXPECT_EQ(awards->ScoreAtLevelStart, 500);
  // Medal 2 and medal 5 clear theirs whether held or not.
  session->LevelsWithoutLoss = 5;
  SetFieldValue(GameFields().MedalsField, 2);
  awards->AwardCheck(3, false);
  EXPECT_EQ(session->LevelsWithoutLoss, 1);  // cleared by the medal, then this level counted
  // By now LevelsWithoutLoss is 1 and the score has not moved since the last check, so nothing
  // else comes before medal 5. The 12 also shows that more than ten extra lives count, not just
  // exactly ten.
  GameValues().ExtraLivesEarned = 12;
  awards->AwardCheck(3, false);
  EXPECT_EQ(GameValues().ExtraLivesEarned, 0);
}

// Traces the text of a box: medal 1 looks up Medal_1_409, "Score Stealer", which fills the %s of
// Message_7_409 to give "Medal: Score Stealer". Ranks do the same with message 8. The picture
// names differ from the shown names in case and underscore, so they are compared exactly.
TEST_F(Awards, MessagesNameTheAwardWithItsPictureAndMusic) {
  awards->ShowMedal(1);
  awards->ShowRank(2);
  awards->ShowMedal(2);   // no name in the texts: nothing shown
  awards->ShowMedal(11);  // out of range
  // Rank 0 has no text in the fixture's table either, and no box is expected for it.
  awards->ShowRank(0);
  const std::vector<std::string> expected = {"Score_stealer|Medal: Score Stealer|Message_7.mid",
                                             "corporal|Rank: Corporal|Message_8.mid"};
  EXPECT_EQ(shown, expected);
  // The extra life for a held medal is message 27.
  SetFieldValue(GameFields().MedalsField, 3);
  // Five gilded shots meet the condition of medal 3, which was just marked as held, so the check
  // ends in ShowExtraLife instead of ShowAward. Only the last entry is compared because the two
  // boxes from above are still in the list.
  session->GildedCannonBalls = 5;
  awards->AwardCheck(2, false);
  EXPECT_EQ(shown.back(), "extra life");
}

// Without the restart, the next check would count the four levels up to five, and the one after it
// would give medal 2 in spite of the lost life.
TEST_F(Awards, LostLifeRestartsTheLevelsWithoutLoss) {
  session->LevelsWithoutLoss = 4;
  session->LoseLife(true);
  EXPECT_EQ(session->LevelsWithoutLoss, 0);
}

// The callbacks write to one journal in the order they are called, so a single comparison checks
// which calls were made and in what sequence: first the question whether the list takes the score,
// then the entry, then the page.
TEST(TopList, HandOverNeedsTheMinimumScoreAndShowsThePageOncePerRun) {
  std::vector<std::string> journal;
  TTopListCalls calls;
  // Captured by reference, so changing it later changes the answer without setting up the callback
  // again.
  bool localTakes = true;
  calls.IsLocalTopListScore = [&](int32_t score) {
    journal.push_back("asked " + std::to_string(score));
    return localTakes;
  };
  calls.AddLocalPlayer = [&](const TopListResult& r) {
    journal.push_back("added " + r.name + " " + r.score);
  };
  calls.ShowLocalTopList = [&] { journal.push_back("page"); };
  const auto text = [](const std::string&) { return std::string(); };
  // Lives outside submit so that it carries over from call to call. The first accepted result
  // shows the page; the later 5000 is added without showing it again.
  bool shown = false;
  TGameRecord record;
  record.PlayerName = "Ann";
  // Uses calls by reference, so the SendGlobalScore callback assigned further down takes effect in
  // the same helper.
  const auto submit = [&](int32_t score) {
    record.Score = score;
    return SubmitResult(record, 200, calls, text, shown);
  };
  // The minimum of 200 is inclusive. A score of 199 is turned away before the list is even asked,
  // which is why the journal starts with "asked 200".
  EXPECT_FALSE(submit(199));
  EXPECT_TRUE(submit(200));
  EXPECT_TRUE(submit(5000));
  EXPECT_EQ(journal,
            (std::vector<std::string>{"asked 200", "added Ann 200", "page", "asked 5000", "added Ann 5000"}));

  // A score the local list does not take is not added; the global list, when the player allows
  // it, is told of every game that reaches the minimum.
  journal.clear();
  localTakes = false;
  calls.SendGlobalScore = [&](const TopListResult& r) { journal.push_back("global " + r.score); };
  // The return value follows the local list: it is false here although the global list was told.
  // The global call comes first and does not wait for the local answer. The 150 leaves no trace in
  // either list.
  EXPECT_FALSE(submit(100000));
  EXPECT_FALSE(submit(150));
  EXPECT_EQ(journal, (std::vector<std::string>{"global 100000", "asked 100000"}));
}

// Checks that numbers in the record are turned into names by keys that carry no language suffix,
// unlike the keys in the fixture above.
TEST(TopList, ResultCarriesTheLanguageIndependentNames) {
  TGameRecord record;
  record.PlayerName = "Ann";
  record.SubjectTitle = "Testfield";
  record.Score = 1234;
  record.Difficulty = 2;
  record.Rank = 3;
  record.MedalList[0] = 1;
  record.MedalList[1] = 3;
  const auto text = [](const std::string& key) {
    if (key == "Name_Difficulty_2") return std::string("Normal");
    if (key == "Name_Rank_3") return std::string("Second sergeant");
    // Strips the prefix, so medal 3 comes back as "3" and the joined list reads "1,3". A key
    // shorter than the prefix would make substr throw and fail the test.
    return key.substr(std::string("Name_Medals_").size());
  };
  const TopListResult r = TopListResultOf(record, text);
  EXPECT_EQ(r.name, "Ann");
  EXPECT_EQ(r.subject, "Testfield");
  EXPECT_EQ(r.score, "1234");
  EXPECT_EQ(r.difficulty, "Normal");
  EXPECT_EQ(r.rank, "Second sergeant");
  EXPECT_EQ(r.medals, "1,3");
}

}  // namespace
