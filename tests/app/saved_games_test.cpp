// Saving a running game into a slot and loading it back, on the shipped saved-games archive.
#include "app/saved_games.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <bitset>
#include <filesystem>
#include <fstream>

#include "data/archive_update.h"
#include "data/resource_archive.h"
#include "platform/sys/paths.h"
#include "session_world.h"

namespace fs = std::filesystem;

namespace {

// Points TEZBROLIN_DATA at a folder named after the process id, so test processes running side by
// side do not share a saves archive. The base constructor has already built the session by then,
// so the path must be looked up afterwards, which Archive() does on each call.
class SavedGames : public SessionWorld {
 protected:
  SavedGames() {
    data_ = fs::path(TZB_TEST_TMP) / ("saved_games_" + std::to_string(::getpid()));
    fs::remove_all(data_);
    ::setenv("TEZBROLIN_DATA", data_.c_str(), 1);
  }
  ~SavedGames() override {
    ::unsetenv("TEZBROLIN_DATA");
    fs::remove_all(data_);
  }

  std::string Archive() const { return SavesArchivePath(session->ResourceFolder); }

  std::bitset<256> Members(TGPField* field) const {
    std::bitset<256> m;
    GetFieldMembers(field, m);
    return m;
  }

  // Overwrites a slot's record with raw bytes, as damage on the disk would.
  void WriteRawRecord(int32_t slot, const std::array<uint8_t, TGameRecord::kSize>& bytes) {
    // A failed assertion here returns from this helper only, and the calling test goes on. The
    // write replaces the Save_User record alone; the slot's picture under Save_BMP stays as
    // SaveGame wrote it.
    ASSERT_TRUE(UpdateArchiveFile(Archive(), [&](TGPResource& a) {
      return a.WriteRecord("Save_User", "Save_" + std::to_string(slot), bytes.data(), bytes.size());
    }));
  }

  // A game of Testfield at difficulty 2 on its second level with a score, medals, prizes and a rank.
  void PlaySomething() {
    // Levels count from 0 here but from 1 in a saved record: level 1 is stored as LevelNumber 2
    // and comes back in LevelField as 1.
    NewGame(2, 1);
    const TGameFields& f = GameFields();
    SetFieldValue(f.ScoreField, 4321);
    SetFieldValue(f.LivesField, 5);
    SetFieldValue(f.RankField, 4);
    // Medals are a set, so the second call adds 9 beside 3 instead of replacing it; two members
    // are expected after loading.
    SetFieldValue(f.MedalsField, 3);
    SetFieldValue(f.MedalsField, 9);
    SetFieldValue(f.PrizesField, 2);
    Ticks(5);
  }

  fs::path data_;
};

TEST_F(SavedGames, ShippedArchiveHasSixEmptySlotsAndIsCopiedToTheUserFolder) {
  const std::string path = Archive();
  EXPECT_EQ(fs::path(path).parent_path(), data_);
  for (const TSaveSlot& slot : ReadSaveSlots(path)) EXPECT_FALSE(slot.Used) << slot.Number;
  EXPECT_EQ(ReadSaveSlots(path).size(), 6u);
}

TEST_F(SavedGames, SaveThenLoadRestoresTheGameAndThePreview) {
  PlaySomething();
  ASSERT_TRUE(SaveGame(*session, 3));
  const TGameRecord saved = session->Record;
  const TSaveSlot slot = ReadSaveSlot(Archive(), 3);
  ASSERT_TRUE(slot.Used);
  EXPECT_EQ(slot.Record.Pack(), saved.Pack());
  EXPECT_EQ(slot.Record.LevelNumber, 2);
  EXPECT_EQ(slot.Record.Score, 4321);
  ASSERT_EQ(slot.Preview.Width, kPreviewWidth);
  ASSERT_EQ(slot.Preview.Height, kPreviewHeight);
  // The preview shows the play-field, not a blank picture.
  size_t distinct = 0;
  // One bit for each possible 16-bit pixel value, so a colour counts once however often it occurs.
  // A plain picture would give 1.
  std::bitset<65536> seen;
  for (uint16_t p : slot.Preview.Pixels)
    if (!seen.test(p)) seen.set(p), ++distinct;
  EXPECT_GT(distinct, 8u);
  // The file written for screens that show pictures from files is the same picture.
  const std::string file = WritePreviewFile(slot);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(fs::path(file).filename(), "Save_3_Testfield.BMP");
  EXPECT_EQ(DecodeBitmap(ReadWholeFile(file)).Pixels, slot.Preview.Pixels);

  // Another game goes on meanwhile; loading throws it away.
  NewGame(1, 0);
  // Difficulty 1, level 0 and score 7 all differ from the saved 2, 1 and 4321, so a value the load
  // failed to restore would show in the checks below.
  SetFieldValue(GameFields().ScoreField, 7);
  ASSERT_EQ(LoadGame(*session, 3).Result, TLoadResult::Loaded);
  const TGameFields& f = GameFields();
  EXPECT_EQ(Field(f.LevelField), 1);
  EXPECT_EQ(Field(f.ScoreField), 4321);
  EXPECT_EQ(Field(f.LivesField), 5);
  EXPECT_EQ(Field(f.RankField), 4);
  EXPECT_EQ(Field(f.DifficultyField), 2);
  EXPECT_TRUE(Members(f.MedalsField).test(3) && Members(f.MedalsField).test(9));
  EXPECT_EQ(Members(f.MedalsField).count(), 2u);
  EXPECT_TRUE(Members(f.PrizesField).test(2));
  EXPECT_EQ(GameValues().TargetSpeedCap, 12);
  EXPECT_EQ(GameValues().BatSpeedCap, 30);
  EXPECT_EQ(kernel->Condition, ck_Play);
  ASSERT_NE(kernel->Player, nullptr);
  CaptureGameState(session->Record);
  // Comparing the packed bytes also covers record fields that have no check of their own above.
  EXPECT_EQ(session->Record.Pack(), saved.Pack());
  // The other slots stay empty.
  for (int32_t n : {1, 2, 4, 5, 6}) EXPECT_FALSE(ReadSaveSlot(Archive(), n).Used) << n;
}

TEST_F(SavedGames, DamagedSlotsShowEmptyAndAreNeverLoaded) {
  PlaySomething();
  ASSERT_TRUE(SaveGame(*session, 2));
  const TGameRecord good = session->Record;
  struct Case {
    const char* what;
    void (*damage)(TGameRecord&);
  };
  const Case cases[] = {
      {"saved after the last life", [](TGameRecord& r) { r.Alive = false; }},
      {"no level", [](TGameRecord& r) { r.LevelNumber = 0; }},
      {"no lives", [](TGameRecord& r) { r.Lives = 0; }},
      {"negative score", [](TGameRecord& r) { r.Score = -5; }},
      {"unknown difficulty", [](TGameRecord& r) { r.Difficulty = 9; }},
      {"rank past the top", [](TGameRecord& r) { r.Rank = 20; }},
      {"unknown medal", [](TGameRecord& r) { r.MedalList[0] = 200; }},
      {"subject outside the resource folder", [](TGameRecord& r) { r.SubjectFile = "../x.ig"; }},
      {"no subject", [](TGameRecord& r) { r.SubjectFile.clear(); }},
  };
  for (const Case& c : cases) {
    // Each case starts from the good record again, so only one fault is in the slot at a time.
    TGameRecord bad = good;
    c.damage(bad);
    WriteRawRecord(2, bad.Pack());
    EXPECT_FALSE(ReadSaveSlot(Archive(), 2).Used) << c.what;
    // The slot holds 4321, or -5 in the negative case, so 99 surviving shows that the refused load
    // did not touch the score.
    SetFieldValue(GameFields().ScoreField, 99);
    EXPECT_EQ(LoadGame(*session, 2).Result, TLoadResult::EmptySlot) << c.what;
    EXPECT_EQ(Field(GameFields().ScoreField), 99) << c.what << ": the running game must stay";
  }

  // A picture that is no bitmap empties the slot too, however good its record.
  WriteRawRecord(2, good.Pack());
  // The slot counts as used again with the good record, so the refusal below can come only from
  // the picture.
  ASSERT_TRUE(ReadSaveSlot(Archive(), 2).Used);
  ASSERT_TRUE(UpdateArchiveFile(Archive(), [](TGPResource& a) {
    const std::array<uint8_t, 4> junk{'j', 'u', 'n', 'k'};
    return a.WriteRecord("Save_BMP", "Save_2", junk.data(), junk.size());
  }));
  EXPECT_FALSE(ReadSaveSlot(Archive(), 2).Used);
  EXPECT_EQ(LoadGame(*session, 2).Result, TLoadResult::EmptySlot);
}

TEST_F(SavedGames, MissingSubjectIsNamedAndTheRunningGameStays) {
  PlaySomething();
  CaptureGameState(session->Record);
  session->Record.SubjectFile = "Gone.ig";
  // WriteSaveSlot stores the record as given, with a real preview, so the slot reads as used and
  // only its subject name leads nowhere.
  ASSERT_TRUE(WriteSaveSlot(Archive(), 5, session->Record, CapturePlayFieldPreview(*kernel)));
  SetFieldValue(GameFields().ScoreField, 99);
  const TLoadResult result = LoadGame(*session, 5);
  EXPECT_EQ(result.Result, TLoadResult::SubjectMissing);
  EXPECT_EQ(result.SubjectFile, "Gone.ig");
  EXPECT_EQ(Field(GameFields().ScoreField), 99);
}

TEST_F(SavedGames, SlotNumbersComeFromTheLastCharacterOfAName) {
  // Only a last character from 1 to 6 names a slot; 0, 7 and x give 0, which is no slot number.
  const std::pair<const char*, int32_t> cases[] = {{"Im_Load_1", 1}, {"Im_Load_6", 6}, {"Im_Save_3", 3},
                                                   {"Im_Load_7", 0}, {"Im_Load_0", 0}, {"Im_Load_x", 0},
                                                   {"", 0}};
  for (const auto& [name, slot] : cases) EXPECT_EQ(SlotOfName(name), slot) << name;
}

TEST_F(SavedGames, NothingIsSavedWithoutAGameOrIntoAMissingSlot) {
  EXPECT_FALSE(SaveGame(*session, 1));  // no game yet
  PlaySomething();
  // 0 and 7 lie just outside the six slots. Loading from such a number reports EmptySlot rather
  // than a result of its own.
  EXPECT_FALSE(SaveGame(*session, 0));
  EXPECT_FALSE(SaveGame(*session, 7));
  EXPECT_EQ(LoadGame(*session, 7).Result, TLoadResult::EmptySlot);
  for (const TSaveSlot& slot : ReadSaveSlots(Archive())) EXPECT_FALSE(slot.Used);
}

TEST_F(SavedGames, UnreadableUserArchiveGivesWayToTheShippedOneOnSave) {
  PlaySomething();
  const std::string path = Archive();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "broken";
  for (const TSaveSlot& slot : ReadSaveSlots(path)) EXPECT_FALSE(slot.Used);
  // The broken file has no records to update, so the save must start from the shipped archive
  // again before it can fill slot 4.
  ASSERT_TRUE(SaveGame(*session, 4));
  EXPECT_TRUE(ReadSaveSlot(path, 4).Used);
}

TEST(SavedGamePreview, ShrinksByAveragingTheCoveredPixels) {
  platform::Surface surface(800, 600);
  surface.Fill(platform::Rgb565(0, 0, 0));
  // The left half white: the preview's left half white, its right half black, no grey seam.
  surface.FillRect(TRect{0, 0, 400, 600}, platform::Rgb565(255, 255, 255));
  // 800 x 600 shrinks to 160 x 120, so each preview pixel averages a 5 x 5 block. The white edge
  // at x = 400 falls exactly between columns 79 and 80 (400 / 5 = 80), which is why neither column
  // mixes the two colours.
  const TBitmapImage preview = ShrinkToPreview(surface);
  ASSERT_EQ(preview.Width, kPreviewWidth);
  EXPECT_EQ(preview.Pixel(0, 0), platform::Rgb565(255, 255, 255));
  EXPECT_EQ(preview.Pixel(79, 119), platform::Rgb565(255, 255, 255));
  EXPECT_EQ(preview.Pixel(80, 0), platform::Rgb565(0, 0, 0));
  // A 2 x 1 block of one white and one black pixel per preview pixel averages to grey.
  platform::Surface stripes(320, 120);
  for (int32_t x = 0; x < 320; x += 2) stripes.FillRect(TRect{x, 0, x + 1, 120}, 0xFFFF);
  const uint16_t grey = ShrinkToPreview(stripes).Pixel(10, 10);
  // White is 31 in the five red bits and 63 in the six green bits. Averaged with black that is
  // 15.5 and 31.5, which round up to 16 and 32.
  EXPECT_EQ(grey >> 11, 16);
  EXPECT_EQ((grey >> 5) & 63, 32);
}

}  // namespace
