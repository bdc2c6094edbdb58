/*
 * Exercises the archive reader and writer, from the name hash and directory lookup to file modes
 * and damaged input. Well-formed images come from TArchiveWriter; RawArchive lays out bytes by
 * hand where offsets, counts or duplicates must be chosen freely. FromBytes() opens either kind in
 * memory, and tests look at Status before reading: 0 is usable, 1 means the file ended during or
 * right after the directory, -1 means it was rejected, -2 that it could not be opened. Tests of
 * locking, special files and sizes work on real files under TempPath().
 */
#include "data/resource_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace {

// Raw archive images, for the shapes a writer would never produce.
struct RawArchive {
  ByteWriter out;
  // Writes four fields of 4 bytes, so whatever a test appends next, normally the section count,
  // lies at offset 16. In the signature literal the escape stops at \x03 because G is no hex
  // digit, which leaves exactly four bytes.
  explicit RawArchive(int32_t checksum_length = 0, int32_t checksum = 0) {
    out.I32(16);
    out.Bytes("\x03GPR", 4);
    out.I32(checksum_length);
    out.I32(checksum);
  }
  void Name(std::string_view name) { out.LongString(name); }
  // Takes 12 bytes plus the name: a 4-byte length, the text, the offset and the child count. "S"
  // thus needs 13 bytes. The children are only declared here; the caller has to append that many
  // Child() records directly afterwards.
  void Record(std::string_view name, int32_t offset, int32_t children = 0) {
    Name(name);
    out.I32(offset);
    out.I32(children);
  }
  void Child(std::string_view name, int32_t offset) {
    Name(name);
    out.I32(offset);
    out.I32(0);
  }
};

TGPResource FromBytes(std::vector<uint8_t> bytes) {
  return TGPResource(std::make_unique<TMemoryStream>(std::move(bytes)), "memory");
}

// A text is stored as a 4-byte length and its characters, so "Hello %S" takes 12 bytes and an
// empty text 4.
std::vector<uint8_t> LongStringBytes(std::string_view s) {
  ByteWriter w;
  w.LongString(s);
  return w.Take();
}

std::vector<uint8_t> IntegerBytes(int32_t v) {
  ByteWriter w;
  w.I32(v);
  return w.Take();
}

std::string TempPath(const std::string& name) {
  std::filesystem::create_directories(TZB_TEST_TMP);
  return JoinPath(TZB_TEST_TMP, name);
}

TEST(GPChecksum, RotatesLeftFiveThenXorsEachByte) {
  EXPECT_EQ(GPChecksum("", 0), 0);
  EXPECT_EQ(GPChecksum("\x01", 1), 1);
  EXPECT_EQ(GPChecksum("\x01\x00", 2), 0x20);
  // 0x8000 rotated left by 5 within 16 bits wraps to 0x0010.
  const uint8_t wrap[] = {0x04, 0x00, 0x00, 0x00};
  // The steps are 0x0004, 0x0080, 0x1000. One more rotation moves bit 12 to bit 17, which wraps to
  // bit 1 and gives 0x0002.
  EXPECT_EQ(GPChecksum(wrap, 3), 0x1000);
  EXPECT_EQ(GPChecksum(wrap, 4), 0x0002);
  EXPECT_EQ(GPHashIndex(""), 0);
  EXPECT_EQ(GPHashIndex("A"), 'A');
}

TEST(JoinPath, AddsOneSeparator) {
  EXPECT_EQ(JoinPath("Resource", "a.ig"), "Resource/a.ig");
  EXPECT_EQ(JoinPath("Resource/", "a.ig"), "Resource/a.ig");
  EXPECT_EQ(JoinPath("Resource", "/a.ig"), "Resource/a.ig");
  EXPECT_EQ(JoinPath("", "a.ig"), "a.ig");
}

TEST(ResourceArchive, WriterOutputReadsBack) {
  TArchiveWriter writer;
  writer.AddEntry("Strings", "Message_1_409", LongStringBytes("Hello %S"));
  writer.AddEntry("Default", "SizeLevel", IntegerBytes(12));
  writer.AddEntry("Strings", "Empty", LongStringBytes(""));
  TGPResource archive = FromBytes(writer.Build());
  ASSERT_EQ(archive.Status, 0);
  EXPECT_EQ(archive.ReadString("Strings", "Message_1_409"), "Hello %S");
  EXPECT_EQ(archive.ReadString("strings", "message_1_409"), "");  // bucket from the exact bytes
  EXPECT_EQ(archive.ReadInteger("Default", "SizeLevel"), 12);
  // An empty text reads the same as a missing one; OffsetOf(), which gives -1 for a missing entry,
  // can tell them apart.
  EXPECT_EQ(archive.ReadString("Strings", "Empty"), "");
  // Entries are also in the flat top-level table.
  EXPECT_NE(archive.Directory->FindItem("SizeLevel"), nullptr);
  EXPECT_EQ(archive.GetSection("Default"), archive.GetSection("Default"));  // cached
}

TEST(ResourceArchive, MissingSectionsAndEntries) {
  TArchiveWriter writer;
  writer.AddEntry("Save_User", "Save_1", std::vector<uint8_t>(140, 7));
  writer.AddEntry("Save_User", "Short", {1, 2});
  TGPResource archive = FromBytes(writer.Build());
  ASSERT_EQ(archive.Status, 0);
  EXPECT_EQ(archive.GetSection("Nope"), nullptr);
  EXPECT_EQ(archive.ReadInteger("Save_User", "Missing"), 0);
  EXPECT_EQ(archive.ReadString("Nope", "x"), "");
  EXPECT_EQ(archive.GetSection("Save_User")->OffsetOf("Missing"), -1);

  uint8_t record[140];
  // The 0xAA fill separates the outcomes: ReadSaveRecord() clears the buffer when the entry is
  // missing, whereas ReadRecord() leaves it alone.
  std::memset(record, 0xAA, sizeof record);
  EXPECT_FALSE(archive.ReadSaveRecord("Save_User", "Save_9", record));
  EXPECT_EQ(std::count(record, record + 140, 0), 140);
  EXPECT_TRUE(archive.ReadSaveRecord("Save_User", "Save_1", record));
  EXPECT_EQ(std::count(record, record + 140, 7), 140);

  std::memset(record, 0xAA, sizeof record);
  EXPECT_FALSE(archive.ReadRecord("Save_User", "Missing", 4, record));
  EXPECT_EQ(record[0], 0xAA);  // untouched when missing
}

// Two names that differ only in case but share a bucket.
std::pair<std::string, std::string> SameBucketCasePair() {
  for (char c = 'A'; c <= 'Z'; ++c)
    for (char d = 'A'; d <= 'Z'; ++d) {
      // The braces matter: std::string(c, d) would mean c copies of d, 65 of them for 'A'. The
      // cast below is needed because c + 32 is an int, which a braced list of char does not
      // accept.
      std::string upper{c, d};
      std::string lower{static_cast<char>(c + 32), d};
      if (GPHashIndex(upper) == GPHashIndex(lower)) return {upper, lower};
    }
  return {};
}

TEST(ResourceArchive, CaseInsensitiveCompareInsideOneBucket) {
  auto [upper, lower] = SameBucketCasePair();
  ASSERT_FALSE(upper.empty());
  TArchiveWriter writer;
  writer.AddEntry("S", upper, IntegerBytes(5));
  TGPResource archive = FromBytes(writer.Build());
  ASSERT_EQ(archive.Status, 0);
  EXPECT_EQ(archive.ReadInteger("S", lower), 5);
  EXPECT_EQ(archive.ReadInteger("s", upper), 0);  // "s" hashes elsewhere than "S"
}

TEST(ResourceArchive, LaterDuplicateWins) {
  auto [upper, lower] = SameBucketCasePair();
  // Top directory: one section "S" (13 bytes) whose directory starts at 33 and holds three
  // 14-byte records (two-character names); the values follow at 79, 83 and 87.
  RawArchive raw;
  raw.out.I32(1);
  raw.Record("S", 33);
  // The directory starts at 33 = 16 + 4 + 13, and its count and records end at 33 + 4 + 3 * 14 =
  // 79.
  raw.out.I32(3);
  raw.Record(upper, 79);
  raw.Record(lower, 83);
  raw.Record("Zz", 87);
  raw.out.I32(111);
  raw.out.I32(222);
  raw.out.I32(333);
  TGPResource archive = FromBytes(raw.out.Take());
  ASSERT_EQ(archive.Status, 0);
  // Both spellings share a bucket and compare equal without case, so the record added last answers
  // for both and 111 cannot be reached by name.
  EXPECT_EQ(archive.ReadInteger("S", upper), 222);
  EXPECT_EQ(archive.ReadInteger("S", lower), 222);
  EXPECT_EQ(archive.ReadInteger("S", "ZZ"), GPHashIndex("ZZ") == GPHashIndex("Zz") ? 333 : 0);
  EXPECT_EQ(archive.ReadInteger("S", "Zz"), 333);
}

struct StatusCase {
  const char* what;
  std::vector<uint8_t> bytes;
  int32_t status;
};

std::vector<uint8_t> WithChecksum(int32_t length, bool correct) {
  RawArchive probe;
  probe.out.I32(1);
  probe.Record("Cfg", 16, 0);
  probe.out.Zeros(16);  // bytes after the directory
  std::vector<uint8_t> bytes = probe.out.Take();
  // The sum covers length bytes from offset 16, so the header can be patched afterwards without
  // changing it. A negative length is clamped because the conversion to size_t would make it
  // enormous. The image has 51 bytes, which allows lengths up to 35.
  uint16_t sum = GPChecksum(bytes.data() + 16, static_cast<size_t>(std::max(length, 0)));
  uint32_t stored = correct ? sum : sum ^ 1u;
  std::memcpy(&bytes[8], &length, 4);
  std::memcpy(&bytes[12], &stored, 4);
  return bytes;
}

// Declares count children but writes at most three. With 65535 the reader accepts the count and
// then hits the end of the file; with 2 the directory is complete, and the trailer keeps the file
// from ending right behind it, which would give status 1.
std::vector<uint8_t> Children(int32_t count, bool with_trailer) {
  RawArchive raw;
  raw.out.I32(1);
  raw.Record("S", 16, count);
  for (int32_t i = 0; i < std::min(count, 3); ++i) raw.Child("E" + std::to_string(i), 16);
  if (with_trailer) raw.out.Zeros(4);
  return raw.out.Take();
}

TEST(ResourceArchive, OpeningStatuses) {
  // With checksum length 0 the sum is not compared, so the patched copies below are judged by
  // their directory bytes and not by a checksum mismatch.
  std::vector<uint8_t> good = WithChecksum(0, false);
  std::vector<uint8_t> bad_signature = good;
  bad_signature[5] = 'X';
  std::vector<uint8_t> count_beyond = good;
  // The 16 zero bytes behind "Cfg" have room for one more empty-named record of 12 bytes, not for
  // the other eight.
  count_beyond[16] = 9;  // nine sections declared, one present
  std::vector<uint8_t> ends_after_dir(good.begin(), good.end() - 16);
  std::vector<uint8_t> cut_in_name(good.begin(), good.begin() + 22);
  std::vector<uint8_t> huge_name = good;
  // Offset 20 holds the name length, 3 for "Cfg", and 23 is its highest byte. 0x7F keeps the
  // number positive but far past the end, while 0xFF below makes it negative; the two give
  // different statuses.
  huge_name[20 + 3] = 0x7F;  // name length 0x7F000003
  std::vector<uint8_t> negative_name = good;
  negative_name[20 + 3] = 0xFF;

  const StatusCase cases[] = {
      {"plain", good, 0},
      {"checksum length 0 ignores the stored sum", WithChecksum(0, false), 0},
      {"checksum length 1..31 must match", WithChecksum(8, true), 0},
      {"checksum mismatch", WithChecksum(8, false), -1},
      {"checksum length 31 is still checked", WithChecksum(31, false), -1},
      {"checksum length 32 is not checked", WithChecksum(32, false), 0},
      {"negative checksum length", WithChecksum(-5, false), 0},
      {"bad signature", bad_signature, -1},
      {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 10), -1},
      {"empty file", {}, -1},
      {"count beyond the entries", count_beyond, 1},
      {"file ends right after the directory", ends_after_dir, 1},
      {"file ends inside a name", cut_in_name, 1},
      {"name length past the end", huge_name, 1},
      {"negative name length", negative_name, -1},
      {"65535 children accepted", Children(65535, true), 1},  // runs out of children at end of file
      {"65536 children rejected", Children(65536, true), -1},
      {"few children and more bytes", Children(2, true), 0},
  };
  for (const auto& c : cases) {
    TGPResource archive = FromBytes(c.bytes);
    EXPECT_EQ(archive.Status, c.status) << c.what;
  }
}

TEST(ResourceArchive, HostileOffsetsStayInsideTheFile) {
  RawArchive raw;
  raw.out.I32(2);
  // This offset is 15 below the int32_t maximum, so adding as little as 16 to it in that type
  // would overflow.
  raw.Record("Far", 0x7FFFFFF0, 1);
  raw.Child("FarEntry", 0x7FFFFFF0);
  raw.Record("Neg", -20, 0);
  raw.out.Zeros(8);
  TGPResource archive = FromBytes(raw.out.Take());
  ASSERT_EQ(archive.Status, 0);
  TGPHashCollection* far = archive.GetSection("Far");
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(far->Status, 1);
  EXPECT_EQ(far->ItemCount(), 0);
  EXPECT_NE(archive.GetSection("Neg"), nullptr);
  EXPECT_FALSE(archive.Locate("Neg", "x"));
  // An entry at an offset past the end is as good as missing: nothing is read from there.
  EXPECT_FALSE(archive.Directory->Locate("FarEntry", archive));
  EXPECT_EQ(archive.Directory->OffsetOf("FarEntry"), 0x7FFFFFF0);
}

TEST(ResourceArchive, FilesThatAreNoRegularFileCannotBeOpenedAndNothingWaits) {
  // A named pipe would block an ordinary open() until a writer comes; a folder or a device is
  // no archive either. Each gives "cannot be opened" at once, in every open mode.
  const std::string pipe = TempPath("pipe.ig");
  const std::string folder = TempPath("folder.ig");
  std::filesystem::remove(pipe);
  std::filesystem::remove_all(folder);
  // A pipe left by an earlier run would make mkfifo() fail, hence the removal above.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_directory(folder);
  struct Case {
    std::string path;
    const char* says;
  };
  const Case cases[] = {
      {pipe, "not a regular file"}, {folder, "folder"}, {"/dev/null", "not a regular file"}};
  for (const Case& c : cases) {
    for (uint16_t mode : {fmOpenRead, fmOpenReadShared, fmOpenReadWrite}) {
      EXPECT_EQ(TGPResource(c.path, mode).Status, TGPResource::kStatusCannotOpen)
          << c.path << " mode " << mode;
    }
    try {
      TFileStream stream(c.path, fmOpenReadShared);
      ADD_FAILURE() << c.path << " opened";
    } catch (const EFOpenError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove(pipe);
  std::filesystem::remove_all(folder);
}

TEST(ResourceArchive, AHugeFileIsReadWhereItsEntriesLie) {
  // A gigabyte, almost all of it a hole: the archive reads its directory and the one entry
  // asked for, never the whole file.
  TArchiveWriter writer;
  writer.AddEntry("Strings", "Title", {4, 0, 0, 0, 'T', 'e', 's', 't'});
  const std::string path = TempPath("huge.bif");
  writer.SaveToFile(path);
  // Growing a file with truncate() adds zeros behind the existing data, so the entry offsets in
  // the directory still hold.
  ASSERT_EQ(::truncate(path.c_str(), int64_t{1} << 30), 0);
  TGPResource archive(path, fmOpenReadShared);
  ASSERT_EQ(archive.Status, 0);
  EXPECT_EQ(archive.ReadString("Strings", "Title"), "Test");
  std::filesystem::remove(path);
}

TEST(ResourceArchive, BucketChainsAndRename) {
  TGPHashCollection directory;
  auto* a = directory.Add();
  a->SetName("Alpha");
  auto* b = directory.Add();
  b->SetName("Alpha");  // same bucket: b is the head now
  EXPECT_EQ(directory.FindItem("Alpha"), b);
  // An item's Count() gives the older items chained behind it in its bucket, while the directory's
  // Count() gives occupied buckets: two items here, but 1.
  EXPECT_EQ(b->Count(), 1);
  EXPECT_EQ(a->Count(), 0);
  EXPECT_EQ(directory.Count(), 1);
  // Renaming has to take b out of its old chain before linking it under the new name; a is then
  // the head for "Alpha" again.
  b->SetName("Beta");
  EXPECT_EQ(directory.FindItem("Alpha"), a);
  EXPECT_EQ(directory.FindItem("Beta"), b);
  EXPECT_EQ(directory.Count(), GPHashIndex("Alpha") == GPHashIndex("Beta") ? 1 : 2);
}

TEST(ResourceArchive, FileModesAndInPlaceWrites) {
  std::string path = TempPath("archive_modes.bif");
  TArchiveWriter writer;
  writer.AddEntry("Cfg", "GPCfg", std::vector<uint8_t>(8, 0));
  writer.SaveToFile(path);

  EXPECT_EQ(TGPResource(TempPath("does_not_exist.bif"), fmOpenRead).Status, -2);
  {
    TGPResource main(path, fmOpenReadWrite);
    ASSERT_EQ(main.Status, 0);
    // Exclusive: a second exclusive opener fails while the first is open; a shared one reads.
    EXPECT_EQ(TGPResource(path, fmOpenRead).Status, -2);
    EXPECT_EQ(TGPResource(path, fmOpenReadShared).Status, 0);
    int32_t value = 0x01020304;
    EXPECT_TRUE(main.WriteRecord("Cfg", "GPCfg", &value, 4));
    EXPECT_FALSE(main.WriteRecord("Cfg", "Missing", &value, 4));
    // The archive never grows.
    ASSERT_TRUE(main.Locate("Cfg", "GPCfg"));
    // The entry has 8 bytes and is the last data in the file, so nine bytes from its start would
    // reach one past the end.
    std::vector<uint8_t> too_long(9, 1);
    EXPECT_THROW(main.WriteBuffer(too_long.data(), too_long.size()), EWriteError);
  }
  {
    TGPResource reader(path, fmOpenRead);
    ASSERT_EQ(reader.Status, 0);
    EXPECT_EQ(reader.ReadInteger("Cfg", "GPCfg"), 0x01020304);
    int32_t value = 0;
    EXPECT_THROW(reader.WriteRecord("Cfg", "GPCfg", &value, 4), EWriteError);  // opened read-only
  }
  {
    TGPResource created(TempPath("created.bif"), fmCreate);
    EXPECT_EQ(created.Status, 1);  // header only: the file ends at the directory
    struct stat st {};
    // The file is examined while created is still open, so the 16 header bytes must have reached
    // it by then.
    ASSERT_EQ(stat(TempPath("created.bif").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 16);
  }
}

TEST(ArchiveWriter, RefusesEntriesThatHideSections) {
  TArchiveWriter writer;
  writer.AddEntry("Strings", "a", {});
  // Sections and entries share the flat top-level table, where a later duplicate wins. An entry
  // named like a section would be found in its place, so the writer throws whichever of the two
  // comes second.
  EXPECT_THROW(writer.AddEntry("BMP", "Strings", {}), std::invalid_argument);
  writer.AddEntry("BMP", "Pic", {});
  EXPECT_THROW(writer.AddSection("Pic"), std::invalid_argument);
}

TEST(StringLists, ReadFromStreams) {
  ByteWriter w;
  w.I32(2);
  w.LongString("one");
  w.LongString("two");
  w.LongString("a\r\nb\nc\rd");
  w.I32(1000);  // count beyond the data
  TMemoryStream stream(w.Take());
  std::vector<std::string> list{"zero"};
  // The reads must follow the order of the writes. ReadStringList() appends, so "zero" stays;
  // ReadTextList() replaces the list and splits at \r\n, \n and \r alike.
  ReadStringList(stream, list);
  EXPECT_EQ(list, (std::vector<std::string>{"zero", "one", "two"}));
  ReadTextList(stream, list);
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "c", "d"}));
  std::vector<std::string> rest;
  EXPECT_THROW(ReadStringList(stream, rest), EReadError);
}

TEST(ResourceArchive, ATextLongerThanItsArchiveIsNamed) {
  TArchiveWriter writer;
  writer.AddEntry("Strings", "Fine", {2, 0, 0, 0, 'O', 'k'});
  // The length bytes, lowest first, make 0x01000000, or 16777216, with a single character behind
  // them.
  writer.AddEntry("Strings", "Huge", {0, 0, 0, 1, 'x'});
  writer.AddEntry("Strings", "PixSetGP", {0, 0, 0, 1});  // no text: not read as one
  TGPResource archive(std::make_unique<TMemoryStream>(writer.Build()), "main.bif");
  // rfind() with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(FindDamagedString(archive).rfind("section \"Strings\", entry \"Huge\": ", 0), 0u)
      << FindDamagedString(archive);
}

}  // namespace
