// The 140-byte game record: its layout, its texts, and the copy between it and the data fields.
#include "app/game_record.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/data_fields.h"
#include "engine/world.h"

namespace {

// Copies the four bytes out with memcpy because the array holds only bytes; reading them through
// an int32_t pointer would break the aliasing rules. The caller must keep offset + 4 within kSize.
int32_t At(const std::array<uint8_t, TGameRecord::kSize>& bytes, size_t offset) {
  int32_t v;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// Distinct values sit in neighbouring fields, so a shifted offset shows up as a wrong number. Each
// text takes 21 bytes, 20 characters and a terminator: 1 + 21 = 22, 22 + 21 = 43, 43 + 21 = 64.
TEST(GameRecord, PacksEveryFieldAtItsOffset) {
  TGameRecord r;
  r.Alive = true;
  r.PlayerName = "Ann";
  r.SubjectFile = "Testfield.ig";
  r.SubjectTitle = "Testfield";
  r.LevelNumber = 3;
  r.Lives = 2;
  r.Score = 1234;
  r.Difficulty = 2;
  r.SpeedFactor = 1.25;
  r.Rank = 7;
  r.MedalList[0] = 4;
  r.PrizeList[0] = 0;
  r.PrizeList[1] = 10;
  const auto bytes = r.Pack();
  EXPECT_EQ(bytes[0], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 1), "Ann");
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 22), "Testfield.ig");
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 43), "Testfield");
  EXPECT_EQ(At(bytes, 64), 3);
  EXPECT_EQ(At(bytes, 68), 2);
  EXPECT_EQ(At(bytes, 72), 1234);
  EXPECT_EQ(At(bytes, 76), 2);
  double speed;
  std::memcpy(&speed, bytes.data() + 80, 8);
  EXPECT_EQ(speed, 1.25);
  EXPECT_EQ(At(bytes, 88), 7);
  EXPECT_EQ(bytes[92], 4);
  // 30 fills the unused list entries. Zero cannot do that, since 0 is a valid marker, as
  // PrizeList[0] shows below.
  EXPECT_EQ(bytes[93], 30);
  EXPECT_EQ(bytes[113], 0);
  EXPECT_EQ(bytes[114], 10);
  EXPECT_EQ(bytes[115], 30);
  EXPECT_EQ(bytes[134], 0);
  EXPECT_EQ(At(bytes, 136), 0) << "the chosen subject entry is never stored";

  const TGameRecord back = TGameRecord::Unpack(bytes);
  // Packing again compares every stored byte, including list entries and gaps that the field
  // checks below leave out.
  EXPECT_EQ(back.Pack(), bytes);
  EXPECT_EQ(back.PlayerName, "Ann");
  EXPECT_EQ(back.SpeedFactor, 1.25);
}

TEST(GameRecord, LongTextsAreCutAndUnterminatedOnesEndAfterTwentyBytes) {
  TGameRecord r;
  r.PlayerName = std::string(30, 'x');
  const auto bytes = r.Pack();
  EXPECT_EQ(bytes[21], 0) << "the 21st byte stays the terminator";
  EXPECT_EQ(TGameRecord::Unpack(bytes).PlayerName, std::string(20, 'x'));

  auto raw = bytes;
  // Covers bytes 1 to 21, the whole name slot. Reading has to stop by count here, or it would run
  // on into the subject file at byte 22.
  std::memset(raw.data() + 1, 'y', 21);  // no terminator at all
  EXPECT_EQ(TGameRecord::Unpack(raw).PlayerName, std::string(20, 'y'));
}

TEST(GameRecord, CaptureAndRestoreGoThroughTheDataFields) {
  const TGPWorld world;  // fresh field slots, with no kernel needed
  TGameRecord record;
  TGPData data;
  TGameFields& f = GameFields();
  data.AddField(nullptr, ftInteger, f.ScoreField);
  data.AddField(nullptr, ftInteger, f.LevelField);
  data.AddField(nullptr, ftInteger, f.LivesField);
  data.AddField(nullptr, ftInteger, f.DifficultyField);
  data.AddField(nullptr, ftInteger, f.RankField);
  data.AddField(nullptr, ftArray, f.PrizesField);
  data.AddField(nullptr, ftArray, f.MedalsField);
  SetFieldValue(f.ScoreField, 500);
  SetFieldValue(f.LevelField, 2);
  SetFieldValue(f.LivesField, 0);
  SetFieldValue(f.DifficultyField, 3);
  SetFieldValue(f.RankField, 5);
  // Setting an array field adds a member instead of replacing the value. The captured list is
  // ascending and without repeats: 6, 1, 6, 40 becomes 1, 6 and then 30 for unused.
  for (int32_t m : {6, 1, 6, 40}) SetFieldValue(f.PrizesField, m);  // 40 is no marker
  SetFieldValue(f.MedalsField, 9);

  CaptureGameState(record);
  const TGameRecord& r = record;
  EXPECT_EQ(r.Score, 500);
  EXPECT_EQ(r.LevelNumber, 3) << "the level being played, plus 1";
  EXPECT_EQ(r.Lives, 0);
  EXPECT_FALSE(r.Alive);
  EXPECT_EQ(r.Difficulty, 3u);
  EXPECT_EQ(r.Rank, 5);
  EXPECT_EQ(r.PrizeList[0], 1);
  EXPECT_EQ(r.PrizeList[1], 6);
  EXPECT_EQ(r.PrizeList[2], 30);
  EXPECT_EQ(r.MedalList[0], 9);

  record.Score = 77;
  record.PrizeList = TGameRecord::UnusedList();
  record.PrizeList[0] = 4;
  record.PrizeList[1] = 4;
  // Restoring replaces the set and does not merge into it: marker 6 from the capture is gone
  // afterwards.
  RestoreGameState(record);
  EXPECT_EQ(std::get<int32_t>(GetFieldValue(f.ScoreField)), 77);
  EXPECT_EQ(GetFieldCount(f.PrizesField), 1) << "a marker listed twice is added once";
  std::bitset<256> members;
  GetFieldMembers(f.PrizesField, members);
  EXPECT_TRUE(members.test(4));
  EXPECT_FALSE(members.test(6));
  data.Clear();
  // GameFields() hands out shared state, so the slots are reset once their data is cleared; later
  // tests would otherwise start with fields left over from this one.
  f = TGameFields{};
}

}  // namespace
