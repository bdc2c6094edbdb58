/*
 * Sends settings through a resource archive and back, and shows what a reader gets when stored
 * bytes are damaged. SampleValues() is packed by AddSettingsSection(), a test patches single bytes
 * at places found with EntryOffset(), and ReadImage() returns the records as optionals. The
 * records share one failure state, so a damaged record takes later ones with it, while an absent
 * one does not. The last test drives TDataStream directly over a memory stream, reading records
 * back in the order they were written.
 */
#include "data/data_stream.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/resource_archive.h"

namespace {

TSettingsValues SampleValues() {
  TSettingsValues v;
  v.GPCfg.GlobalOption = 3;
  v.GPCfg.JoystickEnabled = 1;
  v.GPCfg.CommandLineFlagsClear = 0;
  v.GPCfg.WaveVolume = -1500;
  v.GPCfg.MusicSetting = 2;
  v.GPCfg.MusicVolume = 0x1234;
  for (int s = 0; s < kInputStates; ++s)
    for (int k = 0; k < kKeysPerState; ++k) v.KeyAssignList[s][k] = s * 10 + k;
  // Entry 0 becomes 1, and the checksum flag test relies on it: 1 ^ 0xFF gives the 0xFE expected
  // there.
  for (int s = 0; s < kInputStates; ++s) v.KeyChange_Joystick[s] = static_cast<uint8_t>(s + 1);
  v.KeyChange_Mouse[0] = 9;  // not stored: the mouse table is written as zeros
  return v;
}

std::vector<uint8_t> SettingsArchive() {
  TArchiveWriter writer;
  writer.AddEntry("Strings", "Title", {0, 0, 0, 0});
  AddSettingsSection(writer, SampleValues());
  return writer.Build();
}

// Offset of an entry of section "Cfg" in an archive image.
size_t EntryOffset(const std::vector<uint8_t>& image, const char* entry) {
  TGPResource archive(std::make_unique<TMemoryStream>(image), "image");
  // The image must hold both section and entry: GetSection() gives null for an unknown section,
  // and OffsetOf() gives -1 for an unknown entry, which the cast would turn into a huge offset.
  return static_cast<size_t>(archive.GetSection("Cfg")->OffsetOf(entry));
}

TSettingsRecords ReadImage(std::vector<uint8_t> image) {
  TGPResource archive(std::make_unique<TMemoryStream>(std::move(image)), "image");
  EXPECT_EQ(archive.Status, 0);
  return ReadSettingsRecords(archive);
}

TEST(SettingsRecords, RoundTripThroughAnArchiveImage) {
  TSettingsRecords r = ReadImage(SettingsArchive());
  TSettingsValues want = SampleValues();
  ASSERT_TRUE(r.GPCfg && r.KeyAssignList && r.KeyChange_Mouse && r.KeyChange_Joystick);
  EXPECT_FALSE(r.StreamFailed);
  EXPECT_EQ(r.GPCfg->GlobalOption, 3);
  EXPECT_EQ(r.GPCfg->CommandLineFlagsClear, 0);
  EXPECT_EQ(r.GPCfg->WaveVolume, -1500);
  EXPECT_EQ(r.GPCfg->MusicSetting, 2);
  EXPECT_EQ(r.GPCfg->MusicVolume, 0x1234);
  EXPECT_EQ(*r.KeyAssignList, want.KeyAssignList);
  EXPECT_EQ(*r.KeyChange_Mouse, TKeyChange{});
  EXPECT_EQ(*r.KeyChange_Joystick, want.KeyChange_Joystick);
}

TEST(SettingsRecords, AFailedRecordFailsTheRecordsAfterIt) {
  std::vector<uint8_t> image = SettingsArchive();
  std::vector<uint8_t> altered_keys = image;
  // Skips the record header and flips the lowest bit of data byte 7. The record keeps its length
  // but no longer matches its stored checksum.
  altered_keys[EntryOffset(image, "KeyAssignList") + TRecordHeader::kSize + 7] ^= 1;
  TSettingsRecords r = ReadImage(altered_keys);
  EXPECT_TRUE(r.GPCfg.has_value());
  EXPECT_FALSE(r.KeyAssignList.has_value());
  EXPECT_FALSE(r.KeyChange_Mouse.has_value());
  EXPECT_FALSE(r.KeyChange_Joystick.has_value());
  EXPECT_TRUE(r.StreamFailed);

  std::vector<uint8_t> header_25 = image;
  // Byte 0 of a record header is the low byte of its header size, written as 24. GPCfg is read
  // first, so its failure leaves nothing for the other three.
  header_25[EntryOffset(image, "GPCfg")] = 25;
  r = ReadImage(header_25);
  EXPECT_FALSE(r.GPCfg || r.KeyAssignList || r.KeyChange_Mouse || r.KeyChange_Joystick);

  std::vector<uint8_t> stream_header = image;
  stream_header[EntryOffset(image, "DataStream")] = 17;
  r = ReadImage(stream_header);
  EXPECT_FALSE(r.GPCfg || r.KeyAssignList || r.KeyChange_Joystick);
  EXPECT_TRUE(r.StreamFailed);

  // The signature is not compared.
  std::vector<uint8_t> signature = image;
  signature[EntryOffset(image, "DataStream") + 5] = 'X';
  EXPECT_TRUE(ReadImage(signature).KeyChange_Joystick.has_value());
}

TEST(SettingsRecords, ChecksumFlagZeroIsNotChecked) {
  std::vector<uint8_t> image = SettingsArchive();
  size_t joystick = EntryOffset(image, "KeyChange_Joystick");
  image[joystick + 16] = 0;                        // flag off
  image[joystick + TRecordHeader::kSize] ^= 0xFF;  // data altered
  TSettingsRecords r = ReadImage(image);
  ASSERT_TRUE(r.KeyChange_Joystick.has_value());
  EXPECT_EQ((*r.KeyChange_Joystick)[0], 0xFE);
}

TEST(SettingsRecords, DataLongerThanTheRecordFails) {
  std::vector<uint8_t> image = SettingsArchive();
  size_t cfg = EntryOffset(image, "GPCfg");
  image[cfg + 12] = 41;  // data length 41 for a 40-byte record
  TSettingsRecords r = ReadImage(image);
  EXPECT_FALSE(r.GPCfg.has_value());
  EXPECT_FALSE(r.KeyChange_Joystick.has_value());
}

TEST(SettingsRecords, MissingSectionOrEntries) {
  TArchiveWriter writer;
  // The data bytes matter: an archive that ends right after its directory opens with status 1, and
  // ReadImage() expects 0.
  writer.AddEntry("Other", "x", {1, 2, 3, 4});
  EXPECT_FALSE(ReadImage(writer.Build()).GPCfg.has_value());

  // Without "KeyAssignList" the later records are still read.
  TArchiveWriter partial;
  TSettingsValues v = SampleValues();
  auto header = TDataStreamHeader::Standard().Bytes;
  partial.AddEntry("Cfg", "DataStream", std::vector<uint8_t>(header.begin(), header.end()));
  TArchiveWriter full;
  AddSettingsSection(full, v);
  // "DataStream" is skipped because partial already received that header above; a second copy
  // would be a duplicate entry.
  for (const auto& e : full.Sections()[0].entries)
    if (e.name != "DataStream" && e.name != "KeyAssignList") partial.AddEntry("Cfg", e.name, e.bytes);
  TSettingsRecords r = ReadImage(partial.Build());
  EXPECT_TRUE(r.GPCfg.has_value());
  EXPECT_FALSE(r.KeyAssignList.has_value());
  EXPECT_TRUE(r.KeyChange_Joystick.has_value());
}

TEST(SettingsRecords, WrittenInPlaceIntoTheArchiveFile) {
  std::filesystem::create_directories(TZB_TEST_TMP);
  std::string path = JoinPath(TZB_TEST_TMP, "settings.bif");
  TArchiveWriter writer;
  AddSettingsSection(writer, TSettingsValues{});
  writer.SaveToFile(path);
  auto size_before = std::filesystem::file_size(path);

  TSettingsValues v = SampleValues();
  EXPECT_TRUE(WriteSettingsRecords(path, v));
  EXPECT_EQ(std::filesystem::file_size(path), size_before);
  // fmOpenRead wants the file exclusively, so this open would fail if WriteSettingsRecords() still
  // held the file in an exclusive mode.
  TGPResource archive(path, fmOpenRead);
  TSettingsRecords r = ReadSettingsRecords(archive);
  ASSERT_TRUE(r.GPCfg && r.KeyAssignList);
  EXPECT_EQ(r.GPCfg->MusicVolume, 0x1234);
  EXPECT_EQ(*r.KeyAssignList, v.KeyAssignList);
  EXPECT_FALSE(WriteSettingsRecords(JoinPath(TZB_TEST_TMP, "missing.bif"), v));
}

TEST(DataStream, RecordsInAPlainStream) {
  TMemoryStream memory;
  {
    TDataStream out("", &memory, TDataStreamHeader::Standard(), TDataStream::kWriteMode);
    const char data[] = "abcdef";
    TRecordHeader h = TRecordHeader::ForRecord(6);
    // The declared size is independent of the data length: reading back gives 100 from the header
    // but 6 from the data.
    h.DeclaredSize = 100;
    h.HeaderSize = 99;  // the writer always stores 24
    out.WriteRecord(data, h);
    h.DeclaredSize = -1;  // a size, not a failure
    out.WriteRecord(data, h);
    EXPECT_EQ(out.Failed, 0);
  }
  // Writer and reader share the position of memory, which now stands at the end; without the
  // rewind the reader would not meet the stream header.
  memory.Seek(0);
  TDataStream in("", &memory, TDataStreamHeader::Standard(), fmOpenRead);
  TRecordHeader h;
  EXPECT_EQ(in.ReadRecordHeader(h), 100);
  char buffer[6];
  EXPECT_EQ(in.ReadRecordData(buffer, sizeof buffer), 6);
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
  // -1 is both a possible declared size and the failure result, so Failed has to be looked at to
  // tell them apart.
  EXPECT_EQ(in.ReadRecordHeader(h), -1);
  EXPECT_EQ(in.Failed, 0);
  EXPECT_EQ(in.ReadRecordData(buffer, sizeof buffer), 6);
  EXPECT_EQ(in.ReadRecordHeader(h), -1);  // end of stream
  EXPECT_EQ(in.Failed, 1);
  EXPECT_EQ(in.ReadRecordData(buffer, sizeof buffer), -1);

  // With no stream passed, a path to a missing file sets Failed instead of throwing.
  TDataStream no_file(JoinPath(TZB_TEST_TMP, "nope.dat"), nullptr, TDataStreamHeader::Standard(), fmOpenRead);
  EXPECT_EQ(no_file.Failed, 1);
}

}  // namespace
