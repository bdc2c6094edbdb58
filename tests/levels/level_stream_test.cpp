/*
 * Level files are built in memory as a TLevelFile, turned into bytes by WriteLevelStream and read
 * back through TLevelStream. Most tests change either the model before writing or the bytes before
 * reading, then check how the reader reacts. Two kinds of refusal are kept apart: a foreign
 * signature or version sets Status to -1, while damaged or incomplete contents raise an exception.
 * Game data is read on construction, but a level record is only read by LoadLevel, so a bad record
 * surfaces there.
 */
#include "levels/level_stream.h"

#include <gtest/gtest.h>

#include "data/errors.h"
#include "data/resource_archive.h"

namespace {

// Only class and position vary. The weapon string holds a carriage return and line feed, so
// comparing a brick after a round trip also shows that line breaks inside strings survive.
TGPGObj_1 Brick(int32_t classId, int32_t x, int32_t y) {
  TGPGObj_1 o;
  o.ClassID = classId;
  o.X = x;
  o.Y = y;
  o.MaxSpeedUp = 1.25;
  o.IDWeapon = "8\r\n12";
  o.Toughness = 3;
  o.Active = 0;
  o.MinSpeed = 7;
  return o;
}

// The baseline that the tests alter: two levels with keys 100 and 101. Names are numbered from 1
// while LoadLevel counts from 0, so LoadLevel(1) yields "Level 2".
TLevelFile SampleFile() {
  TLevelFile f;
  f.Game.PictureSetName = "subject.pix";
  f.Game.PanelScripts = 1;
  f.Game.ViewLeft = 10;
  f.Game.ViewTop = 20;
  f.Game.FieldWidth = 640;
  f.Game.FieldHeight = 576;
  // The panels are built from the inside out because each braced child list copies its elements; a
  // later change to deepest would not reach middle.
  THierarchyOfInterface deepest{3, {}, "c", {}};
  THierarchyOfInterface middle{2, {}, "b", {deepest}};
  f.Game.Panels = {{1, {}, "a", {middle}}, {4, {}, "", {}}};
  f.Game.ExtraStrings = {"x", "y"};
  for (int i = 0; i < 2; ++i) {
    TLevelFile::Level level;
    level.Key = 100 + i;
    // The value is wider than a byte on purpose: the second level gets 0x1235, and the round trip
    // test expects just 0x35 back.
    level.Attribute = 0x1234 + i;
    auto& r = level.Record;
    r.DifficultyPairs[2] = {5, 6};
    r.PercentA = 50;
    r.PerDifficulty = 3;
    // Nations 0 and 3 get objects and the ids between them do not. After reading, the list has two
    // entries and the one at index 1 has Id 3, so a list index must not be taken for a nation id.
    r.Nations.GetNation(0).Objects = {Brick(12, 0, 0), Brick(13, 64, 0)};
    r.Nations.GetNation(3).Objects = {Brick(1, 300, 490)};
    r.LevelName = "Level " + std::to_string(i + 1);
    r.MusicName = "song.mid";
    r.Elements = {{2, 0}, {7, 9}};
    r.BaseCount = 6;
    r.BatY = 480;
    r.GaugeMaximum = 99;
    f.Levels.push_back(level);
  }
  return f;
}

TMemoryStream StreamOf(const std::vector<uint8_t>& bytes) { return TMemoryStream(bytes); }

// Overwrites four bytes, lowest first: 1 << 30 is stored as 00 00 00 40. The cast to unsigned
// keeps the shift free of sign bits, and the caller must make sure that at + 3 is still inside the
// vector.
void PatchI32(std::vector<uint8_t>& bytes, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

}  // namespace

TEST(LevelStream, WrittenStreamReadsBackWithAllFields) {
  TLevelFile original = SampleFile();
  auto stream = StreamOf(WriteLevelStream(original, 0));
  TStreamHeader header = MakeStreamHeader();
  TLevelStream levels("s.lvl", stream, header);
  // A fatal check, since the level loads below would raise an index error on a refused stream and
  // hide the real cause.
  ASSERT_EQ(levels.Status, 0);
  EXPECT_EQ(levels.Version, 11);
  EXPECT_EQ(HeaderVersion(header), 11);
  EXPECT_EQ(levels.Game.PictureSetName, "subject.pix");
  EXPECT_EQ(levels.Game.FieldHeight, 576);
  EXPECT_EQ(levels.Game.ExtraStrings, (std::vector<std::string>{"x", "y"}));
  ASSERT_EQ(levels.LevelCount(), 2);
  auto level = levels.LoadLevel(1);
  EXPECT_EQ(level->LevelName, "Level 2");
  EXPECT_EQ(level->Attribute, 0x35);  // low byte of 0x1235
  EXPECT_EQ(level->DifficultyPairs[2][1], 6);
  EXPECT_EQ(level->BatY, 480);
  EXPECT_EQ(level->GaugeMaximum, 99);
  ASSERT_EQ(level->Elements.size(), 2u);
  EXPECT_EQ(level->Elements[1].B, 9);
  ASSERT_EQ(level->Nations.Nations.size(), 2u);
  EXPECT_EQ(level->Nations.Nations[0].Objects[1], original.Levels[1].Record.Nations.Nations[0].Objects[1]);
  EXPECT_EQ(level->Nations.Nations[1].Id, 3);
  // The stream sizes the records declare are the bytes they take.
  ByteWriter out;
  // TruncatedStreamsAndBadOffsetsRaiseReadErrors subtracts StreamSize from the file length to find
  // the level table, so it depends on this equality too.
  level->WriteTo(out);
  EXPECT_EQ(static_cast<int32_t>(out.Size()), level->StreamSize());
}

TEST(LevelStream, PanelsNestedThreeDeepAreReadWithAllChildren) {
  auto stream = StreamOf(WriteLevelStream(SampleFile(), 0));
  TStreamHeader header = MakeStreamHeader();
  TLevelStream levels("s.lvl", stream, header);
  ASSERT_EQ(levels.Game.Panels.size(), 2u);
  // The chain of class ids is 1, 2, 3. Panel 4 is stored after that whole tree, so it only reads
  // correctly when the nested children consumed exactly their own bytes.
  const auto& top = levels.Game.Panels[0];
  ASSERT_EQ(top.Children.size(), 1u);
  ASSERT_EQ(top.Children[0].Children.size(), 1u);
  EXPECT_EQ(top.Children[0].Children[0].ClassID, 3);
  EXPECT_EQ(top.Children[0].Children[0].Text, "c");
  EXPECT_EQ(levels.Game.Panels[1].ClassID, 4);
}

TEST(LevelStream, OffsetsCountFromTheStartOfTheHoldingFile) {
  // The filler stands for other contents of a holding file. The same 100 is passed to
  // WriteLevelStream, so the stored offsets already include it.
  std::vector<uint8_t> bytes(100, 0xEE);
  auto stream_bytes = WriteLevelStream(SampleFile(), 100);
  bytes.insert(bytes.end(), stream_bytes.begin(), stream_bytes.end());
  auto stream = StreamOf(bytes);
  // Reading starts at the current position, whereas level offsets are absolute; without this seek
  // the header would be taken from the filler.
  stream.Seek(100);
  TStreamHeader header = MakeStreamHeader();
  TLevelStream levels("archive.ig", stream, header);
  EXPECT_EQ(levels.LoadLevel(0)->LevelName, "Level 1");
}

TEST(LevelStream, OnlyVersionElevenIsAccepted) {
  // The direct neighbours 10 and 12 show that the check is for equality and not for a minimum or
  // maximum.
  for (int32_t version : {10, 12, 1, 0}) {
    TLevelFile f = SampleFile();
    f.Header = MakeStreamHeader(version);
    auto stream = StreamOf(WriteLevelStream(f, 0));
    TStreamHeader header = MakeStreamHeader();
    TLevelStream levels("s.lvl", stream, header);
    EXPECT_EQ(levels.Status, -1) << version;
    EXPECT_EQ(levels.LevelCount(), 0);
  }
}

TEST(LevelStream, WrongSignatureIsRefused) {
  auto bytes = WriteLevelStream(SampleFile(), 0);
  // Damages one signature byte and leaves the version intact, so the refusal can only come from
  // the signature.
  bytes[1] = 'X';
  auto stream = StreamOf(bytes);
  TStreamHeader header = MakeStreamHeader();
  EXPECT_EQ(TLevelStream("s.lvl", stream, header).Status, -1);
}

TEST(LevelStream, RepeatedKeyReplacesItsEntryInPlace) {
  TLevelFile f = SampleFile();
  f.Levels.push_back(f.Levels[0]);
  // With the keys 5, 7, 5 the third entry takes over slot 0 and nothing is appended: the count is
  // 2, slot 0 loads "third" and slot 1 still loads "second".
  f.Levels[0].Key = 5;
  f.Levels[1].Key = 7;
  f.Levels[2].Key = 5;
  f.Levels[0].Record.LevelName = "first";
  f.Levels[1].Record.LevelName = "second";
  f.Levels[2].Record.LevelName = "third";
  auto stream = StreamOf(WriteLevelStream(f, 0));
  TStreamHeader header = MakeStreamHeader();
  TLevelStream levels("s.lvl", stream, header);
  ASSERT_EQ(levels.LevelCount(), 2);
  EXPECT_EQ(levels.LoadLevel(0)->LevelName, "third");
  EXPECT_EQ(levels.LoadLevel(1)->LevelName, "second");
}

TEST(LevelStream, EmptyPictureSetNameRaisesNamingTheFile) {
  TLevelFile f = SampleFile();
  f.Game.PictureSetName.clear();
  auto stream = StreamOf(WriteLevelStream(f, 0));
  TStreamHeader header = MakeStreamHeader();
  try {
    TLevelStream levels("mission.lvl", stream, header);
    // Reached only when the constructor does not raise. An exception of another type passes the
    // handler and fails the test as well.
    FAIL() << "no error";
  } catch (const EFLReadTextures& e) {
    EXPECT_STREQ(e.what(), "Ошибка заголовка файла mission.lvl.");
  }
}

TEST(LevelStream, LevelNumberOutsideTheTableRaisesListIndexError) {
  auto stream = StreamOf(WriteLevelStream(SampleFile(), 0));
  TStreamHeader header = MakeStreamHeader();
  TLevelStream levels("s.lvl", stream, header);
  // Two levels occupy 0 and 1, so 2 is the first number past the end and -1 the first below the
  // start.
  for (int32_t n : {2, -1}) {
    try {
      levels.LoadLevel(n);
      FAIL() << n;
    } catch (const EListError& e) {
      EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(n) + ")");
    }
  }
}

TEST(LevelStream, NoExtraStringsMeansTheIdentificationFollowsAtOnce) {
  TLevelFile f = SampleFile();
  f.Game.ExtraStrings.clear();
  f.Identification.Text1 = "ident";
  auto stream = StreamOf(WriteLevelStream(f, 0));
  TStreamHeader header = MakeStreamHeader();
  TLevelStream levels("s.lvl", stream, header);
  // Had the reader expected anything in place of the missing strings, this text and the level
  // table after it would be read from the wrong position.
  EXPECT_EQ(levels.Identification.Text1, "ident");
  EXPECT_EQ(levels.LevelCount(), 2);
}

TEST(LevelStream, TruncatedStreamsAndBadOffsetsRaiseReadErrors) {
  auto bytes = WriteLevelStream(SampleFile(), 0);
  // Cut inside the game record.
  auto cut = StreamOf(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 160));
  TStreamHeader header = MakeStreamHeader();
  EXPECT_THROW(TLevelStream("s.lvl", cut, header), EReadError);
  // A table offset beyond the file.
  TLevelFile f = SampleFile();
  auto good = WriteLevelStream(f, 0);
  auto stream = StreamOf(good);
  TLevelStream levels("s.lvl", stream, header);
  // The level records end the file, so taking both sizes from the total gives the end of the
  // table.
  size_t tableEnd =
      good.size() - static_cast<size_t>(f.Levels[0].Record.StreamSize() + f.Levels[1].Record.StreamSize());
  auto bad = good;
  // Two entries of 16 bytes make up the table: minus 32 reaches the first entry, plus 8 its offset
  // field. The new offset, 1073741824, lies far past the end.
  PatchI32(bad, tableEnd - 32 + 8, 1 << 30);
  auto badStream = StreamOf(bad);
  TLevelStream badLevels("s.lvl", badStream, header);
  EXPECT_THROW(badLevels.LoadLevel(0), EReadError);
  // Entry 1 was not patched and must still load, even after the failed read of entry 0 on the same
  // stream.
  EXPECT_NO_THROW(badLevels.LoadLevel(1));
}

TEST(LevelStream, PlainFileIsReopenedAfterRelease) {
  std::string path = std::string(TZB_TEST_TMP) + "/plain.lvl";
  WriteWholeFile(path, WriteLevelStream(SampleFile(), 0));
  TStreamHeader header = MakeStreamHeader();
  TLevelStream levels(path, header);
  ASSERT_EQ(levels.Status, 0);
  // From here on the object has only its path to go by, so the load below has to open the file
  // again.
  levels.ReleaseStream();
  EXPECT_EQ(levels.LoadLevel(1)->LevelName, "Level 2");
}
