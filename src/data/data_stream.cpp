/*
 * Reads and writes the settings as checksummed records, either in place in an open archive or as
 * entries of a new one. TDataStream works at the current position of its stream, so callers locate
 * an entry, construct the stream there and then go from record to record by name. A header read
 * leaves Current behind, and the data read after it takes its length and checksum from there.
 * Stream errors caught here end up in Failed, and one failure stops all later record reads and
 * writes on that stream.
 */
#include "data/data_stream.h"

#include <cstring>
#include <vector>

#include "data/archive_update.h"
#include "data/byte_stream.h"
#include "data/resource_archive.h"

namespace {

constexpr const char* kSection = "Cfg";
constexpr const char* kDataStream = "DataStream";

// Reads one record of at most N bytes. A shorter record succeeds and leaves zeros in the tail,
// because the buffer is cleared first. After a failed header the data read returns at once, so one
// test of Failed covers both steps.
template <size_t N>
bool ReadRecord(TDataStream& stream, std::array<uint8_t, N>& data) {
  TRecordHeader header;
  data.fill(0);
  // A declared size of -1 is a size, not a failure: the stream's Failed field tells.
  stream.ReadRecordHeader(header);
  stream.ReadRecordData(data.data(), N);
  return !stream.Failed;
}

// Flattens the table state by state into 36 * 3 * 4 = 432 bytes: key 1 of state 2 starts at byte
// (2 * 3 + 1) * 4 = 28. DecodeKeys walks the table in the same order, so the two must change
// together.
std::array<uint8_t, kInputStates * kKeysPerState * 4> EncodeKeys(const TKeyAssignList& keys) {
  ByteWriter out;
  for (const auto& state : keys)
    for (int32_t key : state) out.I32(key);
  std::array<uint8_t, kInputStates * kKeysPerState * 4> bytes{};
  std::memcpy(bytes.data(), out.Data().data(), bytes.size());
  return bytes;
}

TKeyAssignList DecodeKeys(const uint8_t* bytes) {
  ByteReader in(bytes, kInputStates * kKeysPerState * 4);
  TKeyAssignList keys{};
  for (auto& state : keys)
    for (int32_t& key : state) key = in.I32();
  return keys;
}

// Builds in memory the layout that WriteRecord puts on a stream. The checksum is filled in here
// because ForRecord leaves it 0. The 40 bytes of TGPCfg become an entry of 24 + 40 = 64.
template <size_t N>
std::vector<uint8_t> RecordBytes(const std::array<uint8_t, N>& data) {
  TRecordHeader header = TRecordHeader::ForRecord(static_cast<int32_t>(N));
  header.Checksum = GPChecksum(data.data(), N);
  auto head = header.Encode();
  std::vector<uint8_t> bytes(head.begin(), head.end());
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

}  // namespace

TDataStreamHeader TDataStreamHeader::Standard() {
  TDataStreamHeader h;
  const uint8_t bytes[8] = {16, 0, 0, 0, 3, 'K', 'L', 'A'};
  std::memcpy(h.Bytes.data(), bytes, sizeof bytes);
  return h;
}

TRecordHeader TRecordHeader::ForRecord(int32_t length) {
  TRecordHeader h;
  h.DeclaredSize = length;
  h.DataLength = length;
  h.ChecksumFlag = 1;
  return h;
}

// The fields start at bytes 0, 4, 12, 16 and 20, with zeros at 8 to 11 and 17 to 19. Decode skips
// the same gaps.
std::array<uint8_t, TRecordHeader::kSize> TRecordHeader::Encode() const {
  ByteWriter out;
  out.I32(HeaderSize);
  out.I32(DeclaredSize);
  out.I32(0);
  out.I32(DataLength);
  out.U8(ChecksumFlag);
  out.Zeros(3);
  out.U32(Checksum);
  std::array<uint8_t, kSize> bytes{};
  std::memcpy(bytes.data(), out.Data().data(), kSize);
  return bytes;
}

TRecordHeader TRecordHeader::Decode(const uint8_t* bytes) {
  ByteReader in(bytes, kSize);
  TRecordHeader h;
  h.HeaderSize = in.I32();
  h.DeclaredSize = in.I32();
  in.Skip(4);
  h.DataLength = in.I32();
  h.ChecksumFlag = in.U8();
  in.Skip(3);
  h.Checksum = in.U32();
  return h;
}

TDataStream::TDataStream(std::string file_name, TStream* stream, const TDataStreamHeader& header,
                         uint16_t mode)
    : Stream(stream), FileName(std::move(file_name)), Mode(mode) {
  try {
    if (!Stream) {
      owned_ = std::make_unique<TFileStream>(FileName, Mode);
      Stream = owned_.get();
    }
    if (Mode == kWriteMode) {
      Stream->WriteBuffer(header.Bytes.data(), header.Bytes.size());
      return;
    }
    uint8_t read[16];
    Stream->ReadBuffer(read, sizeof read);
    // Only the header-size field is compared; the signature is not.
    if (std::memcmp(read, header.Bytes.data(), 4) == 0) return;
  } catch (const std::runtime_error&) {
  }
  // Reached after a mismatched header size as well as after a caught error, since the successful
  // paths return earlier. Stream is null from here on, which is why the read and write methods
  // test Failed before touching it.
  owned_.reset();
  Stream = nullptr;
  Failed = 1;
}

int32_t TDataStream::ReadRecordHeader(TRecordHeader& header) {
  if (Failed) return -1;
  uint8_t bytes[TRecordHeader::kSize];
  if (Stream->Remaining() < TRecordHeader::kSize || Stream->Read(bytes, sizeof bytes) != sizeof bytes) {
    Failed = 1;
    return -1;
  }
  // The caller's header is filled even if its size field is then rejected, whereas Current still
  // holds the previous record's header.
  header = TRecordHeader::Decode(bytes);
  if (header.HeaderSize != TRecordHeader::kSize) {
    Failed = 1;
    return -1;
  }
  Current = header;
  return header.DeclaredSize;
}

int32_t TDataStream::ReadRecordData(void* buffer, size_t capacity) {
  if (Failed) return -1;
  // A data length beyond the caller's buffer would overwrite memory: it fails the record.
  int32_t length = Current.DataLength;
  // The order matters: a negative length is ruled out before the cast to size_t, the capacity is
  // checked before bytes reach the buffer, and the checksum runs only over a complete read. A flag
  // other than 1 skips the checksum. On a mismatch the buffer already holds the rejected bytes.
  if (length < 0 || static_cast<size_t>(length) > capacity || Stream->Remaining() < length ||
      Stream->Read(buffer, static_cast<size_t>(length)) != static_cast<size_t>(length) ||
      (Current.ChecksumFlag == 1 && GPChecksum(buffer, static_cast<size_t>(length)) != Current.Checksum)) {
    Failed = 1;
    return -1;
  }
  return length;
}

// The header is taken by value, so the size and checksum set here do not reach the caller's copy.
int32_t TDataStream::WriteRecord(const void* data, TRecordHeader header) {
  if (Failed) return -1;
  header.HeaderSize = TRecordHeader::kSize;
  if (header.ChecksumFlag == 1)
    header.Checksum = GPChecksum(data, static_cast<size_t>(std::max(header.DataLength, 0)));
  try {
    auto bytes = header.Encode();
    Stream->WriteBuffer(bytes.data(), bytes.size());
    Stream->WriteBuffer(data, static_cast<size_t>(std::max(header.DataLength, 0)));
  } catch (const std::runtime_error&) {
    Failed = 1;
  }
  return -1;
}

// The fields end at byte 15, with MusicVolume at 12, and 24 zeros complete the 40 bytes. Decode
// stops after byte 15 and ignores the rest.
std::array<uint8_t, TGPCfg::kSize> TGPCfg::Encode() const {
  ByteWriter out;
  out.U8(KeyboardEnabled);
  out.U8(GlobalOption);
  out.U8(JoystickEnabled);
  out.U8(CommandLineFlagsClear);
  out.I32(WaveVolume);
  out.U8(MusicSetting);
  out.Zeros(3);
  out.I32(MusicVolume);
  out.Zeros(24);
  std::array<uint8_t, kSize> bytes{};
  std::memcpy(bytes.data(), out.Data().data(), kSize);
  return bytes;
}

TGPCfg TGPCfg::Decode(const uint8_t* bytes) {
  ByteReader in(bytes, kSize);
  TGPCfg cfg;
  cfg.KeyboardEnabled = in.U8();
  cfg.GlobalOption = in.U8();
  cfg.JoystickEnabled = in.U8();
  cfg.CommandLineFlagsClear = in.U8();
  cfg.WaveVolume = in.I32();
  cfg.MusicSetting = in.U8();
  in.Skip(3);
  cfg.MusicVolume = in.I32();
  return cfg;
}

TSettingsRecords ReadSettingsRecords(TGPResource& archive) {
  TSettingsRecords records;
  TGPHashCollection* section = archive.GetSection(kSection);
  if (!section || !section->Locate(kDataStream, archive)) return records;
  TDataStream stream(archive.FileName, &archive, TDataStreamHeader::Standard(), fmOpenReadWrite);

  // "GPCfg" follows the stream header directly.
  std::array<uint8_t, TGPCfg::kSize> cfg;
  if (ReadRecord(stream, cfg)) records.GPCfg = TGPCfg::Decode(cfg.data());

  // A missing entry leaves just its own field empty, but a bad checksum here also leaves both
  // KeyChange fields empty.
  std::array<uint8_t, kInputStates * kKeysPerState * 4> keys;
  if (section->Locate("KeyAssignList", archive) && ReadRecord(stream, keys))
    records.KeyAssignList = DecodeKeys(keys.data());
  TKeyChange change;
  if (section->Locate("KeyChange_Mouse", archive) && ReadRecord(stream, change))
    records.KeyChange_Mouse = change;
  if (section->Locate("KeyChange_Joystick", archive) && ReadRecord(stream, change))
    records.KeyChange_Joystick = change;
  records.StreamFailed = stream.Failed != 0;
  return records;
}

bool WriteSettingsRecords(TGPResource& archive, const TSettingsValues& values) {
  TGPHashCollection* section = archive.GetSection(kSection);
  // This test comes before the stream is constructed, because in write mode the constructor writes
  // 16 bytes at once.
  if (!section || !section->Locate(kDataStream, archive)) return false;
  TDataStream stream(archive.FileName, &archive, TDataStreamHeader::Standard(), TDataStream::kWriteMode);
  auto write = [&](const char* entry, const auto& data) {
    // An absent entry is skipped without setting Failed, so the result can still be true.
    if (section->Locate(entry, archive))
      stream.WriteRecord(data.data(), TRecordHeader::ForRecord(static_cast<int32_t>(data.size())));
  };
  write("GPCfg", values.GPCfg.Encode());
  write("KeyAssignList", EncodeKeys(values.KeyAssignList));
  write("KeyChange_Mouse", TKeyChange{});
  write("KeyChange_Joystick", values.KeyChange_Joystick);
  return stream.Failed == 0;
}

bool WriteSettingsRecords(const std::string& archive_file, const TSettingsValues& values) {
  return UpdateArchiveFile(archive_file,
                           [&](TGPResource& archive) { return WriteSettingsRecords(archive, values); });
}

void AddSettingsSection(TArchiveWriter& writer, const TSettingsValues& values) {
  const auto header = TDataStreamHeader::Standard().Bytes;
  // The entries lie back to back: "GPCfg" starts right where the stream header ends.
  writer.AddEntry(kSection, kDataStream, std::vector<uint8_t>(header.begin(), header.end()));
  writer.AddEntry(kSection, "GPCfg", RecordBytes(values.GPCfg.Encode()));
  writer.AddEntry(kSection, "KeyAssignList", RecordBytes(EncodeKeys(values.KeyAssignList)));
  writer.AddEntry(kSection, "KeyChange_Mouse", RecordBytes(TKeyChange{}));
  writer.AddEntry(kSection, "KeyChange_Joystick", RecordBytes(values.KeyChange_Joystick));
}
